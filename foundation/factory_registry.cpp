#include "foundation/factory_registry.h"

#include "foundation/file_stream.h"

constinit FactoryRegistry GlobalFactoryRegistry;

namespace {

constexpr int kBuckets = 64;
constexpr int kStep = 64;
constexpr double kLoad = 0.75;

constexpr std::int32_t kStreamBufferSize = 4096;

}  // namespace

FactoryRegistry::~FactoryRegistry() {
  if (entries_ == nullptr) return;
  HashMapCursor cursor(*entries_);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    delete cursor.Value();
    delete cursor.Key();
  }
  delete entries_;
  entries_ = nullptr;
}

const FactoryEntry* FactoryRegistry::Register(const String& kind, std::int32_t context,
                                              std::int16_t allowed, FactoryFunction factory) {
  if (entries_ == nullptr) {
    entries_ = new EntryMap(nullptr, kBuckets, kStep, kLoad);
    if (entries_ == nullptr) return nullptr;
  }
  if (FactoryEntry* present = entries_->Get(&kind)) return present;
  FactoryEntry* entry = new FactoryEntry{context, allowed, factory};
  String* name = new String(kind);
  // A name copy of the wrong length is treated like a failed allocation. Both objects are deleted
  // here, since the map has taken neither.
  if (entry == nullptr || name == nullptr || name->CharCount() != kind.CharCount() ||
      entries_->Put(name, entry) == 0) {
    delete entry;
    delete name;
    return nullptr;
  }
  return entry;
}

const FactoryEntry* FactoryRegistry::Find(const String& kind) const {
  return entries_ != nullptr ? entries_->Get(&kind) : nullptr;
}

void* FactoryRegistry::Create(const String& request, std::int16_t restricted) const {
  String kind, rest;
  if (SplitKindSpec(request, kind, rest) == 0) return nullptr;
  const FactoryEntry* entry = Find(kind);
  if (entry == nullptr || entry->factory == nullptr) return nullptr;
  if (restricted != 0 && entry->allowed == 0) return nullptr;
  return entry->factory(rest);
}

std::int16_t FactoryRegistry::Unregister(const String& kind) {
  if (entries_ == nullptr) return 0;
  auto* node = entries_->Find(&kind);
  if (node == nullptr) return 0;
  // Remove answers the entry alone, so the name's pointer is taken from the node beforehand; both
  // are deleted after the map has let them go.
  const String* name = node->key;
  FactoryEntry* entry = entries_->Remove(&kind);
  delete entry;
  delete name;
  return -1;
}

void* CreateFileStream(const String& fileName) {
  auto* stream = new FileInputStream(fileName, kStreamBufferSize);
  // Cast to InputStream* before it becomes void*, because a receiver has to cast back to exactly
  // that type. A file that cannot be opened still gives a stream, one that is not ok.
  return static_cast<InputStream*>(stream);
}

void* CreateMappedFileStream(const String& fileName) {
  auto* stream = new MappedFileInputStream(fileName);
  return static_cast<InputStream*>(stream);
}

void RegisterStreamKinds() {
  static constinit const String kFile(String::kBorrow, u"file");
  static constinit const String kMapped(String::kBorrow, u"mmaped");
  GlobalFactoryRegistry.Register(kFile, -1, -1, CreateFileStream);
  GlobalFactoryRegistry.Register(kMapped, -1, -1, CreateMappedFileStream);
}

std::int16_t SplitKindSpec(const String& request, String& kind, String& rest) {
  // "file*a*b" gives "file" and "a*b".
  std::int32_t star = request.FindChar(u'*', 0);
  if (star < 0 || star >= request.CharCount()) return 0;
  kind.AssignMid(request, 0, star);
  rest.AssignMid(request, star + 1, -1);
  return -1;
}
