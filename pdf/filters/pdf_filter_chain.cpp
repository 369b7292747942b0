/*
 * Turns a stream dictionary's filter list into a stack of decoding streams. The constructor only
 * collects the names and their parameters and settles valid_; Open then builds from the bottom up,
 * first the RC4 stream when there is an object key, then a decoder for each name in list order.
 * top_ moves up with each layer, so a decoder reads from the layer made just before it and the
 * reader sees the output of the last. Close takes the stack down and leaves a valid chain ready
 * for another Open.
 */
#include "pdf/filters/pdf_filter_chain.h"

#include "pdf/filters/filter_factory.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/security/rc4_decrypt_stream.h"

// The key pointer is kept and first used in BuildDecoders, so the key must live at least until
// Open.
PdfFilterChain::PdfFilterChain(const PdfDict* stream, std::int16_t exactRead,
                               const std::uint8_t* objectKey)
    : top_(nullptr),
      valid_(stream != nullptr ? -1 : 0),
      open_(0),
      objectKey_(objectKey),
      exactRead_(exactRead),
      stream_(stream),
      decoders_(nullptr),
      rc4_(nullptr) {
  // The two arrays belong to the chain; releases never free them.
  filterNames_.MakeStatic();
  decodeParms_.MakeStatic();
  if (stream_ == nullptr) return;
  ReadFilters();
  if (valid_ != 0) ReadDecodeParms();
}

PdfFilterChain::~PdfFilterChain() {
  Close();
  // Nothing the chain made outlives it, valid or not.
  DeleteDecoders();
  valid_ = 0;
}

void PdfFilterChain::ReadFilters() {
  PdfObject* value = stream_->Get(&kNameFilter);
  if (value == nullptr) value = stream_->Get(&kNameF);
  // With no filter entry the chain stays valid and gets no decoders.
  if (value == nullptr) return;
  PdfObject* resolved = value->Resolve();
  if (resolved != nullptr && resolved->Type() == kPdfTypeName) {
    if (!filterNames_.Append(resolved)) valid_ = 0;
    return;
  }
  if (resolved == nullptr || resolved->Type() != kPdfTypeArray) {
    valid_ = 0;
    return;
  }
  PdfArray* array = static_cast<PdfArray*>(resolved);
  if (array->Count() > kMaxFilters) {
    valid_ = 0;
    return;
  }
  for (std::int32_t i = 0; i < array->Count(); ++i) {
    PdfObject* item = array->Item(i);
    PdfObject* name = item != nullptr ? item->Resolve() : nullptr;
    if (name == nullptr || name->Type() != kPdfTypeName || !filterNames_.Append(name)) {
      valid_ = 0;
      return;
    }
  }
}

void PdfFilterChain::ReadDecodeParms() {
  PdfObject* value = stream_->Get(&kNameDecodeParms);
  if (value == nullptr) value = stream_->Get(&kNameDP);
  if (value == nullptr) return;
  PdfObject* resolved = value->Resolve();
  if (resolved == nullptr) {
    valid_ = 0;
    return;
  }
  switch (resolved->Type()) {
    case kPdfTypeNull:
      return;
    case kPdfTypeDict:
      // A lone dictionary takes place 0 and so serves the first filter only; with two names, the
      // second gets an empty map.
      if (!decodeParms_.Append(resolved)) valid_ = 0;
      return;
    case kPdfTypeArray: {
      // Items stay as found: a null item, or a reference resolved later.
      PdfArray* array = static_cast<PdfArray*>(resolved);
      // An entry is matched to a filter name by its place, so null items must be kept.
      // BuildDecoders ignores entries beyond the last name.
      for (std::int32_t i = 0; i < array->Count(); ++i) {
        if (!decodeParms_.Append(array->Item(i))) {
          valid_ = 0;
          return;
        }
      }
      return;
    }
    default:
      valid_ = 0;
      return;
  }
}

std::int16_t PdfFilterChain::Open(InputStream* subStream) {
  if (valid_ == 0) return 0;
  top_ = subStream;
  // A null sub-stream ends the chain for good, since nothing sets valid_ again; a sub-stream that
  // is not OK only fails this call.
  if (subStream == nullptr) {
    valid_ = 0;
    return 0;
  }
  if (subStream->IsOk() == 0) return 0;
  DeleteDecoders();
  decoders_ = new Vector<FilterStream*>(8);
  if (decoders_ == nullptr) return 0;
  if (!BuildDecoders()) return 0;
  open_ = -1;
  return -1;
}

bool PdfFilterChain::BuildDecoders() {
  // PDF enciphers data after filtering, so deciphering has to sit below the first decoder.
  if (objectKey_ != nullptr) {
    rc4_ = new Rc4DecryptStream(top_, objectKey_);
    if (rc4_ == nullptr) {
      DeleteDecoders();
      return false;
    }
    top_ = rc4_;
  }
  for (std::int32_t i = 0; i < filterNames_.Count(); ++i) {
    PdfObject* name = filterNames_.Item(i);
    if (name == nullptr || name->Type() != kPdfTypeName) {
      DeleteDecoders();
      return false;
    }
    FilterKind kind = FindFilterKind(static_cast<PdfName*>(name)->Str());
    if (kind == FilterKind::kUnknown) {
      DeleteDecoders();
      return false;
    }
    // Parameters go to every decoder once /DecodeParms has any entry: the
    // entry of the same place, or an empty map where it is not a dictionary
    // or the list is shorter.
    FilterParamMap* params = nullptr;
    if (decodeParms_.Count() > 0) {
      PdfObject* entry = decodeParms_.Item(i);
      params = MakeParamMap(entry != nullptr ? PdfObject::ResolveAsDict(entry) : nullptr);
    }
    FilterStream* decoder = CreateFilterDecoder(kind, top_, params, exactRead_);
    // A decoder that was not pushed is not in the list, so DeleteDecoders would miss it and it is
    // deleted here.
    if (decoder == nullptr || !decoders_->Push(decoder)) {
      delete decoder;
      DeleteDecoders();
      return false;
    }
    top_ = decoder;
  }
  return true;
}

// Goes from the top down, with the RC4 stream last, so that no decoder outlives the stream it
// reads from. The pointers are nulled, which makes a repeated call do nothing.
void PdfFilterChain::DeleteDecoders() {
  if (decoders_ != nullptr) {
    for (std::int32_t i = decoders_->Count() - 1; i >= 0; --i) delete (*decoders_)[i];
    delete decoders_;
    decoders_ = nullptr;
  }
  delete rc4_;
  rc4_ = nullptr;
}

// The answer comes from the decoders themselves, so ask before Close; with none left it is false.
bool PdfFilterChain::Failed() const {
  for (std::int32_t i = 0; i < DecoderCount(); ++i) {
    if ((*decoders_)[i]->Failed()) return true;
  }
  return false;
}

// Returns early for an invalid chain, which is why the destructor calls DeleteDecoders itself.
void PdfFilterChain::Close() {
  open_ = 0;
  if (valid_ == 0) return;
  DeleteDecoders();
  top_ = nullptr;
}

// Numbers are stored by their integer value and Booleans as 1 or 0; other values, and keys that
// are not names, are dropped.
FilterParamMap* PdfFilterChain::MakeParamMap(const PdfDict* dict) {
  FilterParamMap* map = new FilterParamMap();
  if (map == nullptr || dict == nullptr) return map;
  PdfDictCursor cursor(&dict->Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    PdfObject* key = cursor.Key();
    if (key == nullptr || key->Type() != kPdfTypeName) continue;
    const String& text = static_cast<PdfName*>(key)->Str();
    PdfObject* value = cursor.Value();
    if (PdfNumber* number = PdfObject::ResolveAsNumber(value)) {
      map->Set(text, number->IntValue());
    } else if (PdfBoolean* flag = PdfObject::ResolveAsBoolean(value)) {
      map->Set(text, flag->IsTrue() ? 1 : 0);
    }
  }
  return map;
}
