/*
 * Holds codes and glyph names in two parallel vectors, where index i of both makes one entry.
 * ReadArray turns a PDF array into entries and Assign copies another list, both through Append,
 * which checks the limits and copies the name. The list owns those copies until Clear.
 */
#include "fonts/encoding/differences_list.h"

#include "fonts/pdf/pdf_values.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_object.h"

namespace {

String* CopyOf(const String* name) { return name != nullptr ? new String(*name) : nullptr; }

}  // namespace

int DifferencesList::Append(std::int32_t code, const String* name) {
  if (codes_.Count() >= kMaxEntries) return 0;
  if (code < 0 || code >= kCodeCount) return 0;
  String* copy = CopyOf(name);
  if (name != nullptr && copy == nullptr) return 0;
  if (codes_.Push(code) == 0) {
    delete copy;
    return 0;
  }
  if (names_.Push(copy) == 0) {
    // The code just pushed is taken back so that both vectors keep the same length.
    codes_.Resize(codes_.Count() - 1);
    delete copy;
    return 0;
  }
  return -1;
}

void DifferencesList::Assign(const DifferencesList& other) {
  // Without this test Clear would delete the names about to be copied.
  if (&other == this) return;
  Clear();
  for (std::int32_t i = 0; i < other.Count(); ++i) Append(other.codes_[i], other.names_[i]);
}

void DifferencesList::Clear() {
  for (std::int32_t i = 0; i < names_.Count(); ++i) delete names_[i];
  names_.Resize(0);
  codes_.Resize(0);
}

bool DifferencesList::Equal(const DifferencesList* a, const DifferencesList* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->Count() != b->Count()) return false;
  for (std::int32_t i = 0; i < a->Count(); ++i) {
    if (a->codes_[i] != b->codes_[i]) return false;
    const String* x = a->names_[i];
    const String* y = b->names_[i];
    if (x == nullptr || y == nullptr) {
      // Two null names are equal; a null name and a present one are not.
      if (x != y) return false;
    } else if (StringEquals(*x, *y) == 0) {
      return false;
    }
  }
  return true;
}

void DifferencesList::ReadArray(PdfArray* differences) {
  if (differences == nullptr) return;
  std::int64_t code = 0;
  bool dropped = false;
  for (std::int32_t i = 0; i < differences->Count(); ++i) {
    PdfObject* item = differences->Item(i);
    if (PdfNumber* number = PdfObject::ResolveAsNumber(item)) {
      code = pdffont::IntegerOf(*number);
      continue;
    }
    if (PdfName* name = PdfObject::ResolveAsName(item)) {
      // [39 /a /b 65 /c] gives codes 39, 40 and 65. The code steps on past dropped names too, so
      // [-1 /a /b] drops /a and keeps /b at 0.
      if (code < 0 || code >= kCodeCount) {
        dropped = true;
      } else {
        Append(static_cast<std::int32_t>(code), &name->Str());
      }
    }
    ++code;
  }
  if (dropped) {
    warnings::Report(WarningCode::kFontDictDamaged, "/Differences code outside 0..255 dropped");
  }
}
