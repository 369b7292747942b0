/*
 * Resolves indirect references on demand and lets their targets go without deep recursion. Resolve
 * keeps the target it finds in the file's cache or loads, and DropTarget undoes this, counting the
 * cache entry down first when cached_ says it was counted. Releases then pass through
 * ReleaseTarget, which shares one queue and its counters among all references.
 * BeginDeferredRelease and EndDeferredRelease must be paired, since the queue drains only when
 * gReleasing is back at zero.
 */
#include "pdf/syntax/pdf_reference.h"

#include "pdf/syntax/pdf_file.h"

HeapHandle PdfReference::heap_(kHeapPool, sizeof(PdfReference));

namespace {

// Releases waiting for the outermost one (see ReleaseTarget).
PdfObject** gPending = nullptr;
int gPendingCount = 0;
int gPendingCapacity = 0;
int gReleasing = 0;
// Inside Begin/EndDeferredRelease a release that cannot be queued is left
// undone (a leak) rather than done at once, which could delete references
// that the caller is walking.
int gStrict = 0;

// The queue grows from 64 entries to 128, 256 and so on. When growing fails, the old block and its
// entries stay in use and only this target is not queued.
bool Defer(PdfObject* target) {
  if (gPendingCount == gPendingCapacity) {
    int capacity = gPendingCapacity < 64 ? 64 : gPendingCapacity * 2;
    void* grown = DefaultRealloc(gPending, sizeof(PdfObject*) * static_cast<std::size_t>(capacity));
    if (grown == nullptr) return false;
    gPending = static_cast<PdfObject**>(grown);
    gPendingCapacity = capacity;
  }
  gPending[gPendingCount++] = target;
  return true;
}

// The count goes down before Release runs, because that release may delete more references and
// append their targets here; the loop picks those up too.
void DrainPending() {
  while (gPendingCount > 0) gPending[--gPendingCount]->Release();
}

}  // namespace

// With a chain A, B, C, releasing A may delete its reference to B. That destructor comes back here
// while gReleasing is 1, so B is queued and released by the loop of the first call; C follows the
// same way, at the same stack depth.
void PdfReference::ReleaseTarget(PdfObject* target) {
  if (target == nullptr) return;
  // Without memory for the queue the release happens at once.
  if (gReleasing > 0 && (Defer(target) || gStrict > 0)) return;
  ++gReleasing;
  target->Release();
  DrainPending();
  --gReleasing;
}

void PdfReference::BeginDeferredRelease() {
  ++gReleasing;
  ++gStrict;
}

void PdfReference::EndDeferredRelease() {
  --gStrict;
  if (--gReleasing == 0) {
    // Raised again while draining, so that releases set off by the drain join the queue instead of
    // starting nested drains.
    ++gReleasing;
    DrainPending();
    --gReleasing;
  }
}

PdfReference::PdfReference(PdfFile* file, std::int32_t number, std::int32_t generation)
    : target_(nullptr), file_(file), nextOfFile_(nullptr), prevOfFile_(nullptr), cached_(false) {
  number_ = number;
  generation_ = generation;
  valid_ = -1;
  if (file_ != nullptr) file_->LinkReference(this);
}

PdfReference::~PdfReference() {
  DropTarget();
  if (file_ != nullptr) file_->UnlinkReference(this);
}

void PdfReference::DropTarget() {
  if (target_ == nullptr) return;
  PdfObject* target = target_;
  // Cleared before the release, so that code reached from it no longer finds the old target here.
  target_ = nullptr;
  if (cached_ && file_ != nullptr) file_->ReleaseCached(number_);
  cached_ = false;
  ReleaseTarget(target);
}

int PdfReference::FreeMemory(int level) {
  if (target_ == nullptr) return 0;
  int freed = target_->FreeMemory(level);
  if (target_->RefCount() != 1) return freed;
  DropTarget();
  return 1;
}

PdfObject* PdfReference::Resolve() {
  if (valid_ == 0) return nullptr;
  if (target_ != nullptr) return target_;
  if (number_ < 0 || file_ == nullptr) return nullptr;
  if (PdfObject* cached = file_->GetCached(number_)) {
    cached->AddRef();
    target_ = cached;
    cached_ = true;
    return target_;
  }
  // The loaded object's reference is kept as it comes, without the AddRef that a cached one needs.
  PdfObject* loaded = file_->LoadObject(number_);
  if (loaded == nullptr) return nullptr;
  target_ = loaded;
  // A load that came back to an object still being loaded failed; its null
  // is not cached (the object itself is, when its own load ends).
  cached_ = file_->IsValid() && file_->Table() != nullptr && !file_->IsLoading(number_) &&
            file_->Table()->SetCached(number_, loaded);
  return target_;
}

std::int16_t PdfReference::Type() const { return kPdfTypeBase; }

std::int16_t PdfReference::Kind() const { return kPdfKindReference; }

bool PdfReference::Equals(const PdfObject* other) const {
  return PdfObject::Equals(other) && other->Kind() == kPdfKindReference &&
         other->ObjectNumber() == number_;
}

std::uint32_t PdfReference::Hash() const {
  return PdfObject::Hash() | static_cast<std::uint32_t>(number_);
}

String* PdfReference::ToText() const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  String number;
  number.SetInt(number_);
  s->AppendWStr(u"REF ");
  s->Append(number);
  return s;
}

String* PdfReference::ToSyntax(const std::uint8_t*) const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  String number;
  number.SetInt(number_);
  s->Append(number);
  s->AppendChar(u' ');
  number.SetInt(generation_);
  s->Append(number);
  s->AppendWStr(u" R");
  return s;
}

PdfObjectId PdfReference::GetId() const {
  if (target_ != nullptr) return target_->GetId();
  return PdfObject::GetId();
}

void PdfReference::SetId(std::int32_t number, std::int32_t generation, bool recursive) {
  if (!recursive) PdfObject::SetId(number, generation, false);
}

bool PdfReference::Bind(PdfObject* object) {
  if (object == nullptr) return false;
  if (number_ < 0) {
    if (file_ == nullptr || !file_->IsValid() || file_->Table() == nullptr) return false;
    if (!file_->Table()->SetCached(-1, object)) return false;
    DropTarget();
    target_ = object;
    PdfObject::SetId(object->ObjectNumber(), object->Generation(), false);
    return true;
  }
  if (object->ObjectNumber() != -1) return false;
  // Read before DropTarget, because GetId answers the present target's id while there is one.
  PdfObjectId id = GetId();
  object->SetId(id.number, id.generation, true);
  DropTarget();
  target_ = object;
  return true;
}
