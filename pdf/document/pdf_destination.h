// PdfDestination: where a link, an outline item or a GoTo action leads: a
// page and how to show it. It is a copy of the destination array ([page /XYZ
// left top zoom], [page /Fit], ...) with the values read out; a named
// destination is looked up in the catalog's /Dests dictionary and in the
// /Dests name tree of the /Names dictionary (PdfNameTree).
#pragma once

#include <cstdint>

#include "foundation/string.h"
#include "pdf/syntax/pdf_array.h"

class PdfDict;
class PdfDocument;

// Destination kinds, as PdfDestination::DestKind answers them.
enum : std::int32_t {
  kPdfDestXyz = 0,
  kPdfDestFit = 1,
  kPdfDestFitH = 2,
  kPdfDestFitV = 3,
  kPdfDestFitR = 4,
  kPdfDestFitB = 5,
  kPdfDestFitBH = 6,
  kPdfDestFitBV = 7,
};

// A value the destination does not give.
constexpr double kPdfDestUnspecified = -8888888.0;

class PdfDestination : public PdfArray {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfDestination, heap_)

  // The destination an object leads to, with one reference for the caller,
  // or null: an explicit array, a name or string looked up in the
  // document's /Dests and /Names, a dictionary's /D reached through such a
  // lookup, or a page. Lookups that come back to where they started end.
  // A destination whose values failed their checks comes back not valid.
  static PdfDestination* FromObject(PdfDocument* document, PdfObject* object);

  // The copy; valid only with at least 2 items of which item 0 is an
  // indirect reference (the page).
  explicit PdfDestination(const PdfArray& source);
  // A destination for a bare page: an empty array, kind XYZ, nothing
  // specified. Holds a reference on the page.
  static PdfDestination* InitDefault(PdfObject* page);
  ~PdfDestination() override;

  std::int16_t Kind() const override;
  // "{Destination", a blank, the page entry's text and " }".
  String* ToText() const override;
  virtual std::int32_t DestKind() const;

  // The page entry: item 0 (an indirect reference), or the page object of a
  // destination made for a bare page. Borrowed.
  PdfObject* Page() const { return page_; }
  double Zoom() const { return zoom_; }
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Right() const { return right_; }
  double Bottom() const { return bottom_; }

 private:
  // The kinds' readers of the array's values.
  void InitXyz();
  void InitFitH();  // FitH and FitBH: top
  void InitFitV();  // FitV and FitBV: left
  void InitFitR();

  static HeapHandle heap_;
  PdfObject* page_;
  bool ownsPage_;
  std::int32_t kind_;
  double zoom_;
  double left_;
  double top_;
  double right_;
  double bottom_;
};

// Lookup in a name tree (the /Dests entry of the catalog's /Names).
class PdfNameTree {
 public:
  // The value stored under the key below the node (borrowed, unresolved), or
  // null. Intermediate nodes whose /Limits exclude the key are not entered,
  // and the scan of a leaf's sorted /Names stops at the first name after the
  // key. Trees that lead back into themselves are not followed round.
  static PdfObject* Lookup(PdfDict* node, const String& key);
  // Unit by unit as unsigned 16-bit values, a prefix first: < 0, 0, > 0.
  static int Compare(const String& a, const String& b);
};
