// The in-memory settings store: section -> key -> typed value. Every reader
// converts whatever kind it finds by one of four readings and supplies its own
// default for a missing key. Code that means a value only for one operation
// holds a SettingOverride for it, which puts the earlier value back when it
// goes; overrides nest. The store is never written anywhere.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"

constexpr std::int32_t kSettingText = 1;
constexpr std::int32_t kSettingReal = 2;
constexpr std::int32_t kSettingInteger = 3;
constexpr std::int32_t kSettingBoolean = 4;

// A typed value; only the field named by the kind is meaningful. A writer fills
// that field and the kind and leaves the others alone.
class SettingValue {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  SettingValue() = default;
  SettingValue(const SettingValue& other) = default;
  SettingValue& operator=(const SettingValue& other) = default;

  static SettingValue OfText(const String& value);
  static SettingValue OfText(const char16_t* value);
  static SettingValue OfReal(double value);
  static SettingValue OfInteger(std::int32_t value);
  static SettingValue OfBoolean(bool value);

  void SetText(const String& value) {
    text = value;
    kind = kSettingText;
  }
  void SetReal(double value) {
    real = value;
    kind = kSettingReal;
  }
  void SetInteger(std::int32_t value) {
    integer = value;
    kind = kSettingInteger;
  }
  void SetBoolean(bool value) {
    boolean = value ? -1 : 0;
    kind = kSettingBoolean;
  }

  // The four readings.
  // Numeric: text through a base-10 string-to-long reading of its leading
  // number (0 when empty or without digits); real rounded half away from zero;
  // integer itself; boolean 1 or 0; any other kind 0.
  std::int32_t Number() const;
  // Numeric flag: the numeric reading is not 0.
  bool NumericFlag() const { return Number() != 0; }
  // Flag: text exactly "true" (case matters); real or integer not 0; boolean
  // itself; any other kind false.
  bool Flag() const;
  // Text: text itself; real "%f"; integer "%d"; boolean "true" or "false"; any
  // other kind empty. Into out.
  void Text(String& out) const;

  String text;
  std::int32_t integer = 0;
  double real = 0.0;
  std::int16_t boolean = 0;  // 0 false, -1 true
  std::int32_t kind = 0;
};

// The readings of a value that may be missing (Get answered none): the
// reader's default then.
std::int32_t ReadSettingNumber(const SettingValue* value, std::int32_t fallback);
bool ReadSettingNumericFlag(const SettingValue* value, bool fallback);
bool ReadSettingFlag(const SettingValue* value, bool fallback);
void ReadSettingText(const SettingValue* value, String& out, const String& fallback);

// One key: its current value, owned, or none.
struct SettingSlot {
  LUMENO_DEFAULT_HEAP_OPERATORS

  SettingValue* current = nullptr;
};

// Key name (an owned copy) -> owned slot; section name (owned copy) -> owned key map.
using SettingsKeyMap = StringHashMap<SettingSlot*>;
using SettingsSectionMap = StringHashMap<SettingsKeyMap*>;

class SettingsStore {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Empty; the section map is made with the first Set, so the global store is
  // usable from any static initialiser.
  constexpr SettingsStore() = default;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  virtual ~SettingsStore();

  // The key's current value, or null when the section or key is missing or the
  // key has no current value. Owned by the store: read it at once.
  const SettingValue* Get(const String& section, const String& key) const;
  // Stores a copy as the key's current value, creating section and key on
  // first use. When memory for the copy cannot be had the key is left without
  // a current value, so readers use their defaults.
  void Set(const String& section, const String& key, const SettingValue& value);
  // Drops the key's current value: readers use their defaults again.
  void Clear(const String& section, const String& key);

  // Get followed by a reading, with the reader's default for a missing key.
  std::int32_t GetNumber(const String& section, const String& key, std::int32_t fallback) const {
    return ReadSettingNumber(Get(section, key), fallback);
  }
  bool GetNumericFlag(const String& section, const String& key, bool fallback) const {
    return ReadSettingNumericFlag(Get(section, key), fallback);
  }
  bool GetFlag(const String& section, const String& key, bool fallback) const {
    return ReadSettingFlag(Get(section, key), fallback);
  }
  void GetText(const String& section, const String& key, String& out,
               const String& fallback) const {
    ReadSettingText(Get(section, key), out, fallback);
  }

  // Set with a value of one kind.
  void SetText(const String& section, const String& key, const String& value) {
    Set(section, key, SettingValue::OfText(value));
  }
  void SetReal(const String& section, const String& key, double value) {
    Set(section, key, SettingValue::OfReal(value));
  }
  void SetInteger(const String& section, const String& key, std::int32_t value) {
    Set(section, key, SettingValue::OfInteger(value));
  }
  void SetBoolean(const String& section, const String& key, bool value) {
    Set(section, key, SettingValue::OfBoolean(value));
  }

 private:
  SettingSlot* FindSlot(const String& section, const String& key) const;

  SettingsSectionMap* sections_ = nullptr;
};

// The one store of the program.
extern SettingsStore GlobalSettings;

// Gives a key a value (or none) for the holder's lifetime and puts back what
// it held before, a value or none, when the holder goes. Each holder keeps
// its own earlier value, so overrides inside overrides unwind in order.
class SettingOverride {
 public:
  SettingOverride(const String& section, const String& key, const SettingValue& value,
                  SettingsStore& store = GlobalSettings);
  // The key without a value for the lifetime: readers use their defaults.
  SettingOverride(const String& section, const String& key, SettingsStore& store = GlobalSettings);
  ~SettingOverride();
  SettingOverride(const SettingOverride&) = delete;
  SettingOverride& operator=(const SettingOverride&) = delete;

 private:
  void Remember();

  SettingsStore& store_;
  String section_;
  String key_;
  SettingValue previous_;
  bool hadValue_ = false;
};
