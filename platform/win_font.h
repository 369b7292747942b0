// Font services of the platform layer: installing font files, enumerating
// families, creating fonts, measuring and drawing text onto the software
// drawing layer's surfaces. Names, structures and constants keep the shape of
// the handheld system's font API for the subset the program calls.
#pragma once

#include "platform/win_gdi.h"
#include "platform/win_types.h"

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
  LONG lfHeight;  // > 0: the cell height; < 0: the em height; 0: a default size
  LONG lfWidth;
  LONG lfEscapement;  // tenths of a degree, counter-clockwise
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92, "the font description is 92 bytes");

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// What enumeration hands to the callback of a TRUETYPE_FONTTYPE face; the
// callback may cast the TEXTMETRICW pointer to this.
struct NEWTEXTMETRICW : TEXTMETRICW {
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};

// Weights.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

// Character sets.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;

// Pitch (low bits) and family (high bits) of lfPitchAndFamily.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// tmPitchAndFamily bits. TMPF_FIXED_PITCH is set for proportional faces.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

// ntmFlags.
constexpr DWORD NTM_ITALIC = 0x00000001;
constexpr DWORD NTM_BOLD = 0x00000020;
constexpr DWORD NTM_REGULAR = 0x00000040;

// Font types handed to enumeration callbacks.
constexpr DWORD RASTER_FONTTYPE = 1;
constexpr DWORD DEVICE_FONTTYPE = 2;
constexpr DWORD TRUETYPE_FONTTYPE = 4;

// ExtTextOutW options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Enumeration callback: answer non-zero to go on.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                              LPARAM data);

// Installs the faces of a font file (TrueType, OpenType or Type 1) for the
// program; answers the number of faces added, 0 when the file is not a font.
// Installing one path twice needs two removals.
int AddFontResourceW(LPCWSTR path);
BOOL RemoveFontResourceW(LPCWSTR path);

// Installs a font held in memory (the bytes are copied) under `faceName`, so
// that enumeration and font creation find it by that name whatever the
// program calls itself. Null when the data is not a usable font.
HANDLE AddFontMemoryResourceW(const void* data, DWORD size, LPCWSTR faceName);
BOOL RemoveFontMemoryResource(HANDLE font);

// With a family: every style of that family. Without: one face per family.
// Answers the last callback result (1 when nothing was enumerated).
int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data);

HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
// The family name of the face the selected font was realised with.
int GetTextFaceW(HDC hdc, int size, LPWSTR name);
// Extent of the text with the selected font. With `fit`, how many units fit
// into maxExtent; with `dx`, the extent up to each unit.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);
// Glyph indices of the selected font for the units; with
// GGI_MARK_NONEXISTING_GLYPHS a unit the face lacks gets 0xFFFF, else 0.
// Answers the count converted, GDI_ERROR on failure.
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, WORD* indices, DWORD flags);
// Draws the text with (x, y) at the top left of the first character cell,
// in the text colour; the background too when the mode is OPAQUE. `dx` gives
// the advance of each unit instead of the font's.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx);
