// PdfDocumentParser is the parser with which a PdfFile reads its objects. It
// folds what the plain parser leaves apart, at every depth: two integers
// followed by the keyword R become a reference, a dictionary followed by
// "stream" becomes a stream object, every other dictionary goes through the
// typed-object factory, and every array of exactly four numbers becomes a
// rectangle. The objects it looked ahead at are folded in turn, so that
// [<< /A 1 >> 5 0 R] holds a dictionary and a reference, and [1 2 3.5 0 R]
// holds no reference (3.5 is no object number). Its strings carry the id of
// the object being loaded.
#pragma once

#include <cstdint>

#include "pdf/syntax/pdf_parser.h"

class PdfArray;
class PdfDict;
class PdfDocument;
class PdfFile;
class PdfTokenizer;
class SeekableInputStream;

class PdfDocumentParser : public PdfParser {
 public:
  // With a file: a tokenizer of its own over the file's stream. A parser
  // without a file folds the same way; its references resolve to nothing and
  // its streams have no data.
  PdfDocumentParser(PdfFile* file, PdfDocument* document);
  // Deletes the tokenizer.
  ~PdfDocumentParser() override;

  PdfObject* ParseString() override;
  void Next() override;

  // The array, or a rectangle made from it when it holds exactly four numbers
  // (direct numbers: a reference to a number does not count). Takes over the
  // caller's reference and answers one.
  PdfObject* MakeRect(PdfObject* array);
  // A stream object (image XObject, form or plain stream: a function stream
  // stays a plain one) for a dictionary followed by "stream", the file
  // stream standing on the first data byte; the dictionary itself when none
  // can be made. A stream read from a file shares the file's program budget.
  PdfObject* MakeStream(PdfObject* dict, SeekableInputStream* stream);
  // A typed object for a dictionary by its /Type and /Subtype (or a PDF
  // function by /FunctionType), or the dictionary itself.
  PdfObject* MakeTyped(PdfObject* dict);

  PdfFile* File() const { return file_; }
  PdfDocument* Document() const { return document_; }
  void SetDocument(PdfDocument* document) { document_ = document; }

 private:
  // The file key when the file has one.
  const std::uint8_t* FileKey() const;
  SeekableInputStream* FileStream() const;
  PdfObject* MakeStreamObject(PdfObject* dict, SeekableInputStream* stream);

  PdfFile* file_;
  PdfDocument* document_;
  PdfTokenizer* ownTokenizer_;
};
