// Fonts behind HFONT handles: realisation against the face table, metrics,
// measuring and drawing onto the software drawing layer's surfaces.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <unordered_map>

#include "platform/font/font_internal.h"
#include "platform/gdi_internal.h"
#include "platform/win_font.h"
#include "platform/win_path.h"

namespace fontsvc {
namespace {

// Pinned so that every machine rasterises alike: no hinting of any kind, no
// embedded bitmaps.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
constexpr FT_Int32 kLoadFlagsMono = kLoadFlags | FT_LOAD_TARGET_MONO;
// Used when lfHeight is 0 and for the default font. Being positive, it asks for a cell height, not
// an em height.
constexpr int kDefaultCellHeight = 16;
// Limits both signs of lfHeight in Realise, so an extreme request cannot lead to huge outlines and
// bitmaps.
constexpr int kMaxPixelHeight = 4096;
// Synthetic styles: the weight from which a regular face is emboldened, the
// stroke added (fraction of the em) and the slant of an oblique.
constexpr int kSyntheticBoldFrom = 600;
// An em of 32 pixels gains a stroke of one pixel, an em of 16 half a pixel.
constexpr double kEmboldenPerEm = 1.0 / 32.0;
// Each 5 pixels above the baseline move a point 1 pixel to the right.
constexpr double kObliqueSlant = 0.2;

// The object behind an HFONT: the description as requested, plus what Realise derives from it
// once. The derived fields keep their defaults until then, and the functions below read them only
// while holding ServiceLock.
struct FontImpl : gdi::FontObject {
  // Must not run on a thread that already holds ServiceLock: the mutex is not recursive.
  ~FontImpl() override {
    // Closing the face touches the shared FreeType library.
    std::lock_guard<std::mutex> lock(ServiceLock());
    // Released by hand because members are destroyed only after this body, when the guard has
    // already given up the lock.
    file.reset();
    info.reset();
  }
  LOGFONTW logfont = {};
  // A null buffer asks for the size needed. A buffer that is too small gets nothing written and
  // returns 0.
  int Describe(int size, void* buffer) const override {
    if (!buffer) return int(sizeof(LOGFONTW));
    if (size < int(sizeof(LOGFONTW))) return 0;
    std::memcpy(buffer, &logfont, sizeof(LOGFONTW));
    return int(sizeof(LOGFONTW));
  }

  // Realised on first use.
  bool realised = false;
  // Shared ownership keeps the description valid after the face has left the table of known faces.
  FacePtr info;
  // Still null after a failed Realise, which is how later calls recognise the failure.
  std::shared_ptr<FaceFile> file;
  // May be fractional, since it can be derived from a cell height.
  double em = 0;  // pixels
  bool emboldened = false;
  bool oblique = false;
  FT_Pos strength = 0;  // 26.6
  int emboldenAdvance = 0;
  TEXTMETRICW metrics = {};
  // Direction of the baseline. The text turns counterclockwise while surface y grows downwards, so
  // the pen moves by +cosA in x and -sinA in y.
  double cosA = 1, sinA = 0;
  // Filled by Glyph and never emptied, which works because em and emboldenAdvance stay fixed once
  // realised. Characters without a glyph are kept too, with index 0.
  std::unordered_map<char32_t, std::pair<FT_UInt, int>> glyphs;  // glyph and advance
};

// Memory font handles are plain running numbers, not addresses. The lock guards this counter.
HANDLE g_nextMemoryHandle = reinterpret_cast<HANDLE>(std::uintptr_t(0x4600));
// Number of outstanding AddFontResourceW calls per native path. The map is never freed, so it
// stays usable during static destruction; callers hold ServiceLock.
std::unordered_map<std::string, int>& InstalledPaths() {
  static auto* paths = new std::unordered_map<std::string, int>;
  return *paths;
}

// Whether two faces draw the same outlines for a few letters (font units).
bool SameOutlines(FaceInfo& a, FaceInfo& b) {
  std::shared_ptr<FaceFile> fa = a.Open(), fb = b.Open();
  // Points in font units compare only when both faces divide the em alike.
  if (!fa || !fb || fa->face->units_per_EM != fb->face->units_per_EM) return false;
  for (char32_t c : {U'H', U'n', U'o'}) {
    const FT_UInt ga = fa->GlyphIndex(c), gb = fb->GlyphIndex(c);
    // A letter missing from either face counts as a difference, so a face is never replaced on
    // incomplete evidence.
    if (ga == 0 || gb == 0 || FT_Load_Glyph(fa->face, ga, FT_LOAD_NO_SCALE) != 0) return false;
    const FT_Outline& oa = fa->face->glyph->outline;
    // Copied because a glyph slot holds one glyph at a time and the next load into it replaces the
    // outline.
    const std::vector<FT_Vector> points(oa.points, oa.points + oa.n_points);
    if (FT_Load_Glyph(fb->face, gb, FT_LOAD_NO_SCALE) != 0) return false;
    const FT_Outline& ob = fb->face->glyph->outline;
    if (std::size_t(ob.n_points) != points.size()) return false;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (points[i].x != ob.points[i].x || points[i].y != ob.points[i].y) return false;
  }
  return true;
}

// The face a font description realises with: its family by name, else a
// family of the same kind; then the style nearest in slant and weight.
FacePtr ChooseFace(const LOGFONTW& lf) {
  std::vector<FacePtr> faces = FamilyFaces(ToUtf8(lf.lfFaceName, LF_FACESIZE));
  if (faces.empty()) {
    const char* fallback = "Arial";
    // The order of the tests decides mixed requests: the symbol charset wins over pitch, and pitch
    // over the serif family. A fixed-pitch FF_ROMAN request therefore gets Courier New.
    if (lf.lfCharSet == SYMBOL_CHARSET)
      fallback = "Symbol";
    else if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH ||
             (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
      fallback = "Courier New";
    else if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN)
      fallback = "Times New Roman";
    faces = FamilyFaces(fallback);
    if (faces.empty()) faces = FamilyFaces("DejaVu Sans");
    // The last resort is the first known face, so the result is null only when no face is known at
    // all.
    if (faces.empty() && !KnownFaces().empty()) faces.push_back(KnownFaces().front());
  }
  const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  FacePtr best;
  // Both start values are worse than a real candidate's, so the first face is taken.
  int bestItalic = 2, bestWeight = 1 << 20;
  for (const FacePtr& f : faces) {
    int di = int(f->italic) != int(lf.lfItalic != 0);
    int dw = std::abs(f->weight - weight);
    // Slant outranks weight, and ties keep the earlier face. For an upright 700, an upright 400
    // scores (0, 300) and beats an italic 700 at (1, 0); Realise then emboldens it.
    if (di < bestItalic || (di == bestItalic && dw < bestWeight)) {
      best = f;
      bestItalic = di;
      bestWeight = dw;
    }
  }
  // A bold face that shows its weight only in embedded bitmaps carries the
  // regular outlines with bold advances: drawn from outlines its letters
  // stand apart unevenly. Its regular sibling, emboldened, stands in.
  if (best && weight >= kSyntheticBoldFrom && best->weight >= kSyntheticBoldFrom) {
    // Only the first lighter face of the same slant is compared, and the answer is cached in the
    // bold face. Returning the lighter face is what makes Realise embolden, since it looks at the
    // weight of the chosen face.
    for (const FacePtr& f : faces) {
      if (f->weight >= kSyntheticBoldFrom || f->italic != best->italic) continue;
      if (best->regularOutlines < 0) best->regularOutlines = SameOutlines(*best, *f) ? 1 : 0;
      if (best->regularOutlines == 1) return f;
      break;
    }
  }
  return best;
}

long Round(double v) { return std::lround(v); }

// Whole pixels below and above a 26.6 value.
std::int64_t FloorDiv64(FT_Pos v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
// Integer division truncates towards zero, so negative values need their own branch. For -65, the
// floor is -2 and the ceiling is -1.
std::int64_t CeilDiv64(FT_Pos v) { return v >= 0 ? (v + 63) / 64 : -((-v) / 64); }

// Chooses and opens the face, then derives size, synthetic styles, direction and metrics. The
// caller holds ServiceLock.
bool Realise(FontImpl* font) {
  if (font->realised) return font->file != nullptr;
  // Set before anything can fail, so a failure is remembered and not retried on each use.
  font->realised = true;
  const LOGFONTW& lf = font->logfont;
  font->info = ChooseFace(lf);
  if (!font->info) return false;
  font->file = font->info->Open();
  if (!font->file) return false;
  const FaceInfo& fi = *font->info;
  const double cellUnits = fi.ascent + fi.descent;
  long h = lf.lfHeight;
  if (h == 0) h = kDefaultCellHeight;
  h = std::clamp<long>(h, -kMaxPixelHeight, kMaxPixelHeight);
  // A negative height is the em itself; a positive one is the cell and is converted. With ascent
  // 900, descent 300 and 1000 units per em, a height of 24 gives an em of 24 * 1000 / 1200 = 20
  // pixels.
  font->em = h < 0 ? double(-h) : double(h) * fi.unitsPerEm / cellUnits;
  const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  // Bold is synthesised only when the request is bold and the chosen face is not, so a real bold
  // face is not thickened twice.
  font->emboldened = weight >= kSyntheticBoldFrom && fi.weight < kSyntheticBoldFrom;
  font->oblique = lf.lfItalic && !fi.italic;
  if (font->emboldened) {
    // An em of 20 gives 20 / 32 * 64 = 40, which is 0.625 pixel. The advance grows by that rounded
    // to whole pixels: (40 + 32) >> 6 = 1.
    font->strength = FT_Pos(std::lround(font->em * kEmboldenPerEm * 64));
    font->emboldenAdvance = int((font->strength + 32) >> 6);
  }
  const double angle = (lf.lfEscapement % 3600) * M_PI / 1800.0;
  // Escapement is in tenths of a degree, and adding 3600 brings negative angles into range: -900
  // becomes 2700. The quarter turns get exact values because the computed sine and cosine are not
  // exactly 0 there, and ExtTextOutW compares sinA with 0.
  switch (((lf.lfEscapement % 3600) + 3600) % 3600) {
    case 0:
      font->cosA = 1, font->sinA = 0;
      break;
    case 900:
      font->cosA = 0, font->sinA = 1;
      break;
    case 1800:
      font->cosA = -1, font->sinA = 0;
      break;
    case 2700:
      font->cosA = 0, font->sinA = -1;
      break;
    default:
      font->cosA = std::cos(angle), font->sinA = std::sin(angle);
      break;
  }
  const double scale = font->em / fi.unitsPerEm;
  TEXTMETRICW& tm = font->metrics;
  tm.tmAscent = Round(fi.ascent * scale);
  tm.tmDescent = Round(fi.descent * scale);
  // The sum of the rounded parts, so that ascent and descent always fill the cell. It can differ
  // from the requested height: 7.5 and 2.5 round to 8 and 3, giving 11 for a request of 10.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the cell beyond the em, held at 0 for faces whose cell is smaller than their em.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(Round(font->em)));
  tm.tmExternalLeading = Round(fi.lineGap * scale);
  tm.tmAveCharWidth = Round(fi.avgWidth * scale) + (font->emboldened ? font->emboldenAdvance : 0);
  tm.tmMaxCharWidth = Round(fi.maxAdvance * scale) + (font->emboldened ? font->emboldenAdvance : 0);
  tm.tmWeight = font->emboldened ? FW_BOLD : fi.weight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = fi.firstChar;
  tm.tmLastChar = fi.lastChar;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = (lf.lfItalic || fi.italic) ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts and clear for fixed-pitch
  // ones.
  tm.tmPitchAndFamily = BYTE((fi.pitchAndFamily & 0xF0) |
                             ((fi.pitchAndFamily & 0x03) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) |
                             TMPF_VECTOR | (fi.sfnt ? TMPF_TRUETYPE : 0));
  tm.tmCharSet = fi.charset;
  return true;
}

// At 72 dpi a point is a pixel, so the em goes in as 26.6 pixels. Fonts of different sizes can
// share one open face, so this has to precede each load or advance query.
bool SetSize(FontImpl* font) {
  return FT_Set_Char_Size(font->file->face, 0, FT_F26Dot6(std::lround(font->em * 64)), 72, 72) == 0;
}

// Glyph index and whole-pixel advance of a character, cached per font.
std::pair<FT_UInt, int> Glyph(FontImpl* font, char32_t c) {
  auto it = font->glyphs.find(c);
  if (it != font->glyphs.end()) return it->second;
  FT_UInt g = font->file->GlyphIndex(c);
  int advance = 0;
  // The linear advance (16.16 pixels) without loading the outline: unhinted,
  // the font's metrics table scaled as a loaded glyph's linear advance is.
  FT_Fixed linear = 0;
  if (SetSize(font) && FT_Get_Advance(font->file->face, g, kLoadFlags, &linear) == 0) {
    // Rounds 16.16 to the nearest pixel: 7.5 is 0x78000, and adding 0x8000 gives 0x80000, which is
    // 8. If the query fails, the advance stays 0 and is cached like that.
    advance = int((linear + 0x8000) >> 16);
    // Added here so that measuring and drawing use the same widths.
    if (font->emboldened) advance += font->emboldenAdvance;
  }
  auto entry = std::make_pair(g, advance);
  font->glyphs.emplace(c, entry);
  return entry;
}

// Built once and kept for the life of the process without a handle. It is null if the allocation
// failed, and SelectedFont realises it like any other font.
FontImpl* DefaultFont() {
  static FontImpl* font = [] {
    auto* f = new (std::nothrow) FontImpl;
    if (!f) return f;
    f->logfont.lfHeight = kDefaultCellHeight;
    f->logfont.lfWeight = FW_NORMAL;
    ToUtf16("Arial", f->logfont.lfFaceName, LF_FACESIZE);
    return f;
  }();
  return font;
}

// The realised font selected into a DC; the stock fonts stand for the
// default face.
FontImpl* SelectedFont(gdi::DcObject* dc) {
  gdi::Object* o = gdi::Lookup(dc->font, gdi::Kind::Font);
  // The cast also yields null for a null object and for font objects of another type, so all of
  // these get the default font.
  FontImpl* font = dynamic_cast<FontImpl*>(o);
  if (!font) font = DefaultFont();
  if (!font || !Realise(font)) return nullptr;
  return font;
}

// Characters of UTF-16 text; a surrogate pair is one character on its first
// unit and nothing on its second.
template <typename F>
void ForEachChar(LPCWSTR text, int count, F&& f) {
  for (int i = 0; i < count; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      f(i, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // The callback still runs once for each unit, so per-unit arrays such as dx stay in step
      // with the text. char32_t(-1) marks the second half.
      f(i + 1, char32_t(-1));
      ++i;
      continue;
    }
    // A byte of a file name that is not UTF-8 shows as its Windows-1252
    // character rather than as a missing glyph.
    f(i, utf::DisplayUnit(static_cast<char16_t>(c)));
  }
}

void FillLine(gdi::DcObject* dc, FontImpl* font, double ox, double oy, double offset, double thick,
              double length, COLORREF color, const RECT* clip) {
  // A band along the baseline from `offset` to `offset + thick` below it (pixels,
  // before turning); exact for the quarter turns.
  double ax = 0, ay = offset, bx = length, by = offset + thick;
  // Turns a point around the baseline origin. At 900 the sine is 1, so a point x along the
  // baseline lands at (ox, oy - x) and the line runs upwards.
  auto tx = [&](double x, double y) { return ox + x * font->cosA + y * font->sinA; };
  auto ty = [&](double x, double y) { return oy - x * font->sinA + y * font->cosA; };
  double xs[4] = {tx(ax, ay), tx(bx, ay), tx(ax, by), tx(bx, by)};
  double ys[4] = {ty(ax, ay), ty(bx, ay), ty(ax, by), ty(bx, by)};
  RECT r = {LONG(std::lround(*std::min_element(xs, xs + 4))),
            LONG(std::lround(*std::min_element(ys, ys + 4))),
            LONG(std::lround(*std::max_element(xs, xs + 4))),
            LONG(std::lround(*std::max_element(ys, ys + 4)))};
  // A band that rounds to nothing is still drawn one pixel thick.
  if (r.bottom == r.top) ++r.bottom;
  if (r.right == r.left) ++r.right;
  if (clip) {
    r.left = std::max(r.left, clip->left);
    r.top = std::max(r.top, clip->top);
    r.right = std::min(r.right, clip->right);
    r.bottom = std::min(r.bottom, clip->bottom);
    if (r.left >= r.right || r.top >= r.bottom) return;
  }
  gdi::FillSolid(dc, r, color);
}

}  // namespace
}  // namespace fontsvc

using namespace fontsvc;

// Installs the faces of a file and returns their number, or 0 on failure. Installing the same path
// again only raises its use count and returns the number of faces listed under it.
int AddFontResourceW(LPCWSTR path) {
  std::string native;
  if (path == nullptr || !utf::NativeFromPath(path, &native) || native.empty()) return 0;
  std::lock_guard<std::mutex> lock(ServiceLock());
  KnownFaces();
  // The lookup creates an entry with count 0 for a new path, which is why a failed installation
  // erases it again below.
  int& uses = InstalledPaths()[native];
  if (uses > 0) {
    ++uses;
    int n = 0;
    for (const FacePtr& f : KnownFaces()) n += f->installKey == native;
    return n;
  }
  int added = AddFile(native, native, "", nullptr);
  if (added > 0)
    ++uses;
  else
    InstalledPaths().erase(native);
  return added;
}

// Undoes one AddFontResourceW call; the faces leave the table only with the last one. Fonts
// already realised keep working through their shared pointers.
BOOL RemoveFontResourceW(LPCWSTR path) {
  std::string native;
  if (path == nullptr || !utf::NativeFromPath(path, &native)) return FALSE;
  std::lock_guard<std::mutex> lock(ServiceLock());
  auto it = InstalledPaths().find(native);
  if (it == InstalledPaths().end()) return FALSE;
  if (--it->second > 0) return TRUE;
  InstalledPaths().erase(it);
  return RemoveInstalled(native) ? TRUE : FALSE;
}

// Installs a font from a copy of the caller's data, so the caller's buffer is not needed after the
// call. A non-empty face name is required.
HANDLE AddFontMemoryResourceW(const void* data, DWORD size, LPCWSTR faceName) {
  if (!data || size == 0 || !faceName || !faceName[0]) return nullptr;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  try {
    bytes->assign(static_cast<const std::uint8_t*>(data),
                  static_cast<const std::uint8_t*>(data) + size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(ServiceLock());
  KnownFaces();
  HANDLE handle = g_nextMemoryHandle;
  // The first handle, 0x4600, gives "memory:17920". RemoveFontMemoryResource builds the same text
  // from the handle, so the two must stay alike.
  std::string key = "memory:" + std::to_string(reinterpret_cast<std::uintptr_t>(handle));
  if (AddFile("", key, ToUtf8(faceName, LF_FACESIZE * 4), bytes) == 0) return nullptr;
  // Moves on only after success, so a failed installation uses up no handle.
  g_nextMemoryHandle = reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(handle) + 1);
  return handle;
}

// There is no use count here, because each successful installation has its own handle.
BOOL RemoveFontMemoryResource(HANDLE font) {
  if (!font) return FALSE;
  std::lock_guard<std::mutex> lock(ServiceLock());
  return RemoveInstalled("memory:" + std::to_string(reinterpret_cast<std::uintptr_t>(font)))
             ? TRUE
             : FALSE;
}

// Reports the faces of one family, or one face for each known family, until the callback returns
// 0. The result is the callback's last answer, or 1 when there was nothing to report.
int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data) {
  if (!proc) return 0;
  std::vector<FacePtr> faces;
  std::string reported;
  {
    // The lock covers only the collecting. The callback runs without it and may therefore call
    // other font functions, while the shared pointers keep the collected faces alive.
    std::lock_guard<std::mutex> lock(ServiceLock());
    if (family && family[0]) {
      // Kept so the callback sees the name it asked for, even when a family of another name stands
      // in.
      reported = ToUtf8(family, LF_FACESIZE);
      faces = FamilyFaces(reported);
    } else {
      // One face per family: the one nearest to an upright regular.
      std::vector<FacePtr> all = KnownFaces();
      // Brings the faces of a family together, as the loop compares only with the last face kept.
      // Sorting a copy leaves the face table in its own order.
      std::stable_sort(all.begin(), all.end(),
                       [](const FacePtr& a, const FacePtr& b) { return a->key < b->key; });
      for (const FacePtr& f : all) {
        auto score = [](const FacePtr& x) {
          // Slant outweighs weight: an upright 900 scores 500, an italic 400 scores 2000.
          return int(x->italic) * 2000 + std::abs(x->weight - FW_NORMAL);
        };
        if (!faces.empty() && faces.back()->key == f->key) {
          if (score(f) < score(faces.back())) faces.back() = f;
          continue;
        }
        faces.push_back(f);
      }
    }
  }
  int result = 1;
  for (const FacePtr& f : faces) {
    LOGFONTW lf = {};
    NEWTEXTMETRICW tm = {};
    const double cell = f->ascent + f->descent;
    // These sizes are in font units, not pixels; ntmSizeEM below gives the scale to convert them.
    lf.lfHeight = LONG(cell);
    lf.lfWeight = f->weight;
    lf.lfItalic = f->italic ? 1 : 0;
    lf.lfCharSet = f->charset;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = f->pitchAndFamily;
    ToUtf16(reported.empty() ? f->family : reported, lf.lfFaceName, LF_FACESIZE);
    tm.tmHeight = LONG(cell);
    tm.tmAscent = f->ascent;
    tm.tmDescent = f->descent;
    tm.tmInternalLeading = std::max<LONG>(0, LONG(cell) - f->unitsPerEm);
    tm.tmExternalLeading = f->lineGap;
    tm.tmAveCharWidth = f->avgWidth;
    tm.tmMaxCharWidth = f->maxAdvance;
    tm.tmWeight = f->weight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = f->firstChar;
    tm.tmLastChar = f->lastChar;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmPitchAndFamily = BYTE((f->pitchAndFamily & 0xF0) |
                               ((f->pitchAndFamily & 0x03) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) |
                               TMPF_VECTOR | (f->sfnt ? TMPF_TRUETYPE : 0));
    tm.tmCharSet = f->charset;
    tm.ntmFlags = (f->italic ? NTM_ITALIC : 0) | (f->weight >= FW_BOLD ? NTM_BOLD : 0) |
                  (!f->italic && f->weight < FW_BOLD ? NTM_REGULAR : 0);
    tm.ntmSizeEM = UINT(f->unitsPerEm);
    tm.ntmCellHeight = UINT(cell);
    tm.ntmAvgWidth = UINT(f->avgWidth);
    result = proc(&lf, &tm, f->sfnt ? TRUETYPE_FONTTYPE : 0, data);
    if (!result) break;
  }
  return result;
}

// Only records the description. Face matching waits until the font is first used through a DC, so
// an unknown face name does not fail here.
HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  auto* impl = new (std::nothrow) FontImpl;
  if (!impl) return nullptr;
  impl->logfont = *font;
  // A name that fills the whole array is cut by one unit, so it always ends.
  impl->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(gdi::RegisterObject(impl));
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
  if (!metrics) return FALSE;
  std::lock_guard<std::mutex> lock(ServiceLock());
  auto* dc = gdi::LookupAs<gdi::DcObject>(hdc);
  if (!dc) return FALSE;
  FontImpl* font = SelectedFont(dc);
  if (!font) return FALSE;
  *metrics = font->metrics;
  return TRUE;
}

int GetTextFaceW(HDC hdc, int size, LPWSTR name) {
  std::lock_guard<std::mutex> lock(ServiceLock());
  auto* dc = gdi::LookupAs<gdi::DcObject>(hdc);
  if (!dc) return 0;
  FontImpl* font = SelectedFont(dc);
  if (!font) return 0;
  WCHAR buffer[LF_FACESIZE * 2];
  // The family of the face actually chosen, which can differ from the name requested.
  ToUtf16(font->info->family, buffer, LF_FACESIZE * 2);
  int n = 0;
  while (buffer[n]) ++n;
  // The two ways of calling count differently: for "Arial" a null buffer returns 6, with the
  // terminator, while a buffer of 4 receives "Ari" and returns 3.
  if (!name) return n + 1;
  if (size <= 0) return 0;
  int copy = std::min(n, size - 1);
  std::memcpy(name, buffer, copy * sizeof(WCHAR));
  name[copy] = 0;
  return copy;
}

// Widths are running totals, and the full text is measured whatever maxExtent says. With advances
// 5, 5, 5 and a limit of 11, dx gets 5, 10, 15, fit is 2 and the width is 15.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size) {
  if (count < 0 || (count > 0 && !text)) return FALSE;
  std::lock_guard<std::mutex> lock(ServiceLock());
  auto* dc = gdi::LookupAs<gdi::DcObject>(hdc);
  if (!dc) return FALSE;
  FontImpl* font = SelectedFont(dc);
  if (!font) return FALSE;
  long total = 0;
  int fits = 0;
  bool stopped = false;
  ForEachChar(text, count, [&](int i, char32_t c) {
    // The second half of a surrogate pair adds nothing and repeats the total, so a pair fits as a
    // whole or not at all.
    if (c != char32_t(-1)) total += Glyph(font, c).second;
    if (dx) dx[i] = int(total);
    if (!stopped && total <= maxExtent)
      fits = i + 1;
    else
      stopped = true;
  });
  if (fit) *fit = fits;
  if (size) {
    size->cx = LONG(total);
    size->cy = font->metrics.tmHeight;
  }
  return TRUE;
}

DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, WORD* indices, DWORD flags) {
  if (count < 0 || (count > 0 && (!text || !indices))) return GDI_ERROR;
  std::lock_guard<std::mutex> lock(ServiceLock());
  auto* dc = gdi::LookupAs<gdi::DcObject>(hdc);
  if (!dc) return GDI_ERROR;
  FontImpl* font = SelectedFont(dc);
  if (!font) return GDI_ERROR;
  const WORD missing = (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
  for (int i = 0; i < count; ++i) {
    const FT_UInt g = font->file->GlyphIndex(utf::DisplayUnit(text[i]));
    // 0xFFFF is the mark for a missing glyph, so an index that would collide with it or not fit a
    // WORD is reported as missing.
    indices[i] = g == 0 || g > 0xFFFE ? missing : WORD(g);
  }
  return DWORD(count);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  // The limit of 0 has no effect, because no fit count is requested.
  return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

// Fills the background, then places, renders and blends one glyph at a time, and draws underline
// and strikeout last over the full pen distance.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
  if (count > 0 && !text) return FALSE;
  // The count is passed on as an int below.
  if (count > 0x7FFFFFFF) return FALSE;
  std::lock_guard<std::mutex> lock(ServiceLock());
  auto* dc = gdi::LookupAs<gdi::DcObject>(hdc);
  if (!dc || !dc->surface) return FALSE;
  FontImpl* font = SelectedFont(dc);
  // Comes before the font check and the empty-text exit, so the rectangle is filled even when
  // there is nothing to draw.
  if (rect && (options & ETO_OPAQUE)) gdi::FillSolid(dc, *rect, dc->bkColor);
  if (!font || count == 0) return font != nullptr;
  const RECT* clip = (rect && (options & ETO_CLIPPED)) ? rect : nullptr;
  const TEXTMETRICW& tm = font->metrics;
  FT_Face face = font->file->face;
  // Bi-level glyphs on palette surfaces (the coverage count of the grey cache
  // relies on it), smooth ones in the text colour on RGB surfaces.
  const bool mono = dc->surface->bpp < 16;
  const FT_Int32 loadFlags = mono ? kLoadFlagsMono : kLoadFlags;
  const FT_Render_Mode renderMode = mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
  const COLORREF color = dc->textColor & 0x00FFFFFF;
  // The baseline origin: the reference point is the cell's top left.
  const double ox = x + tm.tmAscent * font->sinA;
  const double oy = y + tm.tmAscent * font->cosA;
  long pen = 0;
  // In opaque mode the cell behind the text is filled, unless the rectangle was filled already.
  // This covers text at 0 and 1800 only; at 1800 the box extends left and up from the reference
  // point.
  if (dc->bkMode == OPAQUE && font->sinA == 0 && !(options & ETO_OPAQUE)) {
    SIZE extent = {};
    long total = 0;
    ForEachChar(text, int(count), [&](int i, char32_t c) {
      // Must add up exactly as the drawing loop moves the pen, including the caller's dx for the
      // second half of a pair.
      total += dx ? dx[i] : (c == char32_t(-1) ? 0 : Glyph(font, c).second);
    });
    extent.cx = LONG(total);
    RECT box = font->cosA > 0 ? RECT{x, y, LONG(x + extent.cx), LONG(y + tm.tmHeight)}
                              : RECT{LONG(x - extent.cx), LONG(y - tm.tmHeight), x, y};
    gdi::FillSolid(dc, box, dc->bkColor);
  }
  std::vector<std::uint8_t> coverage, partBuffer;
  // Where glyphs can show: the drawable part of the DC and the clip rectangle.
  const gdi::Region* drawable = gdi::EffectiveClip(dc);
  if (!drawable || drawable->IsEmpty()) return TRUE;
  RECT visible = drawable->Box();
  if (clip) {
    visible.left = std::max(visible.left, clip->left);
    visible.top = std::max(visible.top, clip->top);
    visible.right = std::min(visible.right, clip->right);
    visible.bottom = std::min(visible.bottom, clip->bottom);
  }
  FT_Matrix turn;
  // FreeType's y axis points up, so this is the usual counterclockwise matrix in 16.16.
  turn.xx = FT_Fixed(std::lround(font->cosA * 65536));
  turn.xy = FT_Fixed(std::lround(-font->sinA * 65536));
  turn.yx = FT_Fixed(std::lround(font->sinA * 65536));
  turn.yy = turn.xx;
  FT_Matrix slant = {0x10000, FT_Fixed(std::lround(kObliqueSlant * 65536)), 0, 0x10000};
  ForEachChar(text, int(count), [&](int i, char32_t c) {
    if (c == char32_t(-1)) {
      if (dx) pen += dx[i];
      return;
    }
    auto [glyph, advance] = Glyph(font, c);
    const double gx = ox + pen * font->cosA;
    const double gy = oy - pen * font->sinA;
    // Moved before the early returns below, so a glyph that fails to load or lies out of sight
    // still takes up its space.
    pen += dx ? dx[i] : advance;
    // The size is set again because Glyph sets it only for characters not yet cached, and another
    // font may have resized the shared face since.
    if (!SetSize(font) || FT_Load_Glyph(face, glyph, loadFlags) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    // The order matters: the slant is applied before the turn, so that letters lean along the
    // baseline whatever its direction.
    if (font->emboldened) FT_Outline_Embolden(&slot->outline, font->strength);
    if (font->oblique) FT_Outline_Transform(&slot->outline, &slant);
    if (font->sinA != 0 || font->cosA != 1) FT_Outline_Transform(&slot->outline, &turn);
    // Whole-pixel origin keeps quarter turns exact; the fraction moves the outline.
    const long ix = std::lround(std::floor(gx)), iy = std::lround(std::floor(gy));
    // For gx = 10.25, ix is 10 and the outline moves by 16 units of 1/64 pixel. The y shift is
    // negated because outline y points up.
    FT_Outline_Translate(&slot->outline, FT_Pos(std::lround((gx - ix) * 64)),
                         -FT_Pos(std::lround((gy - iy) * 64)));
    // Only the part of the glyph that can show is rendered: a glyph far larger
    // than the surface costs what the surface shows of it.
    FT_BBox cbox;
    FT_Outline_Get_CBox(&slot->outline, &cbox);
    // The box is widened to whole pixels and moved to surface coordinates. In y the sides swap: a
    // yMax of 650 is 11 pixels rounded up, so the top is iy - 11.
    const std::int64_t gl = ix + FloorDiv64(cbox.xMin), gr = ix + CeilDiv64(cbox.xMax);
    const std::int64_t gt = iy - CeilDiv64(cbox.yMax), gb = iy - FloorDiv64(cbox.yMin);
    const std::int64_t vl = std::max<std::int64_t>(gl, visible.left);
    const std::int64_t vr = std::min<std::int64_t>(gr, visible.right);
    const std::int64_t vt = std::max<std::int64_t>(gt, visible.top);
    const std::int64_t vb = std::min<std::int64_t>(gb, visible.bottom);
    if (vl >= vr || vt >= vb) return;
    FT_Bitmap part;
    FT_Bitmap_Init(&part);
    const bool whole = vl == gl && vr == gr && vt == gt && vb == gb;
    if (whole) {
      if (FT_Render_Glyph(slot, renderMode) != 0) return;
    } else {
      part.width = unsigned(vr - vl);
      part.rows = unsigned(vb - vt);
      // Bi-level rows are packed eight pixels to a byte, so 13 pixels need 2 bytes. A positive
      // pitch puts the top row first.
      part.pitch = mono ? int((part.width + 7) / 8) : int(part.width);
      part.pixel_mode = mono ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY;
      part.num_grays = 256;
      try {
        // Cleared for each glyph, because the buffer is reused and the outline is drawn over what
        // it holds.
        partBuffer.assign(std::size_t(part.pitch) * part.rows, 0);
      } catch (const std::bad_alloc&) {
        return;
      }
      part.buffer = partBuffer.data();
      // The bitmap's bottom left is the outline's origin.
      FT_Outline_Translate(&slot->outline, -FT_Pos((vl - ix) * 64), FT_Pos((vb - iy) * 64));
      if (FT_Outline_Get_Bitmap(slot->library, &slot->outline, &part) != 0) return;
    }
    const FT_Bitmap& bm = whole ? slot->bitmap : part;
    if (bm.width == 0 || bm.rows == 0) return;
    // A whole glyph is placed by the offsets FreeType reports with its bitmap; a partial one was
    // rendered for exactly this visible box.
    int left = whole ? int(ix + slot->bitmap_left) : int(vl);
    int top = whole ? int(iy - slot->bitmap_top) : int(vt);
    int w = int(bm.width), h = int(bm.rows);
    gdi::GlyphPixelsRendered() += std::int64_t(w) * h;
    try {
      // One byte per pixel for both render modes, so BlendMask gets a single format. The bi-level
      // loop relies on the zeros.
      coverage.assign(std::size_t(w) * h, 0);
    } catch (const std::bad_alloc&) {
      return;
    }
    for (int r = 0; r < h; ++r) {
      const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
      std::uint8_t* dst = coverage.data() + std::size_t(r) * w;
      if (!mono) {
        std::memcpy(dst, src, std::size_t(w));
        continue;
      }
      // Eight pixels a byte, high bit first: set bits are 255.
      int k = 0;
      for (; k + 8 <= w; k += 8) {
        const unsigned bits = src[k >> 3];
        if (bits == 0) continue;  // the row is cleared already
        for (int b = 0; b < 8; ++b) dst[k + b] = (bits >> (7 - b)) & 1 ? 255 : 0;
      }
      // The pixels left over after the full bytes: with a width of 13, pixels 8 to 12 come from
      // the top five bits of the second byte.
      for (; k < w; ++k) dst[k] = (src[k >> 3] >> (7 - (k & 7))) & 1 ? 255 : 0;
    }
    int cl = left, ct = top, cr = left + w, cb = top + h;
    if (clip) {
      cl = std::max<int>(cl, clip->left);
      ct = std::max<int>(ct, clip->top);
      cr = std::min<int>(cr, clip->right);
      cb = std::min<int>(cb, clip->bottom);
      if (cl >= cr || ct >= cb) return;
    }
    // Rows and columns cut off by the clip are skipped through the start pointer while the stride
    // stays w. Cutting 3 rows and 2 columns starts at 3 * w + 2.
    gdi::BlendMask(dc, cl, ct, coverage.data() + std::size_t(ct - top) * w + (cl - left), cr - cl,
                   cb - ct, w, color);
  });
  const double scale = font->em / font->info->unitsPerEm;
  if (font->logfont.lfUnderline) {
    double thick = std::max(1.0, std::round(font->info->underlineThickness * scale));
    // The face gives the position upwards from the baseline, FillLine wants it downwards. At an em
    // of 20 and 1000 units, -100 becomes 2 pixels below.
    double pos = std::round(-font->info->underlinePosition * scale);
    FillLine(dc, font, ox, oy, pos, thick, double(pen), color, clip);
  }
  if (font->logfont.lfStrikeOut) {
    double thick = std::max(1.0, std::round(font->info->strikeoutSize * scale));
    // Negative offsets lie above the baseline: 250 units at the same size give -5.
    double pos = -std::round(font->info->strikeoutPosition * scale);
    FillLine(dc, font, ox, oy, pos, thick, double(pen), color, clip);
  }
  return TRUE;
}
