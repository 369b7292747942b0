#include "pdf/document/pdf_page.h"

#include <cmath>

#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/syntax/pdf_typed.h"
#include "pdf/syntax/pdf_visited.h"

HeapHandle PdfPage::heap_(kHeapPool, sizeof(PdfPage));

namespace {

// Constant-initialised, so that a registration from a static initialiser of
// another library finds it ready.
constinit PdfTextPageDeleter gTextPageDeleter = nullptr;

// US Letter, in points: the box of a page that has no usable one.
constexpr double kLetterWidth = 612.0;
constexpr double kLetterHeight = 792.0;

// A rectangle of four finite numbers that encloses some area.
bool IsUsable(const PdfRect* r) {
  if (r == nullptr) return false;
  const double x1 = r->X1(), y1 = r->Y1(), x2 = r->X2(), y2 = r->Y2();
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) &&
         std::fabs(x1 - x2) > 0 && std::fabs(y1 - y2) > 0 && std::isfinite(x2 - x1) &&
         std::isfinite(y2 - y1);
}

// A half-up rounding of a non-negative length.
std::int32_t RoundLength(double length) {
  if (length < 0) length = -length;
  return PdfNumber::Truncate(length + 0.5);
}

}  // namespace

void RegisterPdfTextPageDeleter(PdfTextPageDeleter deleter) { gTextPageDeleter = deleter; }

// ---- PdfResources ----

PdfResources::PdfResources(PdfDict* resources)
    : tokenizer(nullptr), parser(nullptr), runner(nullptr), dict_(resources) {
  if (dict_ != nullptr) dict_->AddRef();
}

PdfResources::~PdfResources() {
  DefaultFree(runner);
  runner = nullptr;
  delete parser;
  parser = nullptr;
  delete tokenizer;
  tokenizer = nullptr;
  if (dict_ != nullptr) dict_->Release();
  dict_ = nullptr;
}

// ---- PdfPage ----

PdfPage::PdfPage(const PdfDict& source)
    : PdfDict(source),
      resources_(ResolveAsDict(GetInherited(&kNameResources, true))),
      textPage_(nullptr),
      hasText_(-1) {
  // Only the page's own /Resources says whether it has text: one inherited
  // from an ancestor does not count.
  if (PdfDict* own = ResolveAsDict(Get(&kNameResources))) {
    PdfArray* procSet = ResolveAsArray(own->Get(&kNameProcSet));
    if (procSet != nullptr && !procSet->Contains(&kNameText)) hasText_ = 0;
  }
}

PdfPage::~PdfPage() {
  if (textPage_ != nullptr && gTextPageDeleter != nullptr) gTextPageDeleter(textPage_);
  textPage_ = nullptr;
}

std::int16_t PdfPage::Kind() const { return kPdfKindPage; }

void PdfPage::SetTextPage(TextPage* page) {
  if (textPage_ != nullptr && textPage_ != page && gTextPageDeleter != nullptr) {
    gTextPageDeleter(textPage_);
  }
  textPage_ = page;
}

PdfObject* PdfPage::GetInherited(const PdfObject* key, bool inherit) const {
  if (PdfObject* own = Get(key)) return own;
  if (!inherit) return nullptr;
  return GetParentAttribute(Get(&kNameParent), key);
}

PdfObject* PdfPage::GetParentAttribute(PdfObject* node, const PdfObject* key) {
  // Each ancestor is entered once: a /Parent chain that comes back ends the
  // walk, and so does one deeper than any real page tree.
  PdfVisited visited;
  for (int depth = 0; node != nullptr && depth < PdfVisited::kMaxDepth; ++depth) {
    if (!visited.EnterObject(node)) return nullptr;
    // Intermediate nodes written without /Type /Pages are nodes all the same
    // (FindPage walks them too).
    if (!PdfPageTreeNode::IsNode(node)) return nullptr;
    PdfDict* dict = ResolveAsDict(node);
    if (PdfObject* value = dict->Get(key)) return value;
    node = dict->Get(&kNameParent);
  }
  return nullptr;
}

PdfRect* PdfPage::MediaBox() const { return ResolveAsRect(GetInherited(&kNameMediaBox, true)); }

PdfRect* PdfPage::CropBox() const { return ResolveAsRect(GetInherited(&kNameCropBox, true)); }

PdfRect* PdfPage::VisibleBox() const {
  PdfRect* box = CropBox();
  return box != nullptr ? box : MediaBox();
}

std::int32_t PdfPage::Rotation() const {
  PdfNumber* rotate = ResolveAsNumber(GetInherited(&kNameRotate, true));
  if (rotate == nullptr) return 0;
  std::int32_t r = rotate->IntValue() % 360;
  return r < 0 ? r + 360 : r;
}

bool PdfPage::UsableBox(double* x1, double* y1, double* x2, double* y2) const {
  PdfRect* box = CropBox();
  if (!IsUsable(box)) box = MediaBox();
  if (IsUsable(box)) {
    *x1 = box->X1();
    *y1 = box->Y1();
    *x2 = box->X2();
    *y2 = box->Y2();
    return true;
  }
  if (!boxWarned_) {
    boxWarned_ = true;
    warnings::Reportf(WarningCode::kPageBoxDefaulted,
                      "page (object %d) has no usable /MediaBox or /CropBox; shown as US Letter",
                      ObjectNumber());
  }
  *x1 = 0;
  *y1 = 0;
  *x2 = kLetterWidth;
  *y2 = kLetterHeight;
  return false;
}

void PdfPage::GetSize(std::int32_t* width, std::int32_t* height) const {
  double x1, y1, x2, y2;
  UsableBox(&x1, &y1, &x2, &y2);
  std::int32_t dx = RoundLength(x1 - x2);
  std::int32_t dy = RoundLength(y1 - y2);
  std::int32_t rotation = Rotation();
  bool upright = rotation == 0 || rotation == 180;
  if (width != nullptr) *width = upright ? dx : dy;
  if (height != nullptr) *height = upright ? dy : dx;
}
