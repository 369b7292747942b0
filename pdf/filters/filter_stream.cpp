/*
 * Holds what the decoders share: a parameter map that owns copies of its keys, and a base stream
 * that owns such a map but only borrows its source. Whether a decoder is usable is taken from the
 * source once, at construction; after that, Fail latches the first decoding failure.
 * CompareStrings stands apart and orders two texts.
 */
#include "pdf/filters/filter_stream.h"

// ---- FilterParamMap ----

FilterParamMap::~FilterParamMap() {
  // The keys are the map's own copies.
  HashMapCursor<FilterParamMap> cursor(this);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    delete const_cast<String*>(cursor.Key());
  }
  // Until this call the nodes still point at the deleted keys, so no lookup may come between the
  // loop and here.
  Clear();
}

int FilterParamMap::Set(const String& key, std::int32_t value) {
  if (Node* node = Find(&key)) {
    node->value = value;
    return -1;
  }
  String* copy = new String(key);
  if (copy == nullptr) return 0;
  // A copy whose text could not be had is empty: refuse it rather than store
  // the value under the wrong key.
  if (copy->Length() != key.Length()) {
    delete copy;
    return 0;
  }
  // The copy belongs to the map only once Put succeeds; before that it must be deleted here.
  if (Put(copy, value) == 0) {
    delete copy;
    return 0;
  }
  return -1;
}

int FilterParamMap::Set(const char16_t* key, std::int32_t value) {
  // The probe lives only for this call, which is enough because the other Set stores a new String
  // made from it, not the probe itself.
  const String probe(String::kBorrow, key);
  return Set(probe, value);
}

std::int32_t FilterParamMap::Lookup(const char16_t* key, std::int32_t fallback) const {
  const String probe(String::kBorrow, key);
  const Node* node = Find(&probe);
  return node != nullptr ? node->value : fallback;
}

bool FilterParamMap::Has(const char16_t* key) const {
  const String probe(String::kBorrow, key);
  return Find(&probe) != nullptr;
}

// ---- FilterStream ----

FilterStream::FilterStream(InputStream* source, FilterParamMap* params)
    : source_(source), params_(nullptr) {
  ok_ = source != nullptr ? source->IsOk() : 0;
  if (ok_ != 0) {
    params_ = params;
  } else {
    // params_ stays null here, so the destructor does not delete the map a second time.
    delete params;
  }
}

FilterStream::~FilterStream() { delete params_; }

std::uint32_t FilterStream::Size() { return source_ != nullptr ? source_->Size() : 0; }

std::uint32_t FilterStream::Tell() { return source_ != nullptr ? source_->Tell() : 0; }

void FilterStream::SetParams(FilterParamMap* params) {
  // Setting the map already held must not delete it, or params_ would point at freed memory.
  if (params == params_) return;
  delete params_;
  params_ = params;
}

void FilterStream::Fail(WarningCode code, const char* text) {
  if (failed_) return;
  failed_ = true;
  warnings::Report(code, text);
}

std::int32_t FilterStream::Param(const char16_t* key, std::int32_t fallback) const {
  return params_ != nullptr ? params_->Lookup(key, fallback) : fallback;
}

// ---- CompareStrings ----

int CompareStrings(const String& a, const String& b) {
  const std::int32_t na = a.CharCount();
  const std::int32_t nb = b.CharCount();
  const std::int32_t n = na < nb ? na : nb;
  const char16_t* ta = a.Text();
  const char16_t* tb = b.Text();
  for (std::int32_t i = 0; i < n; ++i) {
    if (ta[i] != tb[i])
      return static_cast<std::uint16_t>(ta[i]) < static_cast<std::uint16_t>(tb[i]) ? -1 : 1;
  }
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}
