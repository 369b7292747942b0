// The standard security handler of PdfFile (revision 2, 40-bit RC4).
#include "pdf/security/pdf_security.h"

#include <cstring>

#include "pdf/security/md5.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/security/rc4.h"
#include "pdf/security/secure_wipe.h"

const std::uint8_t kPdfPasswordPad[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

// The characters of PDFDocEncoding that differ from Latin-1: codes 0x18 to
// 0x1F and 0x80 to 0xA0.
struct DocCode {
  char16_t unicode;
  std::uint8_t code;
};

constexpr DocCode kDocCodes[] = {
    {0x02D8, 0x18}, {0x02C7, 0x19}, {0x02C6, 0x1A}, {0x02D9, 0x1B}, {0x02DD, 0x1C}, {0x02DB, 0x1D},
    {0x02DA, 0x1E}, {0x02DC, 0x1F}, {0x2022, 0x80}, {0x2020, 0x81}, {0x2021, 0x82}, {0x2026, 0x83},
    {0x2014, 0x84}, {0x2013, 0x85}, {0x0192, 0x86}, {0x2044, 0x87}, {0x2039, 0x88}, {0x203A, 0x89},
    {0x2212, 0x8A}, {0x2030, 0x8B}, {0x201E, 0x8C}, {0x201C, 0x8D}, {0x201D, 0x8E}, {0x2018, 0x8F},
    {0x2019, 0x90}, {0x201A, 0x91}, {0x2122, 0x92}, {0xFB01, 0x93}, {0xFB02, 0x94}, {0x0141, 0x95},
    {0x0152, 0x96}, {0x0160, 0x97}, {0x0178, 0x98}, {0x017D, 0x99}, {0x0131, 0x9A}, {0x0142, 0x9B},
    {0x0153, 0x9C}, {0x0161, 0x9D}, {0x017E, 0x9E}, {0x20AC, 0xA0},
};

// What the handler reads from the trailer and the /Encrypt dictionary.
struct SecurityParams {
  std::uint8_t o[32];
  std::uint8_t u[32];
  std::uint32_t p;
  const PdfString* id;
};

// The bytes of a string object: the low bytes of its units, or for a string
// read as UTF-16 the marker and two bytes per unit, as they stood in the file.
std::int32_t StringByteCount(const PdfString* s) {
  return s->IsUtf16() ? 2 + 2 * s->Str().CharCount() : s->Str().CharCount();
}

std::uint8_t StringByte(const PdfString* s, std::int32_t i) {
  if (!s->IsUtf16()) return static_cast<std::uint8_t>(s->Str().Text()[i]);
  if (i == 0) return 0xFE;
  if (i == 1) return 0xFF;
  char16_t unit = s->Str().Text()[(i - 2) / 2];
  return static_cast<std::uint8_t>((i & 1) == 0 ? unit >> 8 : unit);
}

void StringBytes(const PdfString* s, std::uint8_t* out, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) out[i] = StringByte(s, i);
}

void Md5AddString(Md5* md5, const PdfString* s) {
  std::uint8_t chunk[64];
  std::int32_t total = StringByteCount(s);
  for (std::int32_t at = 0; at < total; at += 64) {
    std::int32_t n = total - at < 64 ? total - at : 64;
    for (std::int32_t i = 0; i < n; ++i) chunk[i] = StringByte(s, at + i);
    md5->Update(chunk, static_cast<std::size_t>(n));
  }
}

// The user test on a padded password: the key MD5 (password, /O, /P, /ID)
// must decipher /U to the pad. The first 5 bytes of that key go to `key`.
bool UserTest(const std::uint8_t padded[32], const SecurityParams& params,
              std::uint8_t key[kPdfFileKeySize]) {
  Md5 md5;
  md5.Update(padded, 32);
  md5.Update(params.o, 32);
  std::uint8_t p[4] = {
      static_cast<std::uint8_t>(params.p), static_cast<std::uint8_t>(params.p >> 8),
      static_cast<std::uint8_t>(params.p >> 16), static_cast<std::uint8_t>(params.p >> 24)};
  md5.Update(p, 4);
  Md5AddString(&md5, params.id);
  std::uint8_t key16[16];
  md5.Final(key16);
  std::memcpy(key, key16, kPdfFileKeySize);

  std::uint8_t u[32];
  std::memcpy(u, params.u, 32);
  Rc4 rc4(key16, kPdfFileKeySize);
  rc4.Crypt(u, 32);
  bool pass = std::memcmp(u, kPdfPasswordPad, 32) == 0;

  md5.Wipe();
  rc4.Wipe();
  SecureWipe(key16, sizeof key16);
  SecureWipe(u, sizeof u);
  return pass;
}

// The encryption of a file by its /Encrypt dictionary (null: none).
PdfEncryption ClassifyEncrypt(PdfDict* encrypt) {
  if (encrypt == nullptr) return PdfEncryption::kNone;
  // Another security handler (public-key security and the like) is not a
  // matter of a wrong password. A missing /Filter is a damaged dictionary,
  // which behaves like a wrong password.
  PdfName* filter = PdfObject::ResolveAsName(encrypt->Get(&kNameFilter));
  if (filter != nullptr && !filter->Equals(&kNameStandard)) return PdfEncryption::kUnsupported;
  // Revision 3 and later (128-bit RC4, AES, and the 40-bit keys of revision
  // 3, whose derivation differs) are not handled.
  PdfNumber* r = PdfObject::ResolveAsNumber(encrypt->Get(&kNameR));
  if (r != nullptr && r->IntValue() > 2) return PdfEncryption::kUnsupported;
  PdfNumber* v = PdfObject::ResolveAsNumber(encrypt->Get(&kNameV));
  if (v != nullptr && v->IntValue() > 2) return PdfEncryption::kUnsupported;
  return PdfEncryption::kStandard;
}

}  // namespace

bool PdfDocEncodeChar(char16_t c, std::uint8_t* byte) {
  if ((c < 0x18) || (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xFF && c != 0xAD)) {
    *byte = static_cast<std::uint8_t>(c);
    return true;
  }
  for (const DocCode& entry : kDocCodes) {
    if (entry.unicode == c) {
      *byte = entry.code;
      return true;
    }
  }
  return false;
}

char16_t PdfDocDecodeByte(std::uint8_t byte) {
  if (byte == 0x9F) return 0xFFFD;
  for (const DocCode& entry : kDocCodes) {
    if (entry.code == byte) return entry.unicode;
  }
  return byte;
}

std::int32_t PdfPasswordBytes(const char16_t* text, std::int32_t n,
                              std::uint8_t out[kPdfPasswordBytes]) {
  if (text == nullptr || n <= 0) return 0;
  if (n > kPdfPasswordBytes) n = kPdfPasswordBytes;
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint8_t byte;
    out[i] = PdfDocEncodeChar(text[i], &byte) ? byte : static_cast<std::uint8_t>(text[i]);
  }
  return n;
}

// ---- PdfFile's side ----

PdfEncryption PdfFile::ReadEncryption() {
  if (trailer_ == nullptr) return PdfEncryption::kNone;
  PdfObject* entry = trailer_->Get(&kNameEncrypt);
  PdfDict* encrypt = PdfObject::ResolveAsDict(entry);
  if (encrypt != nullptr && entry->Kind() == kPdfKindReference) {
    encryptNumber_ = entry->ObjectNumber();
  }
  // An /Encrypt that is there but is no dictionary (a number, an array, a
  // reference that leads nowhere or round) says the file is encrypted
  // without saying how: reading it as clear text would show ciphertext, so
  // the file is damaged. Only an explicit null stands for no encryption.
  if (encrypt == nullptr && entry != nullptr && entry->Type() != kPdfTypeNull) valid_ = 0;
  return ClassifyEncrypt(encrypt);
}

bool PdfFile::Authenticate(const String* password) {
  std::uint8_t bytes[kPdfPasswordBytes];
  std::int32_t n = 0;
  if (password != nullptr) n = PdfPasswordBytes(password->Text(), password->CharCount(), bytes);
  bool pass = AuthenticateBytes(password != nullptr ? bytes : nullptr, n);
  SecureWipe(bytes, sizeof bytes);
  return pass;
}

bool PdfFile::AuthenticateBytes(const std::uint8_t* password, std::int32_t n) {
  if (trailer_ == nullptr) return false;
  PdfDict* encrypt = PdfObject::ResolveAsDict(trailer_->Get(&kNameEncrypt));
  if (encrypt == nullptr || ClassifyEncrypt(encrypt) != PdfEncryption::kStandard) return false;

  // Everything the tests need must be there and of the right kind.
  PdfArray* ids = PdfObject::ResolveAsArray(trailer_->Get(&kNameID));
  PdfString* id = ids != nullptr ? PdfObject::ResolveAsString(ids->Item(0)) : nullptr;
  PdfString* o = PdfObject::ResolveAsString(encrypt->Get(&kNameO));
  PdfString* u = PdfObject::ResolveAsString(encrypt->Get(&kNameU));
  PdfNumber* p = PdfObject::ResolveAsNumber(encrypt->Get(&kNameP));
  PdfName* filter = PdfObject::ResolveAsName(encrypt->Get(&kNameFilter));
  if (id == nullptr || id->Type() != kPdfTypeString || o == nullptr ||
      o->Type() != kPdfTypeString || u == nullptr || u->Type() != kPdfTypeString || p == nullptr ||
      filter == nullptr || !filter->Equals(&kNameStandard) || StringByteCount(o) < 32 ||
      StringByteCount(u) < 32) {
    return false;
  }
  SecurityParams params;
  StringBytes(o, params.o, 32);
  StringBytes(u, params.u, 32);
  params.p = static_cast<std::uint32_t>(p->IntValue());
  params.id = id;

  // The padded password: its bytes, then the pad, 32 in all.
  if (password == nullptr || n < 0) n = 0;
  if (n > kPdfPasswordBytes) n = kPdfPasswordBytes;
  const bool empty = n == 0;
  std::uint8_t padded[32];
  if (n > 0) std::memcpy(padded, password, static_cast<std::size_t>(n));
  std::memcpy(padded + n, kPdfPasswordPad, static_cast<std::size_t>(32 - n));

  std::uint8_t userKey[kPdfFileKeySize];
  const bool userPass = UserTest(padded, params, userKey);

  // The owner test: /O deciphered with the password's digest gives the
  // padded user password, which must pass the user test.
  std::uint8_t digest[16];
  Md5 md5;
  md5.Update(padded, 32);
  md5.Final(digest);
  std::uint8_t candidate[32];
  std::memcpy(candidate, params.o, 32);
  Rc4 rc4(digest, kPdfFileKeySize);
  rc4.Crypt(candidate, 32);
  std::uint8_t ownerKey[kPdfFileKeySize];
  const bool ownerPass = UserTest(candidate, params, ownerKey);

  bool pass = userPass || ownerPass;
  bool firstKey = false;
  if (pass && fileKey_ == nullptr) {
    fileKey_ = static_cast<std::uint8_t*>(DefaultAlloc(kPdfFileKeySize));
    // Without memory for the key nothing could be read: no pass.
    if (fileKey_ == nullptr) pass = false;
    if (fileKey_ != nullptr) {
      std::memcpy(fileKey_, userPass ? userKey : ownerKey, kPdfFileKeySize);
      firstKey = true;
    }
  }
  if (pass) {
    const std::uint32_t old = permissions_;
    std::uint32_t word;
    // Whoever passes the owner test knows the owner password, also when it
    // is the user's too: owner access.
    if (ownerPass) {
      word = (old & kPdfPermHandlerFlags) | kPdfPermAll;
    } else {
      // The standard reserves the two low bits of /P; they carry this
      // handler's flags.
      word = (old & kPdfPermHandlerFlags) | (params.p & kPdfPermFromP);
    }
    if (old == 0) {
      if (!(userPass && empty)) word |= kPdfPermUserPassword;
      if (!(ownerPass && (userPass || empty))) word |= kPdfPermOwnerPassword;
    }
    permissions_ = word;
    valid_ = -1;
    // Objects loaded before there was a key hold strings and streams that
    // were never deciphered: they are loaded again when next asked for.
    if (firstKey) DropLoadedObjects();
  }

  md5.Wipe();
  rc4.Wipe();
  SecureWipe(padded, sizeof padded);
  SecureWipe(digest, sizeof digest);
  SecureWipe(candidate, sizeof candidate);
  SecureWipe(userKey, sizeof userKey);
  SecureWipe(ownerKey, sizeof ownerKey);
  return pass;
}

void PdfFile::DropLoadedObjects() {
  PdfReference::BeginDeferredRelease();
  for (PdfReference* r = references_; r != nullptr; r = r->nextOfFile_) r->DropTarget();
  PdfReference::EndDeferredRelease();
}
