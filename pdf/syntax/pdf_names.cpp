/*
 * Defines the fixed vocabulary for work on PDF data: shared name and keyword objects, then plain
 * strings for filter parameters, a setting and character tables. Nothing here runs at startup:
 * constinit has the compiler prepare each object, so static constructors elsewhere can use them
 * whatever the link order, and a constructor that needed run-time work would stop the build. A
 * name's text includes its leading slash and a keyword's has none, which keeps /R and R apart. The
 * names and keywords can be changed through these variables, as they are not const, while the
 * strings cannot.
 */
#include "pdf/syntax/pdf_names.h"

// File structure, trailer and security handler.
constinit PdfName kNameType(PdfObject::kStatic, u"/Type");
// In a trailer this is one more than the highest object number: 12 covers objects 0 to 11, so 12
// is the first number free for a new object. Sampled functions also have a /Size, an array of
// sample counts, and the functions group below has no second constant for it.
constinit PdfName kNameSize(PdfObject::kStatic, u"/Size");
// The kind of value depends on the holder: in a trailer it is the byte offset of an older
// cross-reference section, in an outline item a reference to the item before it. The outlines
// group below therefore lists /First, /Next and /Last only.
constinit PdfName kNamePrev(PdfObject::kStatic, u"/Prev");
constinit PdfName kNameRoot(PdfObject::kStatic, u"/Root");
constinit PdfName kNameInfo(PdfObject::kStatic, u"/Info");
// An array of two strings. The first goes into the key of an encrypted file, so an update has to
// carry it over unchanged or the old strings and streams no longer decipher.
constinit PdfName kNameID(PdfObject::kStatic, u"/ID");
constinit PdfName kNameEncrypt(PdfObject::kStatic, u"/Encrypt");
constinit PdfName kNameLinearized(PdfObject::kStatic, u"/Linearized");
// Beside /Linearized this is the length of the whole file in bytes. Once an update is appended the
// number no longer matches, which tells a reader not to rely on the linearized layout.
constinit PdfName kNameL(PdfObject::kStatic, u"/L");
constinit PdfName kNameStandard(PdfObject::kStatic, u"/Standard");
constinit PdfName kNameR(PdfObject::kStatic, u"/R");
// /O and /U hold binary password data, 32 bytes each in revision 2, so they have to be compared as
// bytes and may contain zeros.
constinit PdfName kNameO(PdfObject::kStatic, u"/O");
constinit PdfName kNameU(PdfObject::kStatic, u"/U");
constinit PdfName kNameV(PdfObject::kStatic, u"/V");
// Files write the permission word as a signed number, while PdfFile keeps it unsigned. The bits
// must survive the change: -4 becomes 0xFFFFFFFC, with the two lowest bits clear.
constinit PdfName kNameP(PdfObject::kStatic, u"/P");

// Catalog, page tree and pages.
constinit PdfName kNamePages(PdfObject::kStatic, u"/Pages");
constinit PdfName kNamePage(PdfObject::kStatic, u"/Page");
// In the page tree this counts the pages below a node, not its direct kids. In an outline the sign
// matters as well: -3 marks a closed item that would show three lines when opened.
constinit PdfName kNameCount(PdfObject::kStatic, u"/Count");
constinit PdfName kNameKids(PdfObject::kStatic, u"/Kids");
constinit PdfName kNameParent(PdfObject::kStatic, u"/Parent");
// A page may leave out /Resources, /MediaBox, /CropBox and /Rotate and take them from the nearest
// ancestor through /Parent, so looking in the page's own dictionary is not enough for these four.
constinit PdfName kNameResources(PdfObject::kStatic, u"/Resources");
constinit PdfName kNameRotate(PdfObject::kStatic, u"/Rotate");
constinit PdfName kNameThumb(PdfObject::kStatic, u"/Thumb");
constinit PdfName kNameAnnots(PdfObject::kStatic, u"/Annots");
constinit PdfName kNameDur(PdfObject::kStatic, u"/Dur");
constinit PdfName kNameHid(PdfObject::kStatic, u"/Hid");
constinit PdfName kNamePattern(PdfObject::kStatic, u"/Pattern");
constinit PdfName kNameExtGState(PdfObject::kStatic, u"/ExtGState");
constinit PdfName kNameProperties(PdfObject::kStatic, u"/Properties");
constinit PdfName kNameProcSet(PdfObject::kStatic, u"/ProcSet");
constinit PdfName kNameTrans(PdfObject::kStatic, u"/Trans");
constinit PdfName kNameAA(PdfObject::kStatic, u"/AA");
constinit PdfName kNamePieceInfo(PdfObject::kStatic, u"/PieceInfo");
constinit PdfName kNameSeparationInfo(PdfObject::kStatic, u"/SeparationInfo");
constinit PdfName kNamePZ(PdfObject::kStatic, u"/PZ");
// On a page this is a stream or an array of streams, to be read as one run of operators. On an
// annotation it is a text string, so the holder has to be known before the value is used.
constinit PdfName kNameContents(PdfObject::kStatic, u"/Contents");
constinit PdfName kNameMediaBox(PdfObject::kStatic, u"/MediaBox");
constinit PdfName kNameCropBox(PdfObject::kStatic, u"/CropBox");
constinit PdfName kNameArtBox(PdfObject::kStatic, u"/ArtBox");
constinit PdfName kNameTrimBox(PdfObject::kStatic, u"/TrimBox");
constinit PdfName kNameBleedBox(PdfObject::kStatic, u"/BleedBox");
constinit PdfName kNamePageMode(PdfObject::kStatic, u"/PageMode");
constinit PdfName kNameURI(PdfObject::kStatic, u"/URI");
constinit PdfName kNameViewerPreferences(PdfObject::kStatic, u"/ViewerPreferences");
constinit PdfName kNamePageLayout(PdfObject::kStatic, u"/PageLayout");
constinit PdfName kNameJavaScript(PdfObject::kStatic, u"/JavaScript");
constinit PdfName kNameOpenAction(PdfObject::kStatic, u"/OpenAction");
constinit PdfName kNameOutlines(PdfObject::kStatic, u"/Outlines");
constinit PdfName kNameNames(PdfObject::kStatic, u"/Names");
// Holds the least and greatest key below a name tree node, which lets a search skip a whole
// branch. It is right only while the keys stay sorted.
constinit PdfName kNameLimits(PdfObject::kStatic, u"/Limits");
// Named destinations can sit in a dictionary directly in the catalog or in a name tree under
// /Names, so a lookup has two places to try.
constinit PdfName kNameDests(PdfObject::kStatic, u"/Dests");

// Document information.
constinit PdfName kNameTitle(PdfObject::kStatic, u"/Title");
constinit PdfName kNameSubject(PdfObject::kStatic, u"/Subject");
constinit PdfName kNameAuthor(PdfObject::kStatic, u"/Author");
constinit PdfName kNameKeywords(PdfObject::kStatic, u"/Keywords");
constinit PdfName kNameCreator(PdfObject::kStatic, u"/Creator");
constinit PdfName kNameProducer(PdfObject::kStatic, u"/Producer");
constinit PdfName kNameCreationDate(PdfObject::kStatic, u"/CreationDate");
constinit PdfName kNameModDate(PdfObject::kStatic, u"/ModDate");

// Outlines, actions and destinations.
constinit PdfName kNameFirst(PdfObject::kStatic, u"/First");
constinit PdfName kNameNext(PdfObject::kStatic, u"/Next");
constinit PdfName kNameLast(PdfObject::kStatic, u"/Last");
constinit PdfName kNameSE(PdfObject::kStatic, u"/SE");
constinit PdfName kNameAction(PdfObject::kStatic, u"/Action");
constinit PdfName kNameGoTo(PdfObject::kStatic, u"/GoTo");
constinit PdfName kNameGoToR(PdfObject::kStatic, u"/GoToR");
constinit PdfName kNameS(PdfObject::kStatic, u"/S");
constinit PdfName kNameA(PdfObject::kStatic, u"/A");
constinit PdfName kNameD(PdfObject::kStatic, u"/D");
// An outline item or link gives its target either here or through an action under /A, whose /S is
// /GoTo and whose /D holds the destination. Code that follows targets has to handle both forms.
constinit PdfName kNameDest(PdfObject::kStatic, u"/Dest");
// Followed in the destination array by left, top and zoom, where null keeps the current value.
// With 0 792 null the view goes to the top left of a page 792 units high and the zoom stays as it
// is.
constinit PdfName kNameXYZ(PdfObject::kStatic, u"/XYZ");
// The fit kinds take different numbers of operands, so the array length has to be checked for each
// kind: /Fit and /FitB take none, /FitH, /FitV, /FitBH and /FitBV one, and /FitR four.
constinit PdfName kNameFit(PdfObject::kStatic, u"/Fit");
constinit PdfName kNameFitB(PdfObject::kStatic, u"/FitB");
constinit PdfName kNameFitH(PdfObject::kStatic, u"/FitH");
constinit PdfName kNameFitV(PdfObject::kStatic, u"/FitV");
constinit PdfName kNameFitBH(PdfObject::kStatic, u"/FitBH");
constinit PdfName kNameFitBV(PdfObject::kStatic, u"/FitBV");
constinit PdfName kNameFitR(PdfObject::kStatic, u"/FitR");

// Annotations and border styles.
constinit PdfName kNameAnnot(PdfObject::kStatic, u"/Annot");
constinit PdfName kNameSubtype(PdfObject::kStatic, u"/Subtype");
constinit PdfName kNameText(PdfObject::kStatic, u"/Text");
constinit PdfName kNameLink(PdfObject::kStatic, u"/Link");
constinit PdfName kNameFreeText(PdfObject::kStatic, u"/FreeText");
constinit PdfName kNamePopup(PdfObject::kStatic, u"/Popup");
constinit PdfName kNameOpen(PdfObject::kStatic, u"/Open");
constinit PdfName kNameRect(PdfObject::kStatic, u"/Rect");
constinit PdfName kNameBorder(PdfObject::kStatic, u"/Border");
// When an annotation has both this and /Border, this one wins.
constinit PdfName kNameBS(PdfObject::kStatic, u"/BS");
constinit PdfName kNameB(PdfObject::kStatic, u"/B");
constinit PdfName kNameC(PdfObject::kStatic, u"/C");
constinit PdfName kNameT(PdfObject::kStatic, u"/T");
constinit PdfName kNameAP(PdfObject::kStatic, u"/AP");
// Picks one appearance by name when an entry of /AP is a dictionary of states instead of a single
// stream.
constinit PdfName kNameAS(PdfObject::kStatic, u"/AS");
constinit PdfName kNameName(PdfObject::kStatic, u"/Name");
constinit PdfName kNameNote(PdfObject::kStatic, u"/Note");
constinit PdfName kNamePA(PdfObject::kStatic, u"/PA");
constinit PdfName kNameDA(PdfObject::kStatic, u"/DA");
constinit PdfName kNameM(PdfObject::kStatic, u"/M");
constinit PdfName kNameLastModified(PdfObject::kStatic, u"/LastModified");

// Functions.
constinit PdfName kNameDomain(PdfObject::kStatic, u"/Domain");
constinit PdfName kNameRange(PdfObject::kStatic, u"/Range");
constinit PdfName kNameBitsPerSample(PdfObject::kStatic, u"/BitsPerSample");
constinit PdfName kNameOrder(PdfObject::kStatic, u"/Order");
constinit PdfName kNameEncode(PdfObject::kStatic, u"/Encode");
constinit PdfName kNameDecode(PdfObject::kStatic, u"/Decode");
constinit PdfName kNameFunctionType(PdfObject::kStatic, u"/FunctionType");
constinit PdfName kNameN(PdfObject::kStatic, u"/N");
// /C0 and /C1 are the results at inputs 0 and 1, with /N as the exponent between them. With 0.2,
// 0.8 and exponent 1, input 0.5 gives 0.2 + 0.5 * 0.6 = 0.5. When missing they count as 0 and 1.
constinit PdfName kNameC0(PdfObject::kStatic, u"/C0");
constinit PdfName kNameC1(PdfObject::kStatic, u"/C1");
constinit PdfName kNameFunctions(PdfObject::kStatic, u"/Functions");
// Has one number fewer than /Functions has entries: three functions need two bounds to split the
// domain.
constinit PdfName kNameBounds(PdfObject::kStatic, u"/Bounds");

// Streams and filters.
constinit PdfName kNameLength(PdfObject::kStatic, u"/Length");
constinit PdfName kNameFilter(PdfObject::kStatic, u"/Filter");
// Short for /Filter in an inline image, but in an ordinary stream dictionary it names an external
// file that holds the data. The two cases must not share one lookup.
constinit PdfName kNameF(PdfObject::kStatic, u"/F");
constinit PdfName kNameDecodeParms(PdfObject::kStatic, u"/DecodeParms");
constinit PdfName kNameDP(PdfObject::kStatic, u"/DP");
constinit PdfName kNameASCIIHexDecode(PdfObject::kStatic, u"/ASCIIHexDecode");
constinit PdfName kNameASCII85Decode(PdfObject::kStatic, u"/ASCII85Decode");
constinit PdfName kNameLZWDecode(PdfObject::kStatic, u"/LZWDecode");
constinit PdfName kNameFlateDecode(PdfObject::kStatic, u"/FlateDecode");
constinit PdfName kNameDCTDecode(PdfObject::kStatic, u"/DCTDecode");
constinit PdfName kNameCCITTFaxDecode(PdfObject::kStatic, u"/CCITTFaxDecode");
constinit PdfName kNameRunLengthDecode(PdfObject::kStatic, u"/RunLengthDecode");
// From here to /RL stand the short filter names allowed in inline images. Each is an object of its
// own, with text unlike its long form, so a test for /FlateDecode alone misses /Fl.
constinit PdfName kNameAHx(PdfObject::kStatic, u"/AHx");
constinit PdfName kNameA85(PdfObject::kStatic, u"/A85");
constinit PdfName kNameCCF(PdfObject::kStatic, u"/CCF");
constinit PdfName kNameDCT(PdfObject::kStatic, u"/DCT");
constinit PdfName kNameFl(PdfObject::kStatic, u"/Fl");
constinit PdfName kNameLZW(PdfObject::kStatic, u"/LZW");
constinit PdfName kNameRL(PdfObject::kStatic, u"/RL");

// XObjects and images.
constinit PdfName kNameXObject(PdfObject::kStatic, u"/XObject");
// Differs from the name above only in the case of one letter. PDF names are case-sensitive, so the
// two do not match each other.
constinit PdfName kNameXobject(PdfObject::kStatic, u"/Xobject");
constinit PdfName kNameImage(PdfObject::kStatic, u"/Image");
constinit PdfName kNameForm(PdfObject::kStatic, u"/Form");
constinit PdfName kNameBBox(PdfObject::kStatic, u"/BBox");
constinit PdfName kNameFormType(PdfObject::kStatic, u"/FormType");
constinit PdfName kNameMatrix(PdfObject::kStatic, u"/Matrix");
constinit PdfName kNamePS(PdfObject::kStatic, u"/PS");
constinit PdfName kNameWidth(PdfObject::kStatic, u"/Width");
constinit PdfName kNameHeight(PdfObject::kStatic, u"/Height");
constinit PdfName kNameW(PdfObject::kStatic, u"/W");
constinit PdfName kNameH(PdfObject::kStatic, u"/H");
constinit PdfName kNameBitsPerComponent(PdfObject::kStatic, u"/BitsPerComponent");
constinit PdfName kNameBPC(PdfObject::kStatic, u"/BPC");
constinit PdfName kNameImageMask(PdfObject::kStatic, u"/ImageMask");
constinit PdfName kNameIM(PdfObject::kStatic, u"/IM");
constinit PdfName kNameInterpolate(PdfObject::kStatic, u"/Interpolate");
// Short for two things in an inline image: as a key it means /Interpolate, as a colour space value
// /Indexed. Only its position tells which.
constinit PdfName kNameI(PdfObject::kStatic, u"/I");
constinit PdfName kNameCS(PdfObject::kStatic, u"/CS");
constinit PdfName kNameG(PdfObject::kStatic, u"/G");
constinit PdfName kNameRGB(PdfObject::kStatic, u"/RGB");
constinit PdfName kNameCMYK(PdfObject::kStatic, u"/CMYK");

// Colour spaces.
constinit PdfName kNameColorSpace(PdfObject::kStatic, u"/ColorSpace");
constinit PdfName kNameDeviceGray(PdfObject::kStatic, u"/DeviceGray");
constinit PdfName kNameDeviceRGB(PdfObject::kStatic, u"/DeviceRGB");
constinit PdfName kNameDeviceCMYK(PdfObject::kStatic, u"/DeviceCMYK");
constinit PdfName kNameCalGray(PdfObject::kStatic, u"/CalGray");
constinit PdfName kNameCalRGB(PdfObject::kStatic, u"/CalRGB");
constinit PdfName kNameLab(PdfObject::kStatic, u"/Lab");
constinit PdfName kNameICCBased(PdfObject::kStatic, u"/ICCBased");
constinit PdfName kNameSeparation(PdfObject::kStatic, u"/Separation");
constinit PdfName kNameDeviceN(PdfObject::kStatic, u"/DeviceN");
constinit PdfName kNameIndexed(PdfObject::kStatic, u"/Indexed");
constinit PdfName kNameAlternate(PdfObject::kStatic, u"/Alternate");
constinit PdfName kNameWhitePoint(PdfObject::kStatic, u"/WhitePoint");
constinit PdfName kNameBlackPoint(PdfObject::kStatic, u"/BlackPoint");
constinit PdfName kNameGamma(PdfObject::kStatic, u"/Gamma");
// The three /Default names are looked up among the colour space resources. When present, such a
// space takes the place of the device space with the same ending.
constinit PdfName kNameDefaultGray(PdfObject::kStatic, u"/DefaultGray");
constinit PdfName kNameDefaultRGB(PdfObject::kStatic, u"/DefaultRGB");
constinit PdfName kNameDefaultCMYK(PdfObject::kStatic, u"/DefaultCMYK");
constinit PdfName kNameCalibratedGray(PdfObject::kStatic, u"/CalibratedGray");
constinit PdfName kNameCalibratedRGB(PdfObject::kStatic, u"/CalibratedRGB");
// From here to kNameCMYKStroke the names come in fill and stroke pairs, since the PDF graphics
// state keeps the two colours apart and setting one leaves the other alone.
constinit PdfName kNameColorSpaceFill(PdfObject::kStatic, u"/ColorSpaceFill");
constinit PdfName kNameColorSpaceStroke(PdfObject::kStatic, u"/ColorSpaceStroke");
constinit PdfName kNameGrayFill(PdfObject::kStatic, u"/GrayFill");
constinit PdfName kNameGrayStroke(PdfObject::kStatic, u"/GrayStroke");
constinit PdfName kNameRGBFill(PdfObject::kStatic, u"/RGBFill");
constinit PdfName kNameRGBStroke(PdfObject::kStatic, u"/RGBStroke");
constinit PdfName kNameCMYKFill(PdfObject::kStatic, u"/CMYKFill");
constinit PdfName kNameCMYKStroke(PdfObject::kStatic, u"/CMYKStroke");

// Graphics and text state.
constinit PdfName kNameFlateness(PdfObject::kStatic, u"/Flateness");
constinit PdfName kNameLinecap(PdfObject::kStatic, u"/Linecap");
constinit PdfName kNameLinedash(PdfObject::kStatic, u"/Linedash");
constinit PdfName kNameLinejoin(PdfObject::kStatic, u"/Linejoin");
constinit PdfName kNameLinewidth(PdfObject::kStatic, u"/Linewidth");
constinit PdfName kNameMitterlimit(PdfObject::kStatic, u"/Mitterlimit");
constinit PdfName kNameCharSpacing(PdfObject::kStatic, u"/CharSpacing");
constinit PdfName kNameWordSpacing(PdfObject::kStatic, u"/WordSpacing");
constinit PdfName kNameLeading(PdfObject::kStatic, u"/Leading");
constinit PdfName kNameRenderMode(PdfObject::kStatic, u"/RenderMode");

// Fonts.
constinit PdfName kNameFont(PdfObject::kStatic, u"/Font");
constinit PdfName kNameBaseFont(PdfObject::kStatic, u"/BaseFont");
constinit PdfName kNameWidths(PdfObject::kStatic, u"/Widths");
// A character's width is at index code - /FirstChar of /Widths: with 32 as the first code, 65 is
// at index 33. Codes outside /FirstChar to /LastChar have no entry and use /MissingWidth, which is
// 0 when absent.
constinit PdfName kNameFirstChar(PdfObject::kStatic, u"/FirstChar");
constinit PdfName kNameLastChar(PdfObject::kStatic, u"/LastChar");
constinit PdfName kNameType1(PdfObject::kStatic, u"/Type1");
constinit PdfName kNameTrueType(PdfObject::kStatic, u"/TrueType");
constinit PdfName kNameMMType1(PdfObject::kStatic, u"/MMType1");
constinit PdfName kNameType3(PdfObject::kStatic, u"/Type3");
constinit PdfName kNameType0(PdfObject::kStatic, u"/Type0");
constinit PdfName kNameCIDFontType0(PdfObject::kStatic, u"/CIDFontType0");
constinit PdfName kNameCIDFontType2(PdfObject::kStatic, u"/CIDFontType2");
constinit PdfName kNameFontDescriptor(PdfObject::kStatic, u"/FontDescriptor");
constinit PdfName kNameFontBBox(PdfObject::kStatic, u"/FontBBox");
constinit PdfName kNameFontName(PdfObject::kStatic, u"/FontName");
constinit PdfName kNameAscent(PdfObject::kStatic, u"/Ascent");
constinit PdfName kNameCapHeight(PdfObject::kStatic, u"/CapHeight");
constinit PdfName kNameCharSet(PdfObject::kStatic, u"/CharSet");
constinit PdfName kNameDescent(PdfObject::kStatic, u"/Descent");
constinit PdfName kNameFlags(PdfObject::kStatic, u"/Flags");
constinit PdfName kNameItalicAngle(PdfObject::kStatic, u"/ItalicAngle");
constinit PdfName kNameStemV(PdfObject::kStatic, u"/StemV");
constinit PdfName kNameAvgWidth(PdfObject::kStatic, u"/AvgWidth");
constinit PdfName kNameMaxWidth(PdfObject::kStatic, u"/MaxWidth");
constinit PdfName kNameMissingWidth(PdfObject::kStatic, u"/MissingWidth");
constinit PdfName kNameStemH(PdfObject::kStatic, u"/StemH");
constinit PdfName kNameXHeight(PdfObject::kStatic, u"/XHeight");
constinit PdfName kNameFontFile(PdfObject::kStatic, u"/FontFile");
// The key tells the format of the embedded program: /FontFile is Type 1 and this one TrueType.
// Under /FontFile3 the stream's own /Subtype decides, for example /Type1C or /CIDFontType0C.
constinit PdfName kNameFontFile2(PdfObject::kStatic, u"/FontFile2");
constinit PdfName kNameFontFile3(PdfObject::kStatic, u"/FontFile3");
constinit PdfName kNameCIDFontType0C(PdfObject::kStatic, u"/CIDFontType0C");
constinit PdfName kNameType1C(PdfObject::kStatic, u"/Type1C");
constinit PdfName kNameBaseEncoding(PdfObject::kStatic, u"/BaseEncoding");
// A mixed array in which a number sets the current code and each name after it takes the next one:
// 65 /A /B gives /A to 65 and /B to 66. Codes not mentioned keep the base encoding.
constinit PdfName kNameDifferences(PdfObject::kStatic, u"/Differences");
constinit PdfName kNameEncoding(PdfObject::kStatic, u"/Encoding");
constinit PdfName kNameCharProcs(PdfObject::kStatic, u"/CharProcs");
constinit PdfName kNameFontMatrix(PdfObject::kStatic, u"/FontMatrix");
constinit PdfName kNameMacRomanEncoding(PdfObject::kStatic, u"/MacRomanEncoding");
constinit PdfName kNameWinAnsiEncoding(PdfObject::kStatic, u"/WinAnsiEncoding");
constinit PdfName kNameStandartEncoding(PdfObject::kStatic, u"/StandartEncoding");

// Other.
constinit PdfName kNameStreams(PdfObject::kStatic, u"/Streams");
constinit PdfName kNameObjects(PdfObject::kStatic, u"/Objects");
constinit PdfName kNameExternal(PdfObject::kStatic, u"/External");
// The text has a hyphen, which a C++ identifier cannot contain, so the constant's name and its
// text differ.
constinit PdfName kNameInline(PdfObject::kStatic, u"/In-line");
constinit PdfName kNameShading(PdfObject::kStatic, u"/Shading");
constinit PdfName kNamePath(PdfObject::kStatic, u"/Path");
// The catalog key of the application's own data. Another spelling would leave the data in files
// already saved unfound.
constinit PdfName kNameLumenoData(PdfObject::kStatic, u"/LumenoData");

// Keywords.
constinit PdfKeyword kKeywordTrailer(PdfObject::kStatic, u"trailer");
// Also the tail of "startxref", so it has to be matched against a whole token.
constinit PdfKeyword kKeywordXref(PdfObject::kStatic, u"xref");
// Ends a reference such as 12 0 R. The two numbers come first, so a parser knows only at this
// third token that they were not plain numbers.
constinit PdfKeyword kKeywordR(PdfObject::kStatic, u"R");
constinit PdfKeyword kKeywordObj(PdfObject::kStatic, u"obj");
constinit PdfKeyword kKeywordStream(PdfObject::kStatic, u"stream");

// The filter parameter keys are strings, not PdfName objects, but keep the slash. Being const,
// they would be local to this source file unless a declaration seen earlier makes them extern.
// Here a negative value selects two-dimensional Group 4 coding, 0 one-dimensional coding and a
// positive value a mix of both.
constinit const String kParamK(String::kBorrow, u"/K");
// Two kinds of filter use this key with different defaults: 1728 pixels for fax data, 1 sample for
// a predictor. The default has to come from the filter, not from the key.
constinit const String kParamColumns(String::kBorrow, u"/Columns");
constinit const String kParamRows(String::kBorrow, u"/Rows");
constinit const String kParamEndOfLine(String::kBorrow, u"/EndOfLine");
constinit const String kParamEncodedByteAlign(String::kBorrow, u"/EncodedByteAlign");
constinit const String kParamEndOfBlock(String::kBorrow, u"/EndOfBlock");
// False by default, which means that 0 bits are black in decoded fax data.
constinit const String kParamBlackIs1(String::kBorrow, u"/BlackIs1");
constinit const String kParamDamagedRowsBeforeError(String::kBorrow, u"/DamagedRowsBeforeError");
constinit const String kParamPredictor(String::kBorrow, u"/Predictor");
constinit const String kParamColors(String::kBorrow, u"/Colors");
constinit const String kParamBisPerComponent(String::kBorrow, u"/BisPerComponent");
// 1, the default, makes LZW codes grow wider one code early, and 0 makes them wait. With the wrong
// setting decoding goes astray at the first change of width.
constinit const String kParamEarlyChange(String::kBorrow, u"/EarlyChange");

constinit const String kPdfSectionSystem(String::kBorrow, u"System");
constinit const String kPdfKeyFullApplicationRunName(String::kBorrow, u"FullApplicationRunName");

// Runs parallel to kPdfEscapeLetters: both have eight characters, and the one at an index here is
// written as a backslash and the letter at the same index there. A tab, at index 3, becomes \t.
// Any change must be made to both strings at the same position.
constinit const String kPdfEscapeValues(String::kBorrow, u"\n\r\b\t\f\\)(");
// The last three characters stand for themselves, so a backslash or a parenthesis is escaped by a
// backslash before it.
constinit const String kPdfEscapeLetters(String::kBorrow, u"nrbtf\\)(");
// A digit's index is its value: a is 10, f is 15 and z is 35, enough for bases up to 36. Only
// small letters are listed, so a capital has to be lowered before it is looked up.
constinit const String kPdfDigits(String::kBorrow, u"0123456789abcdefghijklmnopqrstuvwxyz");
