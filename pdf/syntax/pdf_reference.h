// PdfReference stands for an indirect reference "n g R" inside another object.
// It remembers the object number and generation it points to and the file that
// holds the object, loads the object on first use (through the file's cache)
// and holds it from then on.
#pragma once

#include <cstdint>

#include "pdf/syntax/pdf_object.h"

class PdfFile;

class PdfReference : public PdfObject {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfReference, heap_)

  // Number -1 makes a reference without a number, to which Bind gives one.
  PdfReference(PdfFile* file, std::int32_t number, std::int32_t generation);
  // Drops the target and counts the file's cache entry down.
  ~PdfReference() override;

  // Frees what the target can free; then drops the target when this reference
  // holds its only reference (true). The next Resolve loads it again.
  int FreeMemory(int level) override;
  // The target, loaded on first use (a null object when it cannot be loaded);
  // null for a reference that is not valid or has no number.
  PdfObject* Resolve() override;
  std::int16_t Type() const override;
  std::int16_t Kind() const override;
  // Another reference to the same object number (generations are not compared).
  bool Equals(const PdfObject* other) const override;
  std::uint32_t Hash() const override;
  // "REF " and the object number.
  String* ToText() const override;
  // "12 0 R".
  String* ToSyntax(const std::uint8_t* fileKey) const override;
  // The target's id when there is a target, else the reference's own.
  PdfObjectId GetId() const override;
  // Only without the recursive flag: stamping a containing object leaves the
  // numbers that references point to alone.
  void SetId(std::int32_t number, std::int32_t generation, bool recursive) override;

  // Attaches an object and takes over the caller's reference to it. A
  // reference without a number gives the object a new number from the file; a
  // numbered reference stamps the object with its id. False (nothing changed)
  // for no object, a numbered object bound to a numbered reference, or when no
  // number can be had.
  bool Bind(PdfObject* object);

  PdfObject* Target() const { return target_; }
  PdfFile* File() const { return file_; }

  // Releases an object that a reference held. Objects loaded through
  // references can form chains of any length (an outline's /Next items); a
  // release that happens while another is under way is queued and done by
  // the outermost one, so that deleting a chain never recurses through it.
  static void ReleaseTarget(PdfObject* target);
  // Queues every release until the matching EndDeferredRelease.
  static void BeginDeferredRelease();
  static void EndDeferredRelease();

 private:
  friend class PdfFile;

  // Drops the target; the file's cache entry counts down when it counted it.
  void DropTarget();

  static HeapHandle heap_;
  PdfObject* target_;
  PdfFile* file_;
  // The file's list of its live references.
  PdfReference* nextOfFile_;
  PdfReference* prevOfFile_;
  // True while the target is one the file's cache counted for this reference;
  // only then is the cache entry counted down when the target goes.
  bool cached_;
};
