// Find and selection on the rendered page, the highlights that show them,
// and the page's text notes for the annotation view.
#include <cmath>
#include <cstdint>
#include <limits>

#include "device/window_gdc.h"
#include "fonts/font_manager.h"
#include "fonts/font_renderer.h"
#include "pdf/security/pdf_security.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_typed.h"
#include "viewer/document_controller.h"
#include "viewer/page_geometry.h"

namespace {

// A pixel edge: floor or ceil of a device coordinate, within 32 bits.
std::int32_t Edge(double v, bool up) {
  // A NaN or out-of-range double cast to an integer is undefined, so both are dealt with before
  // the cast: NaN gives 0, the rest is held to the limits.
  const double r = up ? std::ceil(v) : std::floor(v);
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// A text string of the document as Unicode: UTF-16 when it was written so,
// PDFDocEncoding otherwise.
void TextStringOf(PdfObject* object, String& out) {
  // An object that does not resolve to a text string leaves out as the caller passed it.
  PdfString* s = PdfObject::ResolveAsString(object);
  if (s == nullptr || s->Type() != kPdfTypeString) return;
  out.Assign(s->Str());
  if (s->IsUtf16()) return;
  // Decoding is done in place, one unit for one byte, so the length stays the same.
  char16_t* units = out.Data();
  for (std::int32_t i = 0; i < out.CharCount(); ++i) {
    units[i] = PdfDocDecodeByte(static_cast<std::uint8_t>(units[i]));
  }
}

// A colour component 0..1 as a byte; what lies outside (or is no number)
// is held to the range.
std::uint32_t ColorByte(double component) {
  const double v = component * 255.0;
  // Written as a negated test so that NaN, which fails every comparison, also ends as 0.
  if (!(v > 0)) return 0;
  if (v >= 255.0) return 255;
  // The fraction is dropped: 0.5 gives 127.5 and so 127.
  return static_cast<std::uint32_t>(v);
}

// |trunc(v)| within 32 bits: a note's size in points.
std::int32_t PointsSpan(double v) {
  const std::int64_t t = PdfNumber::Truncate(v);
  // The sign is dropped, so callers may subtract a rectangle's edges in either order: 100 - 300
  // gives 200.
  const std::int64_t a = t < 0 ? -t : t;
  return static_cast<std::int32_t>(a > INT32_MAX ? INT32_MAX : a);
}

constexpr COLORREF kDefaultNoteColor = 0x00A0A0A0;

// /C as an RGB colour when it is an array of exactly three numbers.
COLORREF NoteColor(PdfDict* annot) {
  PdfArray* c = PdfObject::ResolveAsArray(annot->Get(&kNameC));
  if (c == nullptr || c->Count() != 3) return kDefaultNoteColor;
  std::uint32_t bytes[3];
  for (std::int32_t i = 0; i < 3; ++i) {
    PdfNumber* n = PdfObject::ResolveAsNumber(c->Item(i));
    if (n == nullptr) return kDefaultNoteColor;
    bytes[i] = ColorByte(n->RealValue());
  }
  // COLORREF keeps red in the lowest byte: components 1, 0.5, 0 give bytes 255, 127, 0 and so
  // 0x007FFF.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
}

}  // namespace

void DocumentController::NotifySelection(int present) {
  // The cast through intptr_t extends the sign, so -1 arrives as all ones at pointer width.
  selectionChanged_.Call(0, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(present)));
}

// Moves the list's cursor. The rectangle stays the list's and is gone after DeleteHighlights.
const Rect* DocumentController::HighlightAt(int i) {
  if (i < 0 || i >= highlights_.Count()) return nullptr;
  highlights_.Seek(i);
  return highlights_.CursorItem();
}

// The list holds a heap copy that DeleteHighlights frees; when appending fails, the copy is freed
// here.
bool DocumentController::AddHighlight(const Rect& box) {
  Rect* copy = new Rect(box);
  if (copy == nullptr) return false;
  if (!highlights_.Append(copy)) {
    delete copy;
    return false;
  }
  return true;
}

void DocumentController::DeleteHighlights() {
  // Only the items are deleted in the loop; the nodes must live until Clear because n->next is
  // still read.
  for (auto* n = highlights_.FirstNode(); n != highlights_.Sentinel(); n = n->next) delete n->item;
  highlights_.Clear();
}

// Inverting a second time restores the pixels, so this is right only while the listed boxes are
// painted on the bitmap. The painting must come before the deletion, which empties the list.
void DocumentController::RemoveHighlights(GDC& device) {
  PaintHighlights(device);
  DeleteHighlights();
}

void DocumentController::PaintHighlights(GDC& device) {
  for (auto* n = highlights_.FirstNode(); n != highlights_.Sentinel(); n = n->next) {
    const Rect* r = n->item;
    device.InvertRect(Point(r->x, r->y), Point(r->width, r->height));
  }
}

void DocumentController::DeleteFoundWords() {
  for (int i = 0; i < foundWords_.Count(); ++i) delete foundWords_[i];
  foundWords_.Clear();
}

// Finds the top from the hit's y, with the descent as a share of the height. With y 200, height 12
// and descent 0.25 the top is 200 - 0.75 * 12 = 191, and the box ends at 203. Without a font or a
// renderer the descent is 0 and the box ends at y.
double DocumentController::WordTop(const TextHit& hit) {
  double descent = 0.0;
  if (FontHandle* font = hit.font.get()) {
    if (font->renderer == nullptr) GlobalFontManager.ReloadFont(font);
    if (font->renderer != nullptr) descent = font->renderer->GetDescent();
  }
  return hit.y - (1.0 - descent) * hit.height;
}

bool DocumentController::WordBox(const TextHit& hit, Rect* box) {
  const double top = WordTop(hit);
  const std::int32_t left = Edge(hit.x, false);
  const std::int32_t right = Edge(hit.x + hit.width, true);
  const std::int32_t upper = Edge(top, false);
  const std::int32_t lower = Edge(top + hit.height, true);
  box->x = left;
  box->y = upper;
  box->width = static_cast<std::int32_t>(std::int64_t{right} - left);
  box->height = static_cast<std::int32_t>(std::int64_t{lower} - upper);
  return true;
}

int DocumentController::Find(const String& text, int mode) {
  if (rendering_) return kDocumentFailed;
  NotifySelection(0);
  // Empty text succeeds after the selection notice, with the highlights left as they are.
  if (text.IsEmpty()) return 1;
  TextPage* page = currentPage_ != nullptr && !unshown_ ? currentPage_->GetTextPage() : nullptr;
  if (page == nullptr || bitmap_.Bitmap() == nullptr) return kDocumentFailed;

  WindowGDC device(bitmap_.Dc(), Point(bitmap_.Width(), bitmap_.Height()));
  // The old boxes must be inverted back before new ones join the list, or the final painting would
  // invert them too.
  RemoveHighlights(device);
  const int searchMode = mode == 1 || mode == 2 || mode == 3 ? mode : 0;

  TextHit hit;
  int answer = kDocumentFailed;
  if (page->FindFirst(text, hit, searchMode)) {
    // Kept so that a search given up halfway leaves the scroll position as it was.
    const Point scrollBefore = scroll_;
    bool first = true;
    answer = 1;
    do {
      Rect box;
      if (hit.font == nullptr) {
        // The boxes gathered so far were never painted: they go without
        // being inverted onto the page.
        DeleteHighlights();
        scroll_ = scrollBefore;
        answer = kDocumentFailed;
        break;
      }
      WordBox(hit, &box);
      AddHighlight(box);
      const Point corner(RoundToPixel(hit.x), RoundToPixel(WordTop(hit)));
      if (first) {
        scroll_ = corner;
        first = false;
      } else {
        // Each axis takes its own minimum, so the position is the top left of all hits together:
        // corners (300, 50) and (40, 400) give (40, 50).
        if (corner.x < scroll_.x) scroll_.x = corner.x;
        if (corner.y < scroll_.y) scroll_.y = corner.y;
      }
    } while (page->FindNext(hit));
  }
  // After a search that was broken off the list is empty, and this paints nothing.
  PaintHighlights(device);
  return answer;
}

int DocumentController::SelectText(int x1, int y1, int x2, int y2) {
  if (rendering_) return kDocumentFailed;
  TextPage* page = currentPage_ != nullptr && !unshown_ ? currentPage_->GetTextPage() : nullptr;
  if (page == nullptr) return kDocumentFailed;
  // The records are owned here and must be freed before HitsInRect fills the list again.
  DeleteFoundWords();
  // The corners may come in any order: x1 50 and x2 20 give left 20 and width 30. The differences
  // are taken as doubles, so they cannot overflow an int.
  const double left = std::fmin(x1, x2), upper = std::fmin(y1, y2);
  const double width = std::fabs(double(x2) - x1), height = std::fabs(double(y2) - y1);
  if (!page->HitsInRect(foundWords_, left, upper, width, height)) return kDocumentFailed;
  if (bitmap_.Bitmap() == nullptr) return kDocumentFailed;

  WindowGDC device(bitmap_.Dc(), Point(bitmap_.Width(), bitmap_.Height()));
  RemoveHighlights(device);
  selectedText_.AssignWStr(u"");
  for (int i = 0; i < foundWords_.Count(); ++i) {
    TextHit* word = foundWords_[i];
    if (i > 0) selectedText_.AppendChar(u' ');
    selectedText_.Append(word->text);
    Rect box;
    // Must run before word->y is replaced: WordBox works from the original y, and would otherwise
    // take the height off twice.
    WordBox(*word, &box);
    // The record keeps the top of its box from here on.
    word->y = WordTop(*word);
    AddHighlight(box);
  }
  PaintHighlights(device);
  NotifySelection(selectedText_.IsEmpty() ? 0 : -1);
  return 1;
}

// Only the boxes go; the found words and the selected text stay, and no selection notice is sent.
int DocumentController::ClearHighlights() {
  if (rendering_ || bitmap_.Bitmap() == nullptr) return kDocumentFailed;
  WindowGDC device(bitmap_.Dc(), Point(bitmap_.Width(), bitmap_.Height()));
  RemoveHighlights(device);
  return 1;
}

// Appends two linked records, icon then note, for each text annotation that has a rectangle.
// Entries already in the list stay, and the controller keeps no pointer to the new ones.
int DocumentController::GetAnnotations(List<GAnnotationInfo*>* list) {
  if (list == nullptr || currentPage_ == nullptr || unshown_) return kDocumentFailed;
  List<GAnnotationInfo*>& out = *list;
  PdfArray* annots = PdfObject::ResolveAsArray(currentPage_->Get(&kNameAnnots));
  if (annots == nullptr) return kDocumentFailed;
  const Matrix& m = pageMatrix_;
  // The top left corner of a rectangle's box on the bitmap.
  auto corner = [&m](PdfRect* r) {
    double xa, ya, xb, yb;
    m.Apply(PdfNumber::Truncate(r->X1()), PdfNumber::Truncate(r->Y2()), &xa, &ya);
    m.Apply(PdfNumber::Truncate(r->X2()), PdfNumber::Truncate(r->Y1()), &xb, &yb);
    const std::int32_t x1 = RoundToPixel(xa), y1 = RoundToPixel(ya);
    const std::int32_t x2 = RoundToPixel(xb), y2 = RoundToPixel(yb);
    // The matrix may turn or flip the page, so the smaller value is picked after the mapping:
    // (120, 40) and (80, 90) give (80, 40).
    return Point(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2);
  };

  for (std::int32_t i = 0; i < annots->Count(); ++i) {
    PdfAnnot* annot = PdfObject::ResolveAsAnnot(annots->Item(i));
    if (annot == nullptr || annot->AnnotType() != kPdfAnnotText) continue;
    PdfRect* rect = PdfObject::ResolveAsRect(annot->Get(&kNameRect));
    if (rect == nullptr) continue;
    PdfAnnot* popup = PdfObject::ResolveAsAnnot(annot->Get(&kNamePopup));

    GAnnotationInfo* icon = new GAnnotationInfo;
    GAnnotationInfo* note = new GAnnotationInfo;
    if (icon == nullptr || note == nullptr) {
      delete icon;
      delete note;
      continue;
    }
    const Point at = corner(rect);
    icon->kind = GAnnotationInfo::kKindIcon;
    icon->rectangle = Rect{at.x, at.y, 0, 0};
    icon->visibility = GAnnotationInfo::kShown;
    icon->iconState = popup != nullptr ? 2 : 1;

    PdfRect* noteRect =
        popup != nullptr ? PdfObject::ResolveAsRect(popup->Get(&kNameRect)) : nullptr;
    // A note without a popup, or whose popup has no rectangle, is placed at the annotation's own.
    if (noteRect == nullptr) noteRect = rect;
    const Point noteAt = corner(noteRect);
    note->kind = GAnnotationInfo::kKindNote;
    // The position is in bitmap pixels, but the size stays in page units and is not scaled by
    // pageMatrix_.
    note->rectangle = Rect{noteAt.x, noteAt.y, PointsSpan(noteRect->X1() - noteRect->X2()),
                           PointsSpan(noteRect->Y2() - noteRect->Y1())};
    TextStringOf(annot->Get(&kNameT), note->title);
    TextStringOf(annot->Get(&kNameContents), note->contents);
    // With a popup only its own /C counts; if that is unusable the default grey is used, not the
    // annotation's colour.
    note->color = NoteColor(popup != nullptr ? popup : annot);
    note->visibility = popup == nullptr || popup->IsOpen() != 0 ? GAnnotationInfo::kShown
                                                                : GAnnotationInfo::kHidden;
    icon->partner = note;
    note->partner = icon;
    if (!out.Append(icon)) {
      delete icon;
      delete note;
      continue;
    }
    if (!out.Append(note)) {
      // The icon alone would point at a record that is not there.
      out.Seek(out.Count() - 1);
      // Takes out the entry just appended, before the record it points to is deleted.
      out.RemoveAtCursor();
      delete icon;
      delete note;
    }
  }
  return 1;
}
