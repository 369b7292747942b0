/*
 * Keeps typed values in a two-level map, section to key to slot, and converts them on reading. The
 * first Set builds the section map; later ones add sections and slots as needed, and a slot then
 * stays until the store is destroyed, with or without a value. Names, slots and values are copies
 * the store owns, so a pointer from Get dies with the next Set or Clear of that key. Overrides
 * work through the same Get, Set and Clear.
 */
#include "foundation/settings_store.h"

#include <cmath>

#include "foundation/wide_string.h"

constinit SettingsStore GlobalSettings;

// ---- SettingValue ----

SettingValue SettingValue::OfText(const String& value) {
  SettingValue v;
  v.SetText(value);
  return v;
}

SettingValue SettingValue::OfText(const char16_t* value) {
  SettingValue v;
  v.text.AssignWStr(value != nullptr ? value : u"");
  v.kind = kSettingText;
  return v;
}

SettingValue SettingValue::OfReal(double value) {
  SettingValue v;
  v.SetReal(value);
  return v;
}

SettingValue SettingValue::OfInteger(std::int32_t value) {
  SettingValue v;
  v.SetInteger(value);
  return v;
}

SettingValue SettingValue::OfBoolean(bool value) {
  SettingValue v;
  v.SetBoolean(value);
  return v;
}

std::int32_t SettingValue::Number() const {
  switch (kind) {
    case kSettingText:
      return text.IsEmpty() ? 0 : WStrToLong(text.Text(), 10);
    case kSettingReal: {
      // Half away from zero; values beyond the 32-bit range clamp to it.
      if (std::isnan(real)) return 0;
      // The cast cuts toward zero, so moving half a unit outward first makes 2.5 into 3 and -2.5
      // into -3.
      double r = real > 0 ? real + 0.5 : real - 0.5;
      // The range checks come before the cast, which is undefined for a double that does not fit.
      if (r >= 2147483647.0) return 2147483647;
      if (r <= -2147483648.0) return -2147483647 - 1;
      return static_cast<std::int32_t>(r);
    }
    case kSettingInteger:
      return integer;
    case kSettingBoolean:
      return boolean != 0 ? 1 : 0;
    default:
      return 0;
  }
}

// Not the same as NumericFlag: a real 0.3 is true here but rounds to 0 there, and the text "1" is
// false here but true there.
bool SettingValue::Flag() const {
  switch (kind) {
    case kSettingText:
      return WStrCompare(text.Text(), u"true") == 0;
    case kSettingReal:
      return real != 0.0;
    case kSettingInteger:
      return integer != 0;
    case kSettingBoolean:
      return boolean != 0;
    default:
      return false;
  }
}

void SettingValue::Text(String& out) const {
  switch (kind) {
    case kSettingText:
      out.Assign(text);
      break;
    case kSettingReal:
      out.SetDouble(real);
      break;
    case kSettingInteger:
      out.SetInt(integer);
      break;
    case kSettingBoolean:
      out.AssignWStr(boolean != 0 ? u"true" : u"false");
      break;
    default:
      out.AssignWStr(u"");
      break;
  }
}

std::int32_t ReadSettingNumber(const SettingValue* value, std::int32_t fallback) {
  return value != nullptr ? value->Number() : fallback;
}

bool ReadSettingNumericFlag(const SettingValue* value, bool fallback) {
  return value != nullptr ? value->NumericFlag() : fallback;
}

bool ReadSettingFlag(const SettingValue* value, bool fallback) {
  return value != nullptr ? value->Flag() : fallback;
}

void ReadSettingText(const SettingValue* value, String& out, const String& fallback) {
  if (value != nullptr) {
    value->Text(out);
  } else {
    out.Assign(fallback);
  }
}

// ---- SettingsStore ----

namespace {

constexpr int kBuckets = 64;
constexpr int kStep = 64;
constexpr double kLoad = 0.75;

// A copy of the value, or null when memory for it (or its text) is short.
SettingValue* CopyValue(const SettingValue& value) {
  SettingValue* copy = new SettingValue(value);
  if (copy == nullptr) return nullptr;
  // A String copy that finds no memory comes out empty, so a differing count is the sign of
  // failure; an empty source passes either way.
  if (copy->text.CharCount() != value.text.CharCount()) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// An owned copy of a name, or null.
String* CopyName(const String& name) {
  String* copy = new String(name);
  if (copy == nullptr) return nullptr;
  if (copy->CharCount() != name.CharCount()) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace

SettingsStore::~SettingsStore() {
  if (sections_ == nullptr) return;
  HashMapCursor sectionCursor(*sections_);
  // The maps hold bare pointers, so values, slots and names are deleted here by hand, and a map
  // goes only after the walk over it.
  for (int more = sectionCursor.First(); more != 0; more = sectionCursor.Next()) {
    SettingsKeyMap* keys = sectionCursor.Value();
    HashMapCursor keyCursor(*keys);
    for (int k = keyCursor.First(); k != 0; k = keyCursor.Next()) {
      SettingSlot* slot = keyCursor.Value();
      delete slot->current;
      delete slot;
      delete keyCursor.Key();
    }
    delete keys;
    delete sectionCursor.Key();
  }
  delete sections_;
  sections_ = nullptr;
}

SettingSlot* SettingsStore::FindSlot(const String& section, const String& key) const {
  if (sections_ == nullptr) return nullptr;
  SettingsKeyMap* keys = sections_->Get(&section);
  if (keys == nullptr) return nullptr;
  return keys->Get(&key);
}

const SettingValue* SettingsStore::Get(const String& section, const String& key) const {
  SettingSlot* slot = FindSlot(section, key);
  return slot != nullptr ? slot->current : nullptr;
}

void SettingsStore::Set(const String& section, const String& key, const SettingValue& value) {
  if (sections_ == nullptr) {
    sections_ = new SettingsSectionMap(nullptr, kBuckets, kStep, kLoad);
    if (sections_ == nullptr) return;
  }
  SettingsKeyMap* keys = sections_->Get(&section);
  if (keys == nullptr) {
    keys = new SettingsKeyMap(nullptr, kBuckets, kStep, kLoad);
    String* name = CopyName(section);
    // When Put answers 0 both objects are deleted here; after success they live on in the map
    // until the destructor.
    if (keys == nullptr || name == nullptr || sections_->Put(name, keys) == 0) {
      delete keys;
      delete name;
      return;
    }
  }
  SettingSlot* slot = keys->Get(&key);
  if (slot != nullptr) {
    // Copied before the old value goes, since value may refer to that very object, as when the
    // result of Get is passed back in.
    SettingValue* copy = CopyValue(value);
    delete slot->current;
    slot->current = copy;
    return;
  }
  slot = new SettingSlot;
  String* name = CopyName(key);
  if (slot == nullptr || name == nullptr || keys->Put(name, slot) == 0) {
    delete slot;
    delete name;
    return;
  }
  // The slot is already in the map, so a failed copy leaves a key without a value, which Get
  // answers as null.
  slot->current = CopyValue(value);
}

void SettingsStore::Clear(const String& section, const String& key) {
  SettingSlot* slot = FindSlot(section, key);
  if (slot == nullptr) return;
  // The slot and its name stay in the map for the next Set to reuse.
  delete slot->current;
  slot->current = nullptr;
}

// ---- SettingOverride ----

SettingOverride::SettingOverride(const String& section, const String& key,
                                 const SettingValue& value, SettingsStore& store)
    : store_(store), section_(section), key_(key) {
  // Must come before the Set, which deletes the value being saved.
  Remember();
  store_.Set(section_, key_, value);
}

SettingOverride::SettingOverride(const String& section, const String& key, SettingsStore& store)
    : store_(store), section_(section), key_(key) {
  Remember();
  store_.Clear(section_, key_);
}

void SettingOverride::Remember() {
  if (const SettingValue* value = store_.Get(section_, key_)) {
    previous_ = *value;
    hadValue_ = true;
  }
}

SettingOverride::~SettingOverride() {
  // With 1 in the store, an outer override to 2 and an inner one to 3, the inner puts back 2 and
  // the outer then 1; ending them in the other order would leave 2.
  if (hadValue_) {
    store_.Set(section_, key_, previous_);
  } else {
    store_.Clear(section_, key_);
  }
}
