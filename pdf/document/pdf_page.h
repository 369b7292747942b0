// PdfPage: the typed dictionary of one page (/Type /Page). It finds the
// attributes a page may inherit from its ancestors in the page tree
// (/Resources, /MediaBox, /CropBox, /Rotate), keeps its resources in a
// PdfResources holder, records whether its /ProcSet declares text, answers
// its size in points and owns the text the search collects while the page is
// drawn.
//
// PdfResources holds the /Resources dictionary of a page, a form or a Type 3
// font together with the tokenizer, parser and content runner the page
// renderer makes on the first run over the content and reuses afterwards.
#pragma once

#include <cstdint>

#include "pdf/syntax/pdf_dict.h"

class ContentRunner;
class PdfParser;
class PdfRect;
class PdfTokenizer;
class TextPage;

class PdfResources {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Takes a reference on the dictionary (which may be null).
  explicit PdfResources(PdfDict* resources);
  PdfResources(const PdfResources&) = delete;
  PdfResources& operator=(const PdfResources&) = delete;
  // Frees the runner's memory (it owns nothing, so it has no destructor to
  // run), deletes the parser and the tokenizer, drops the dictionary.
  ~PdfResources();

  PdfDict* Dict() const { return dict_; }

  // The parsing objects of the content, made by the page renderer. The
  // holder owns them from then on: the tokenizer and parser are deleted, the
  // runner's memory (from DefaultAlloc) is freed.
  PdfTokenizer* tokenizer;
  PdfParser* parser;
  ContentRunner* runner;

 private:
  PdfDict* dict_;
};

// How the pages delete their text page: the page-content layer, which makes
// text pages, registers its deleter at start-up. Without one a text page
// cannot be made, so there is none to delete.
using PdfTextPageDeleter = void (*)(TextPage* page);
void RegisterPdfTextPageDeleter(PdfTextPageDeleter deleter);

class PdfPage : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfPage, heap_)

  // A copy of the page dictionary; the resources holder takes the inherited
  // /Resources when it is a dictionary.
  explicit PdfPage(const PdfDict& source);
  // Deletes the text page, the resources holder, then the dictionary.
  ~PdfPage() override;

  std::int16_t Kind() const override;

  // The page's own entry for the key (a null value counts as present); when
  // it has none and inherit is set, the entry of the nearest ancestor in the
  // page tree that has the key. Borrowed and unresolved; null when absent.
  PdfObject* GetInherited(const PdfObject* key, bool inherit) const;
  // Walks up from a page-tree node: the node's entry for the key, else its
  // parent's, and so on. Null when no ancestor has the key; the walk ends at
  // a node whose /Parent is missing or is not a page-tree node, and never
  // goes round a /Parent chain that comes back.
  static PdfObject* GetParentAttribute(PdfObject* node, const PdfObject* key);

  // The inherited /MediaBox and /CropBox when they are rectangles, else null
  // (borrowed).
  PdfRect* MediaBox() const;
  PdfRect* CropBox() const;
  // The box the page shows: the crop box, else the media box, else null.
  PdfRect* VisibleBox() const;
  // The box the page is shown in, as its four numbers in the order the
  // array gives them: the crop box when it is a usable rectangle (four
  // finite numbers enclosing some area), else the media box when it is one;
  // a page with neither is US Letter (0 0 612 792), as other readers show
  // it, and says so once through the warning channel. True when the box is
  // the page's own.
  bool UsableBox(double* x1, double* y1, double* x2, double* y2) const;
  // The inherited /Rotate as a number reduced into 0 to 359; 0 when missing.
  std::int32_t Rotation() const;
  // The size in points of the usable box (UsableBox), each side rounded
  // half up, width and height swapped unless the rotation is 0 or 180.
  void GetSize(std::int32_t* width, std::int32_t* height) const;

  PdfResources& Resources() { return resources_; }
  // -1 unless the page's own /Resources has a /ProcSet array without /Text.
  std::int16_t HasText() const { return hasText_; }
  TextPage* GetTextPage() const { return textPage_; }
  // The page renderer stores the page's text page here; the page deletes it.
  void SetTextPage(TextPage* page);

 private:
  static HeapHandle heap_;
  PdfResources resources_;
  TextPage* textPage_;
  std::int16_t hasText_;
  mutable bool boxWarned_ = false;  // the Letter box was reported
};
