/*
 * Picks a substitute font file for a requested font name from a dictionary read out of fonts.dsc.
 * Load has to run first; until it has stored a dictionary, every lookup finds nothing. A lookup
 * lower-cases the name, compares it with each entry's key, and failing an exact match takes the
 * entry with the best score from style flags and key words. The winner's file name is then opened
 * in the same directory as the dictionary.
 */
#include "fonts/database/font_database.h"

#include "fonts/font_request.h"
#include "foundation/file_stream.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace {

constinit PdfName kNameFileName(PdfObject::kStatic, u"/FileName");
constinit PdfName kNameFamilyName(PdfObject::kStatic, u"/FamilyName");
constinit PdfName kNameKeyWords(PdfObject::kStatic, u"/KeyWords");
constinit PdfName kNameKeyOnly(PdfObject::kStatic, u"/keyOnly");
constinit PdfName kNameIsSerif(PdfObject::kStatic, u"/isSerif");
constinit PdfName kNameIsMonoSpace(PdfObject::kStatic, u"/isMonoSpace");
constinit PdfName kNameIsBold(PdfObject::kStatic, u"/isBold");
constinit PdfName kNameIsItalic(PdfObject::kStatic, u"/isItalic");

bool Contains(const String& name, const char16_t* word) { return name.Find(word) >= 0; }

// The entry's number under the key equals the feature (0 or 1).
bool NumberEquals(PdfDict* entry, const PdfName& key, int feature) {
  PdfNumber* n = PdfObject::ResolveAsNumber(entry->Get(&key));
  // A missing or non-numeric value never equals the feature, not even 0: an entry without /isBold
  // earns nothing for a name that is not bold.
  return n != nullptr && n->IntValue() == feature;
}

// The key's text without the slash.
void KeyText(const PdfName& key, String& out) {
  if (key.CharCount() > 0 && key[0] == u'/') {
    key.Mid(out, 1, key.CharCount() - 1);
  } else {
    out = key;
  }
}

// Adds 64 per word of the key words that the name contains. The words are
// lower-cased in the database once. An empty word (from a leading, trailing
// or doubled space, or an empty string) matches nothing: it would otherwise
// be found in every name.
void ScoreKeyWords(PdfString* words, const String& name, int* score, int* count) {
  words->ToLower();
  const int n = words->CharCount();
  const char16_t* t = words->Text();
  int start = 0;
  // The loop runs one step past the text so that its end closes the last word. For "arial sans" (n
  // = 10) words end at i = 5 and i = 10, with lengths 5 and 4.
  for (int i = 0; i <= n; ++i) {
    if (i < n && t[i] != u' ') continue;
    int len = i - start;
    // This is a substring search, so the key word "sans" also scores in "opensans". The name must
    // already be in lower case, as the words are.
    if (len > 0 && name.Find(t + start, 0, len) >= 0) {
      *score += FontDatabase::kScoreKeyword;
      ++*count;
    }
    start = i + 1;
  }
}

}  // namespace

FontDatabase TheFontDatabase;

FontDatabase::~FontDatabase() {
  // Drops the reference that Load kept from the parser.
  if (database_ != nullptr) database_->Release();
}

void FontDatabase::Load(const String& fontsDirectory) {
  if (loaded_) return;
  // Set before anything is read, so a missing or malformed file is reported once and not tried
  // again by later calls.
  loaded_ = -1;
  directory_ = fontsDirectory;
  String path(directory_);
  // No separator is added, so the directory has to end with one; the same holds for the path built
  // in LookupName.
  path.AppendWStr(u"fonts.dsc");
  FileInputStream in(path, kFileBuffer);
  if (!in.IsOk()) {
    warnings::Report(WarningCode::kFontFallback, "no font database fonts.dsc");
    return;
  }
  PdfTokenizer tokenizer(&in);
  PdfParser parser(&tokenizer);
  PdfObject* object = parser.ParseObject();
  if (object != nullptr && object->Type() == kPdfTypeDict) {
    database_ = static_cast<PdfDict*>(object);
    return;
  }
  warnings::Report(WarningCode::kFontFallback, "fonts.dsc holds no dictionary");
  if (object != nullptr) object->Release();
}

// Walks all entries once and keeps the best so far in out, whose key and entry point into the
// database and are not released by the caller. An exact key wins at once, whatever was scored
// before it.
bool FontDatabase::Choose(const String& requestName, bool strict, Choice* out) {
  *out = Choice();
  if (database_ == nullptr) return false;
  String name(requestName);
  name.ToLower();
  // The features are 0 or 1 so that they compare directly with the numbers in an entry; an absent
  // style is matched just as a present one is.
  const int bold = Contains(name, u"bold") || Contains(name, u"heavy") ? 1 : 0;
  const int italic = Contains(name, u"italic") || Contains(name, u"oblique") ? 1 : 0;
  const int serif = Contains(name, u"serif") ? 1 : 0;
  const int mono = Contains(name, u"monospace") ? 1 : 0;

  String keyText;
  PdfDictCursor cursor(database_->Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    PdfName* key = PdfObject::ResolveAsName(cursor.Key());
    PdfDict* entry = PdfObject::ResolveAsDict(cursor.Value());
    if (key == nullptr || entry == nullptr) continue;
    KeyText(*key, keyText);
    keyText.ToLower();
    if (StringEquals(keyText, name)) {
      *out = Choice();
      out->key = key;
      out->entry = entry;
      out->exact = true;
      return true;
    }
    if (strict) {
      PdfString* family = PdfObject::ResolveAsString(entry->Get(&kNameFamilyName));
      // In strict mode an entry whose family name equals the request, but whose key does not, is
      // passed over. The exact key test comes earlier, so strict mode cannot block it.
      if (family != nullptr && StringEquals(*family, name)) continue;
    }
    int score = 0;
    int keywords = 0;
    PdfNumber* keyOnly = PdfObject::ResolveAsNumber(entry->Get(&kNameKeyOnly));
    // A nonzero /keyOnly keeps the style flags out of the score, leaving such an entry to win by
    // its exact key or its key words.
    if (keyOnly == nullptr || keyOnly->IntValue() == 0) {
      if (NumberEquals(entry, kNameIsMonoSpace, mono)) score = kScoreMonospace;
      if (NumberEquals(entry, kNameIsSerif, serif)) score |= kScoreSerif;
      if (NumberEquals(entry, kNameIsItalic, italic)) score |= kScoreItalic;
      if (NumberEquals(entry, kNameIsBold, bold)) score |= kScoreBold;
    }
    if (PdfString* words = PdfObject::ResolveAsString(entry->Get(&kNameKeyWords))) {
      ScoreKeyWords(words, name, &score, &keywords);
    }
    // A higher score wins, then more key words; on a full tie the earlier entry stays and the tie
    // is counted. Two entries with score 64 and one key word give ties = 1, and a third with 128
    // replaces the first and resets ties to 0.
    if (score > out->score || (score == out->score && keywords > out->keywords)) {
      out->key = key;
      out->entry = entry;
      out->score = score;
      out->keywords = keywords;
      out->ties = 0;
    } else if (score == out->score && keywords == out->keywords && score > 0) {
      ++out->ties;
    }
  }
  // An entry without any matching feature or key word is no substitute, so a score of 0 counts as
  // not found.
  return out->entry != nullptr && out->score > 0;
}

InputStream* FontDatabase::LookupName(const String& requestName, String& description) {
  bool strict = GlobalSettings.GetFlag(SectionFontSystem, KeyStrictTTSubst, false);
  Choice choice;
  if (!Choose(requestName, strict, &choice)) return nullptr;
  PdfString* file = PdfObject::ResolveAsString(choice.entry->Get(&kNameFileName));
  if (file == nullptr) return nullptr;
  String path(directory_);
  path.Append(*file);
  String keyText;
  KeyText(*choice.key, keyText);
  description.Append(keyText);
  // The stream is returned without checking that the file opened, so the caller, who owns it, must
  // ask IsOk. The description already carries the chosen key by then.
  return new FileInputStream(path, kFileBuffer);
}

InputStream* FontDatabase::Lookup(const FontRequest& request, String& description) {
  return LookupName(request.name, description);
}
