#include "pdf/syntax/pdf_visited.h"

#include "pdf/syntax/pdf_object.h"

PdfVisited::PdfVisited() : numbers_(0, 16, 64, 0.75), steps_(0), rechained_(0) {}

bool PdfVisited::Enter(std::int32_t number) {
  if (steps_ >= kMaxSteps) return false;
  ++steps_;
  if (number < 0) return true;
  if (numbers_.Contains(number)) return false;
  // The map's own growth adds a fixed number of buckets each time, which
  // re-chains every number again and again over a long walk; doubling ahead
  // of it keeps a walk over n objects linear.
  if (numbers_.Count() >= numbers_.BucketCount() / 2) {
    rechained_ += numbers_.Count();
    numbers_.Grow(numbers_.BucketCount());
  }
  return numbers_.Put(number, 1) != 0;
}

bool PdfVisited::EnterObject(const PdfObject* object) {
  if (object == nullptr) return Enter(-1);
  // A reference answers its own number; an object read from the file has the
  // number it was loaded as (direct objects inside it carry it too, so only
  // the objects a walk reached through references should be entered so).
  return Enter(object->Kind() == kPdfKindReference ? object->ObjectNumber() : -1);
}
