// PdfDocument: the document's catalog as the viewer sees it. Built on an
// opened PdfFile, it finds the catalog through the trailer's /Root, the page
// tree through /Pages, the information dictionary, the outline root, the
// /Dests dictionary and the /Names dictionary, and answers the page count,
// the page for a page number and the number of a page. Under memory pressure
// it drops every loaded object that only the references below the catalog
// still hold.
//
// PdfPageTreeNode is the typed dictionary of an intermediate page-tree node
// (/Type /Pages) and finds pages by number; PdfNameDict wraps the name
// dictionaries the document keeps (/Dests and the entries of /Names).
#pragma once

#include <cstdint>

#include "foundation/memory_consumer.h"
#include "foundation/ref.h"
#include "pdf/syntax/pdf_dict.h"

class PdfFile;
class PdfOutlineNode;
class PdfPage;

struct PdfPageCursor;

class PdfPageTreeNode : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfPageTreeNode, heap_)

  explicit PdfPageTreeNode(const PdfDict& source);

  std::int16_t Kind() const override;

  // The object resolved as a page-tree node: a node itself (no reference
  // added, *created 0), or a new node copied from a dictionary that has both
  // /Kids and /Count (*created -1: the caller releases it); null otherwise.
  static PdfPageTreeNode* FromObject(PdfObject* object, std::int16_t* created);
  // True when the object resolves to a node or to a dictionary FromObject
  // would make one of.
  static bool IsNode(PdfObject* object);

  // The integer /Count, -1 when it is missing or not a number.
  std::int32_t PageCount() const;
  // Page n (from 1) below this node with one reference for the caller, or
  // null. Whole subtrees are skipped by their /Count, so only one path of the
  // tree is loaded. A tree that leads back into itself is not followed round.
  PdfPage* FindPage(std::int32_t n);
  // FindPage going on from the cursor when page n lies after the page it
  // stands on in the same parent; the cursor then stands on page n.
  PdfPage* FindPage(std::int32_t n, PdfPageCursor* cursor);

 private:
  static HeapHandle heap_;
};

// Where the page found last stands among its parent's kids, so that the
// pages after it are found without a new search from the root: reading the
// pages in order then costs one visit per kid, not one search per page.
struct PdfPageCursor {
  Ref<PdfPageTreeNode> parent;  // the node whose /Kids hold the page
  std::int32_t index = -1;      // of the page in those kids
  std::int32_t number = 0;      // of the page
  // How many pages further the counts on the path from the root still lead
  // into the same parent: within it the search from the root would walk the
  // same way.
  std::int64_t slack = 0;
  // Kids and nodes looked at by the searches, for the tests.
  std::int64_t visits = 0;
};

// A copy of a name dictionary: the catalog's /Dests and the dictionary
// entries of /Names.
class PdfNameDict : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfNameDict, heap_)

  explicit PdfNameDict(const PdfDict& source);

  std::int16_t Kind() const override;

 private:
  static HeapHandle heap_;
};

class PdfDocument : public MemoryConsumer {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Registers as a memory consumer and, when the file is valid, loads the
  // catalog (IsValid tells whether that worked) and records the document in
  // the file. The file must outlive the document.
  explicit PdfDocument(PdfFile* file);
  // Frees memory at level -1, drops the outline, the destinations, the names,
  // the page-tree root, the information dictionary and the catalog.
  ~PdfDocument() override;

  // Drops every loaded object below the catalog that only its reference
  // holds (levels 0 and -1 alike); what the document or the viewer holds
  // stays. Non-zero when something was freed.
  int FreeMemory(int level) override;
  // -1 loaded, 0 not.
  virtual std::int16_t IsValid() const;
  virtual bool Load();

  // The trailer's /Root and /Info entries when they are indirect references;
  // null otherwise (borrowed).
  PdfObject* GetRoot() const;
  PdfObject* GetInfo() const;

  // The page-tree root's integer /Count; 0 when not valid or not a number.
  // A count the file cannot hold (more pages than it has objects) is not
  // trusted: the pages the tree leads to are counted instead.
  std::int32_t PageCount() const;
  // Page n (from 1) with one reference for the caller, or null.
  PdfPage* PageAt(std::int32_t n);
  // PageAt, remembering the page found and its number in the last page fields.
  PdfPage* CachedPageAt(std::int32_t n);
  // The page the object is or refers to, with one reference for the caller,
  // or null. Its number from 1 is left in LastPageNumber(); 0 there when the
  // number could not be worked out (the page tree does not lead to the page).
  PdfPage* PageNumberOf(PdfObject* object);
  // PageNumberOf, answering the number (0 when there is none) and keeping no
  // page.
  std::int32_t NumberOfPage(PdfObject* object);

  // Inserts or replaces one entry of a dictionary: the value gains a
  // reference, a replaced value loses one; a new key gains one. False when
  // memory is short or an argument is missing.
  static bool PutEntry(PdfDict* dict, PdfObject* key, PdfObject* value);

  PdfFile* File() const { return file_; }
  PdfDict* Catalog() const { return catalog_; }
  PdfPageTreeNode* PageTreeRoot() const { return pageTreeRoot_; }
  // The trailer's /Info dictionary, or null.
  PdfDict* Information() const { return information_; }
  // The document's copy of the catalog's /Names dictionary, its dictionary
  // entries wrapped as PdfNameDict; null when there is none. The catalog's
  // own /Names is left as it is in the file.
  PdfDict* Names() const { return names_; }
  // The outline handle on the catalog's /Outlines, or null.
  PdfOutlineNode* Outline() const { return outline_; }
  // Copy of the catalog's /Dests dictionary, or null.
  PdfNameDict* Destinations() const { return destinations_; }
  PdfPage* LastPage() const { return lastPage_; }
  std::int32_t LastPageNumber() const { return lastPageNumber_; }
  // Kids and nodes the page searches have looked at so far.
  std::int64_t PageTreeVisits() const { return pageCursor_.visits; }

 private:
  // The root's /Count when the file can hold that many pages; otherwise the
  // pages the tree leads to, each node walked once.
  std::int32_t ReadPageCount();

  PdfFile* file_;
  PdfPageTreeNode* pageTreeRoot_;
  PdfDict* catalog_;
  PdfDict* information_;
  PdfDict* names_;
  PdfPage* lastPage_;
  std::int32_t lastPageNumber_;
  PdfOutlineNode* outline_;
  PdfNameDict* destinations_;
  std::int16_t valid_;
  std::int32_t pageCount_ = 0;
  PdfPageCursor pageCursor_;
};
