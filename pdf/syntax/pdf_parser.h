// PdfParser turns the tokens of a PdfTokenizer into PdfObjects. Parsed objects
// wait in a first-in, first-out list from which callers take them; the list
// lets the document parser look ahead and fold "n g R" into a reference or a
// dictionary followed by "stream" into a stream object. Arrays and
// dictionaries are parsed on a list of their own (the enclosing lists are
// saved), and reach nested objects only through Next, so a parser that
// replaces Next applies its folding at every depth.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/list.h"
#include "foundation/stack.h"
#include "pdf/syntax/pdf_object.h"

class PdfTokenizer;

using PdfObjectList = List<PdfObject*>;

class PdfParser {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Arrays and dictionaries nest at most this deep; a deeper "[" or "<<" gives
  // no object, which ends the array or dictionary being read.
  static constexpr int kMaxDepth = 256;

  // The tokenizer is borrowed. Ids -1/-1, an empty list, no saved lists.
  explicit PdfParser(PdfTokenizer* tokenizer);
  PdfParser(const PdfParser&) = delete;
  PdfParser& operator=(const PdfParser&) = delete;
  // Destroy: pops every saved list, releases every object still listed.
  virtual ~PdfParser();

  // Reads one object from the tokens: one reference for the caller, or null
  // for a token that gives no object (end, "]", ">>", "{", "}", "~").
  virtual PdfObject* ParseObject();
  // A string object with a copy of the token text.
  virtual PdfObject* ParseString();
  // Objects up to the first entry that gives no object.
  virtual PdfObject* ParseArray();
  // Key and value pairs up to the first entry that gives no key.
  virtual PdfObject* ParseDict();
  // Appends what ParseObject answers (null included) to the list.
  virtual void Next();

  // Removes the first n entries, releasing their objects (all of them when n
  // is larger than the list); the cursor ends on the first remaining entry.
  void DropObjects(int n);
  // Starts a fresh list, saving the current one (a nested load or level).
  // False when memory is short (nothing changes).
  bool PushList();
  // Drops the current list and makes the saved one current again.
  void PopList();

  // The list of parsed objects and its entries (borrowed; null for an entry
  // that stands for a token that gave no object).
  PdfObjectList* Objects() const { return list_; }
  int ObjectCount() const { return list_->Count(); }
  PdfObject* ObjectAt(int i) const;
  // The first entry, calling Next first when the list is empty.
  PdfObject* FirstObject();

  PdfTokenizer* Tokenizer() const { return tokenizer_; }
  // Later tokens come from another tokenizer (borrowed).
  void SetTokenizer(PdfTokenizer* tokenizer) { tokenizer_ = tokenizer; }

  // The id stamped on every object built; set by the file reader per load.
  std::int32_t currentNumber_;
  std::int32_t currentGeneration_;

 protected:
  // Appends an entry and takes over the caller's reference. An entry that
  // cannot be listed is released; false then.
  bool AppendObject(PdfObject* object);
  // Stamps a new object with the current id and drops it when its
  // construction failed; answers what is left.
  PdfObject* Stamp(PdfObject* object);

  PdfTokenizer* tokenizer_;
  int depth_;

 private:
  PdfObjectList base_;  // the outermost list, so that making a parser cannot fail
  PdfObjectList* list_;
  Stack<PdfObjectList*> saved_;
};
