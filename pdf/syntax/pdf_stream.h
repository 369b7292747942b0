// PdfStream: a stream object, a dictionary followed by data in the file. It is
// a dictionary (the entries of the parsed one) and at the same time the input
// stream from which its data are read: Open positions the file on the data and
// builds the reading chain, Close puts the file back where it was.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "pdf/syntax/pdf_dict.h"

class SubStream;
class PdfFilterChain;
class PdfProgramBudget;

class PdfStream : public PdfDict, public InputStream {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfStream, heap_)

  // A copy of the dictionary. The file stream must stand on the first data
  // byte (after "stream" and its end of line): that position is the data
  // offset. /Length is resolved (an indirect length is loaded): its integer
  // value, or -1 when it is missing or not a number. Without a usable file
  // stream the object has no data.
  PdfStream(const PdfDict& dict, SeekableInputStream* fileStream, std::int16_t exactRead,
            const std::uint8_t* fileKey);
  // Closes the stream when it is open.
  ~PdfStream() override;

  // The stream object the object is or resolves to (plain streams, image
  // XObjects and forms: every typed stream class derives from PdfStream), or
  // null.
  static PdfStream* FromObject(PdfObject* object);

  std::int16_t Kind() const override;
  // The dictionary's text followed by "stream".
  String* ToText() const override;
  // The dictionary's syntax only: the data are never written.
  String* ToSyntax(const std::uint8_t* fileKey) const override;

  // Starts reading the data from their first byte: -1 done, 0 failed (after a
  // failure every later Open fails at once). Saves the file stream's
  // position, stacks the length-limited view of the data, the RC4 stream of
  // an enciphered object and one decoder per filter, and takes a reference
  // to the object, so that an open stream is never deleted. On an open
  // stream it closes first and so decodes again from the start.
  std::int16_t Open();
  std::int16_t Rewind() override { return Open(); }
  // Deletes the chain, puts the file stream back where Open found it and
  // gives back Open's reference (the object goes when that was the last).
  void Close() override;
  // Decoded bytes: -1 (GetChar) or 0 (Read) when not open or at the end. A
  // Flate decoder may make Read answer -1 once for corrupt data.
  int GetChar() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  std::uint32_t Size() override;
  std::uint32_t Tell() override;
  int AtEnd() override;

  std::int32_t Length() const { return length_; }
  std::uint32_t DataOffset() const { return dataOffset_; }
  bool HasData() const { return hasData_ != 0; }
  bool IsOpen() const { return open_ != 0; }
  bool IsEncrypted() const { return encrypted_ != 0; }
  bool ExactRead() const { return exactRead_ != 0; }
  SeekableInputStream* FileStream() const { return fileStream_; }
  const std::uint8_t* ObjectKey() const { return objectKey_; }
  PdfFilterChain* FilterChain() const { return filterChain_; }
  // An object a layer above made from the stream's data (the PDF function a
  // stream with /FunctionType describes), kept with the stream so that it is
  // made once and the stream stays a stream for everyone else. Derived
  // answers it borrowed (null also when making it failed); HasDerived tells
  // whether it was made or tried.
  PdfObject* Derived() const { return derived_; }
  bool HasDerived() const { return derivedMade_; }
  // Keeps the object (adding a reference); null notes a failed attempt.
  void SetDerived(PdfObject* object);
  // Gives the derived object up (it is made again when asked for), then
  // passes the request on to the dictionary.
  int FreeMemory(int level) override;

  // The budget of the document the stream was read from (borrowed), or null
  // for a stream made outside a document.
  PdfProgramBudget* ProgramBudget() const { return programBudget_; }
  // Shares the budget (a reference is added; null: none).
  void SetProgramBudget(PdfProgramBudget* budget);

  // True when the data read since the last Open ended on a decoding error
  // (a decoder of the chain failed): what was read is the part before it.
  // Stays set after Close, until the next Open.
  bool Failed() const;

 protected:
  InputStream* current_;  // while open: the top of the reading chain
  SeekableInputStream* fileStream_;
  std::int16_t exactRead_;
  SubStream* subStream_;
  PdfFilterChain* filterChain_;
  std::int32_t length_;
  std::uint32_t dataOffset_;
  std::uint32_t savedPosition_;
  std::int16_t hasData_;
  std::int16_t open_;
  std::uint8_t objectKey_[16];
  std::int16_t encrypted_;
  bool decodeFailed_ = false;  // a decoder of the last chain failed
  bool derivedMade_ = false;
  PdfObject* derived_ = nullptr;
  PdfProgramBudget* programBudget_ = nullptr;

 private:
  static HeapHandle heap_;
};
