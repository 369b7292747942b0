// The predefined names, keywords and constant Strings that code compares
// against. Names and keywords are immortal objects over borrowed literals with
// their hash computed once, so that dictionary lookups with them never
// allocate or hash at run time. All are constant-initialised: they exist before
// any static initialiser runs and can be used from one.
//
// Some spellings are deliberate and must stay as they are, since names are
// compared by text: "/StandartEncoding", "/Mitterlimit", "/Flateness",
// "/Xobject" (beside "/XObject") and "/BisPerComponent".
#pragma once

#include "foundation/string.h"
#include "pdf/syntax/pdf_object.h"

// Name constants (immortal PdfName objects over borrowed literals).

// File structure, trailer and security handler.
extern PdfName kNameType;
extern PdfName kNameSize;
extern PdfName kNamePrev;
extern PdfName kNameRoot;
extern PdfName kNameInfo;
extern PdfName kNameID;
extern PdfName kNameEncrypt;
extern PdfName kNameLinearized;
extern PdfName kNameL;
extern PdfName kNameStandard;
extern PdfName kNameR;
extern PdfName kNameO;
extern PdfName kNameU;
extern PdfName kNameV;
extern PdfName kNameP;

// Catalog, page tree and pages.
extern PdfName kNamePages;
extern PdfName kNamePage;
extern PdfName kNameCount;
extern PdfName kNameKids;
extern PdfName kNameParent;
extern PdfName kNameResources;
extern PdfName kNameRotate;
extern PdfName kNameThumb;
extern PdfName kNameAnnots;
extern PdfName kNameDur;
extern PdfName kNameHid;
extern PdfName kNamePattern;
extern PdfName kNameExtGState;
extern PdfName kNameProperties;
extern PdfName kNameProcSet;
extern PdfName kNameTrans;
extern PdfName kNameAA;
extern PdfName kNamePieceInfo;
extern PdfName kNameSeparationInfo;
extern PdfName kNamePZ;
extern PdfName kNameContents;
extern PdfName kNameMediaBox;
extern PdfName kNameCropBox;
extern PdfName kNameArtBox;
extern PdfName kNameTrimBox;
extern PdfName kNameBleedBox;
extern PdfName kNamePageMode;
extern PdfName kNameURI;
extern PdfName kNameViewerPreferences;
extern PdfName kNamePageLayout;
extern PdfName kNameJavaScript;
extern PdfName kNameOpenAction;
extern PdfName kNameOutlines;
extern PdfName kNameNames;
extern PdfName kNameLimits;
extern PdfName kNameDests;

// Document information.
extern PdfName kNameTitle;
extern PdfName kNameSubject;
extern PdfName kNameAuthor;
extern PdfName kNameKeywords;
extern PdfName kNameCreator;
extern PdfName kNameProducer;
extern PdfName kNameCreationDate;
extern PdfName kNameModDate;

// Outlines, actions and destinations.
extern PdfName kNameFirst;
extern PdfName kNameNext;
extern PdfName kNameLast;
extern PdfName kNameSE;
extern PdfName kNameAction;
extern PdfName kNameGoTo;
extern PdfName kNameGoToR;
extern PdfName kNameS;
extern PdfName kNameA;
extern PdfName kNameD;
extern PdfName kNameDest;
extern PdfName kNameXYZ;
extern PdfName kNameFit;
extern PdfName kNameFitB;
extern PdfName kNameFitH;
extern PdfName kNameFitV;
extern PdfName kNameFitBH;
extern PdfName kNameFitBV;
extern PdfName kNameFitR;

// Annotations and border styles.
extern PdfName kNameAnnot;
extern PdfName kNameSubtype;
extern PdfName kNameText;
extern PdfName kNameLink;
extern PdfName kNameFreeText;
extern PdfName kNamePopup;
extern PdfName kNameOpen;
extern PdfName kNameRect;
extern PdfName kNameBorder;
extern PdfName kNameBS;
extern PdfName kNameB;
extern PdfName kNameC;
extern PdfName kNameT;
extern PdfName kNameAP;
extern PdfName kNameAS;
extern PdfName kNameName;
extern PdfName kNameNote;
extern PdfName kNamePA;
extern PdfName kNameDA;
extern PdfName kNameM;
extern PdfName kNameLastModified;

// Functions.
extern PdfName kNameDomain;
extern PdfName kNameRange;
extern PdfName kNameBitsPerSample;
extern PdfName kNameOrder;
extern PdfName kNameEncode;
extern PdfName kNameDecode;
extern PdfName kNameFunctionType;
extern PdfName kNameN;
extern PdfName kNameC0;
extern PdfName kNameC1;
extern PdfName kNameFunctions;
extern PdfName kNameBounds;

// Streams and filters.
extern PdfName kNameLength;
extern PdfName kNameFilter;
extern PdfName kNameF;
extern PdfName kNameDecodeParms;
extern PdfName kNameDP;
extern PdfName kNameASCIIHexDecode;
extern PdfName kNameASCII85Decode;
extern PdfName kNameLZWDecode;
extern PdfName kNameFlateDecode;
extern PdfName kNameDCTDecode;
extern PdfName kNameCCITTFaxDecode;
extern PdfName kNameRunLengthDecode;
extern PdfName kNameAHx;
extern PdfName kNameA85;
extern PdfName kNameCCF;
extern PdfName kNameDCT;
extern PdfName kNameFl;
extern PdfName kNameLZW;
extern PdfName kNameRL;

// XObjects and images.
extern PdfName kNameXObject;
extern PdfName kNameXobject;
extern PdfName kNameImage;
extern PdfName kNameForm;
extern PdfName kNameBBox;
extern PdfName kNameFormType;
extern PdfName kNameMatrix;
extern PdfName kNamePS;
extern PdfName kNameWidth;
extern PdfName kNameHeight;
extern PdfName kNameW;
extern PdfName kNameH;
extern PdfName kNameBitsPerComponent;
extern PdfName kNameBPC;
extern PdfName kNameImageMask;
extern PdfName kNameIM;
extern PdfName kNameInterpolate;
extern PdfName kNameI;
extern PdfName kNameCS;
extern PdfName kNameG;
extern PdfName kNameRGB;
extern PdfName kNameCMYK;

// Colour spaces.
extern PdfName kNameColorSpace;
extern PdfName kNameDeviceGray;
extern PdfName kNameDeviceRGB;
extern PdfName kNameDeviceCMYK;
extern PdfName kNameCalGray;
extern PdfName kNameCalRGB;
extern PdfName kNameLab;
extern PdfName kNameICCBased;
extern PdfName kNameSeparation;
extern PdfName kNameDeviceN;
extern PdfName kNameIndexed;
extern PdfName kNameAlternate;
extern PdfName kNameWhitePoint;
extern PdfName kNameBlackPoint;
extern PdfName kNameGamma;
extern PdfName kNameDefaultGray;
extern PdfName kNameDefaultRGB;
extern PdfName kNameDefaultCMYK;
extern PdfName kNameCalibratedGray;
extern PdfName kNameCalibratedRGB;
extern PdfName kNameColorSpaceFill;
extern PdfName kNameColorSpaceStroke;
extern PdfName kNameGrayFill;
extern PdfName kNameGrayStroke;
extern PdfName kNameRGBFill;
extern PdfName kNameRGBStroke;
extern PdfName kNameCMYKFill;
extern PdfName kNameCMYKStroke;

// Graphics and text state.
extern PdfName kNameFlateness;
extern PdfName kNameLinecap;
extern PdfName kNameLinedash;
extern PdfName kNameLinejoin;
extern PdfName kNameLinewidth;
extern PdfName kNameMitterlimit;
extern PdfName kNameCharSpacing;
extern PdfName kNameWordSpacing;
extern PdfName kNameLeading;
extern PdfName kNameRenderMode;

// Fonts.
extern PdfName kNameFont;
extern PdfName kNameBaseFont;
extern PdfName kNameWidths;
extern PdfName kNameFirstChar;
extern PdfName kNameLastChar;
extern PdfName kNameType1;
extern PdfName kNameTrueType;
extern PdfName kNameMMType1;
extern PdfName kNameType3;
extern PdfName kNameType0;
extern PdfName kNameCIDFontType0;
extern PdfName kNameCIDFontType2;
extern PdfName kNameFontDescriptor;
extern PdfName kNameFontBBox;
extern PdfName kNameFontName;
extern PdfName kNameAscent;
extern PdfName kNameCapHeight;
extern PdfName kNameCharSet;
extern PdfName kNameDescent;
extern PdfName kNameFlags;
extern PdfName kNameItalicAngle;
extern PdfName kNameStemV;
extern PdfName kNameAvgWidth;
extern PdfName kNameMaxWidth;
extern PdfName kNameMissingWidth;
extern PdfName kNameStemH;
extern PdfName kNameXHeight;
extern PdfName kNameFontFile;
extern PdfName kNameFontFile2;
extern PdfName kNameFontFile3;
extern PdfName kNameCIDFontType0C;
extern PdfName kNameType1C;
extern PdfName kNameBaseEncoding;
extern PdfName kNameDifferences;
extern PdfName kNameEncoding;
extern PdfName kNameCharProcs;
extern PdfName kNameFontMatrix;
extern PdfName kNameMacRomanEncoding;
extern PdfName kNameWinAnsiEncoding;
extern PdfName kNameStandartEncoding;

// Other.
extern PdfName kNameStreams;
extern PdfName kNameObjects;
extern PdfName kNameExternal;
extern PdfName kNameInline;
extern PdfName kNameShading;
extern PdfName kNamePath;
extern PdfName kNameLumenoData;

// Keywords.
extern PdfKeyword kKeywordTrailer;
extern PdfKeyword kKeywordXref;
extern PdfKeyword kKeywordR;
extern PdfKeyword kKeywordObj;
extern PdfKeyword kKeywordStream;

// Keys of the CCITT fax parameters ("/K" is also the glyph name K).
extern const String kParamK;
extern const String kParamColumns;
extern const String kParamRows;
extern const String kParamEndOfLine;
extern const String kParamEncodedByteAlign;
extern const String kParamEndOfBlock;
extern const String kParamBlackIs1;
extern const String kParamDamagedRowsBeforeError;
// Decode parameters that no filter reads.
extern const String kParamPredictor;
extern const String kParamColors;
extern const String kParamBisPerComponent;
extern const String kParamEarlyChange;

// The settings section and key under which the program's path is stored.
extern const String kPdfSectionSystem;
extern const String kPdfKeyFullApplicationRunName;

// The escapes of literal strings: the values (line feed, carriage return,
// backspace, tab, form feed, backslash and both parentheses) and, at the same
// places, their letters.
extern const String kPdfEscapeValues;
extern const String kPdfEscapeLetters;
// Digit values by position.
extern const String kPdfDigits;
