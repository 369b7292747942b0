/*
 * Answers colour and metric lookups from one shared table, optionally with private values in
 * front. FillSystemColors has to run first: until it raises the filled flag, GScheme refuses reads
 * and writes, so StoreDefaultMetrics on a plain scheme returns 0. Plain schemes hold no values
 * themselves, so a Set through one changes what the others read.
 */
#include "toolkit/scheme.h"

#include "toolkit/messages.h"

SchemeTable TheSchemeTable;
constinit GScheme DefaultScheme;

namespace {

bool IndexValid(int index) {
  // As unsigned, -1 becomes 4294967295, so one comparison rejects negative and too large indices:
  // 199 passes, 200 does not.
  const auto u = static_cast<std::uint32_t>(index);
  return u != 0 && u < static_cast<std::uint32_t>(SchemeTable::kSize);
}

// Scheme index -> platform system colour number.
struct SystemColorSlot {
  int index;
  int color;
};
// Indices 19, 20 and 24 have no colour here; after the fill they read as a successful 0 unless
// something sets them.
constexpr SystemColorSlot kSystemColors[] = {
    {2, COLOR_3DDKSHADOW},      {3, COLOR_3DFACE},
    {4, COLOR_BTNFACE},         {5, COLOR_3DHIGHLIGHT},
    {6, COLOR_3DHILIGHT},       {7, COLOR_BTNHIGHLIGHT},
    {8, COLOR_BTNHILIGHT},      {9, COLOR_3DLIGHT},
    {10, COLOR_3DSHADOW},       {11, COLOR_BTNSHADOW},
    {12, COLOR_ACTIVEBORDER},   {13, COLOR_ACTIVECAPTION},
    {14, COLOR_APPWORKSPACE},   {15, COLOR_BACKGROUND},
    {16, COLOR_DESKTOP},        {17, COLOR_BTNTEXT},
    {18, COLOR_CAPTIONTEXT},    {21, COLOR_GRAYTEXT},
    {22, COLOR_HIGHLIGHT},      {23, COLOR_HIGHLIGHTTEXT},
    {25, COLOR_INACTIVEBORDER}, {26, COLOR_INACTIVECAPTION},
    {27, COLOR_INACTIVECAPTIONTEXT}, {28, COLOR_INFOBK},
    {29, COLOR_INFOTEXT},       {30, COLOR_MENU},
    {31, COLOR_MENUTEXT},       {32, COLOR_SCROLLBAR},
    {33, COLOR_WINDOW},         {34, COLOR_WINDOWFRAME},
    {35, COLOR_WINDOWTEXT},
};

struct MetricSlot {
  int index;
  std::int32_t value;
};
// In the order they are stored; 110 and 111 come twice.
constexpr MetricSlot kMetrics[] = {
    {40, 1},  {41, 1},  {42, 1},  {43, 1},  {44, 1},  {45, 5},  {50, 1},  {51, 1},  {52, 0},
    {53, 0},  {60, 1},  {61, 1},  {62, 1},  {63, 1},  {70, 1},  {71, 1},  {72, 1},  {73, 1},
    {76, 15}, {80, 10}, {81, 20}, {90, 1},  {91, 1},  {100, 16}, {101, 16}, {110, 1}, {111, 1},
    {112, 1}, {113, 1}, {120, 1}, {121, 1}, {122, 2}, {123, 1}, {124, 2}, {130, 1}, {110, 1},
    {111, 1},
};

}  // namespace

int GScheme::Get(int index, std::int32_t* out) {
  if (TheSchemeTable.filled == 0 || !IndexValid(index) || out == nullptr) return 0;
  *out = TheSchemeTable.values[index];
  return 1;
}

int GScheme::Set(int index, std::int32_t value) {
  // Refusing -1 costs no colour: a COLORREF made of red, green and blue has a zero top byte.
  if (TheSchemeTable.filled == 0 || !IndexValid(index) || value == -1) return 0;
  TheSchemeTable.values[index] = value;
  return 1;
}

void GScheme::ResetTable() { TheSchemeTable = SchemeTable(); }

GOverrideScheme::GOverrideScheme() : overrides_(new IntHashMap<std::int32_t>(-1, 100, 50, 0.75)) {}

GOverrideScheme::~GOverrideScheme() { delete overrides_; }

int GOverrideScheme::Get(int index, std::int32_t* out) {
  // This status is non-zero, so callers must compare with 1, as ReadScheme does, instead of
  // testing for truth.
  if (overrides_ == nullptr) return kStatusInvalid;
  // An override is found before the table's checks apply, so it can be read before the fill and
  // even at index 200.
  if (const auto* node = overrides_->Find(index)) {
    if (out == nullptr) return 0;
    *out = node->value;
    return 1;
  }
  return GScheme::Get(index, out);
}

int GOverrideScheme::Set(int index, std::int32_t value) {
  if (overrides_ == nullptr) return kStatusInvalid;
  if (value == -1) return 0;
  return overrides_->Put(index, value) != 0 ? 1 : 0;
}

int FillSystemColors() {
  // Writes to the table directly, because GScheme::Set would refuse every value while the flag is
  // still down.
  for (const SystemColorSlot& s : kSystemColors)
    TheSchemeTable.values[s.index] =
        static_cast<std::int32_t>(GetSysColor(SYS_COLOR_INDEX_FLAG | s.color));
  TheSchemeTable.filled = -1;
  return 1;
}

int StoreDefaultMetrics(GScheme& scheme) {
  // One refused value does not stop the loop; the remaining metrics are still stored and the
  // result stays 0.
  int result = 1;
  for (const MetricSlot& m : kMetrics)
    if (scheme.Set(m.index, m.value) != 1) result = 0;
  return result;
}
