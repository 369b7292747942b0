// FindFont with fake engines: the named attempt, the fallback order, the
// strict-substitution setting at every attempt, alternatives, the cache,
// reloads, releases and the memory levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/gdi_gdc.h"
#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/fonts/font_oracle.h"

namespace {

using fontoracle::Text;

// What the fake engines saw, in order.
struct Attempt {
  std::string engine;
  std::string name;
  bool strict;  // "StrictTTSubst" when the factory ran
  // Comparing every field lets a test match a whole vector of attempts with one EXPECT_EQ, so a
  // missing, extra or reordered attempt fails as surely as a wrong name.
  bool operator==(const Attempt&) const = default;
};

struct World {
  std::vector<Attempt> attempts;
  std::vector<std::string> handled;  // engine names whose handler ran
  // The factory of `engine` succeeds for a request of that name.
  std::vector<std::pair<std::string, std::string>> succeeds;
  int deleted = 0;
  int attached = 0;
};
// Factories and handlers are registered as plain function pointers with no state of their own, so
// they reach the current World through this pointer. Each Fixture points it at its own World, so
// the fixture built last receives the records.
World* gWorld = nullptr;

// A setting that is absent counts as off, the same as one holding false.
bool StrictNow() {
  const SettingValue* v = GlobalSettings.Get(SectionFontSystem, KeyStrictTTSubst);
  return v != nullptr && v->Flag();
}

class FakeDevice : public GdiGDC {
 public:
  FakeDevice() { attached_ = -1; }
  int SelectStrokePen() override { return -1; }
  int SetPixel(int, int, COLORREF) override { return -1; }
};

// The World is captured at construction rather than read from gWorld at deletion. In the
// alternatives test a second fixture is built after the first and destroyed before it, so a
// renderer of the first would otherwise count its deletion in a World that no longer exists.
class FakeRenderer : public FontRenderer {
 public:
  FakeRenderer(std::string label, GDC* device)
      : FontRenderer(nullptr, device), label(label), world_(gWorld) {}
  ~FakeRenderer() override { ++world_->deleted; }
  // Counts the call and then lets the base class do the real binding, so GetDevice still answers
  // with the device. A device given to the constructor is not counted here, because virtual calls
  // do not reach this override while the base is being built.
  int AttachDevice(GDC* device, ContentInterpreter* interpreter) override {
    ++world_->attached;
    return FontRenderer::AttachDevice(device, interpreter);
  }
  void GetDescription(String& out) override {
    // Widens char by char, which is enough because the labels are plain ASCII such as
    // "Type1:Times".
    out = String(std::u16string(label.begin(), label.end()).c_str(), -1, 0);
  }
  // Uses the -1 for yes and 0 for no convention. With `releasable` off, ReleaseFontsOfSource has
  // to leave the renderer in its handle.
  int CanRelease(int) override { return releasable ? -1 : 0; }
  std::string label;
  bool releasable = true;

 private:
  World* world_;
};

class FakeRequest : public FontRequest {
 public:
  explicit FakeRequest(int kind) : kind_(kind) {}
  int Kind() const override { return kind_; }

 private:
  int kind_;
};

std::string NameOf(const FontRequest* r) { return Text(r->name); }

// Each pair of engine name and request kind gives a separate function, so one body serves as the
// factory of every fake engine. Success needs both a request of the engine's own kind and a
// matching entry in `succeeds`; anything else returns null, which the manager takes as a failed
// attempt.
template <const String& kEngine, int kKind>
FontRenderer* Factory(FontRequest* request, GDC* device) {
  const std::string engine = Text(kEngine);
  // Recorded before any check, so failed attempts show up too, along with the strict setting as it
  // stood at that moment.
  gWorld->attempts.push_back({engine, NameOf(request), StrictNow()});
  // A request made by another engine's handler is refused. A font can therefore come out only when
  // the manager pairs each factory with the request from the handler of the same engine.
  if (request->Kind() != kKind) return nullptr;
  for (const auto& [e, n] : gWorld->succeeds) {
    if (e == engine && n == NameOf(request)) return new FakeRenderer(engine + ":" + n, device);
  }
  return nullptr;
}

// Reads the name of a "Standard" description; answers null for any other.
template <const String& kEngine, int kKind>
FontRequest* Handler(const FontDescription& description, String& key) {
  gWorld->handled.push_back(Text(kEngine));
  auto* standard =
      static_cast<StandardFontDescription*>(description.As(FontDescriptionKind::kStandard));
  if (standard == nullptr) return nullptr;
  auto* request = new FakeRequest(kKind);
  request->name = standard->name;
  // The key carries the description's name but no engine: "Times" gives "Standard: Times" from all
  // three handlers. A font made by a fallback engine is thus filed under the same key as one made
  // by the named engine.
  key.AssignWStr(u"Standard: ");
  key.Append(standard->name);
  return request;
}

// The kind whose names may list alternatives.
const String& kTestKind = kFontSourceStandard;
// The fixture registers no handler for this kind, so it serves to probe lookups and searches that
// must find nothing.
constinit const String kOtherKind(String::kBorrow, u"Other");

// A manager with the system's three engines as fakes, each with a handler
// for the test kind.
struct Fixture {
  Fixture() {
    gWorld = &world;
    // The priorities set the fallback order, lowest first: Type1 at -100, TrueType at 1000, Type3
    // at 100000.
    manager.RegisterEngine(kFontEngineType1, &Factory<kFontEngineType1, FontRequest::kType1>, -100);
    manager.RegisterEngine(kFontEngineTrueType,
                           &Factory<kFontEngineTrueType, FontRequest::kTrueType>, 1000);
    manager.RegisterEngine(kFontEngineType3, &Factory<kFontEngineType3, FontRequest::kType3>,
                           100000);
    // Handlers are registered in the reverse of the priority order, so the attempts expected below
    // cannot come from registration order by accident.
    manager.RegisterSourceHandler(kFontEngineType3, kTestKind,
                                  &Handler<kFontEngineType3, FontRequest::kType3>);
    manager.RegisterSourceHandler(kFontEngineTrueType, kTestKind,
                                  &Handler<kFontEngineTrueType, FontRequest::kTrueType>);
    manager.RegisterSourceHandler(kFontEngineType1, kTestKind,
                                  &Handler<kFontEngineType1, FontRequest::kType1>);
    // The settings store is shared by the whole process, so every fixture starts from a known
    // value. A text is used because a search writes a boolean here: as long as "untouched" can be
    // read back, nothing has written the setting.
    GlobalSettings.Set(SectionFontSystem, KeyStrictTTSubst, SettingValue::OfText(u"untouched"));
  }
  // The handles of a test are declared after its fixture and are already released here, which
  // leaves the manager as the holder of the fonts.
  ~Fixture() { manager.FreeMemory(-1); }

  // Each call rewrites the name in the one shared description, so a record can be checked by
  // comparing its description pointer. The returned Ref takes over the caller's reference from
  // FindFont, and it is empty when no font was found.
  Ref<FontHandle> Find(const String& engine, const char16_t* name, bool useCache = true,
                       GDC* device = nullptr, const String& kind = kTestKind) {
    description->name.AssignWStr(name);
    return Ref<FontHandle>(manager.FindFont(
        engine, kind, FontDescription(FontDescriptionKind::kStandard, description.get()), device,
        useCache));
  }
  // Keeps four outcomes apart: no setting, the untouched text, and a boolean that is on or off.
  // StrictNow would report the first as false.
  std::string StrictSetting() {
    const SettingValue* v = GlobalSettings.Get(SectionFontSystem, KeyStrictTTSubst);
    if (v == nullptr) return "missing";
    if (v->kind == kSettingText) return Text(v->text);
    return v->Flag() ? "true" : "false";
  }

  // Declared before the manager and so destroyed after it: renderers deleted by the manager's
  // destructor still have a World to count in.
  World world;
  FontManager manager;
  Ref<StandardFontDescription> description{new StandardFontDescription};
};

TEST(FontManagerRegistration, FirstRegistrationStays) {
  Fixture f;
  EXPECT_EQ(f.manager.RegisterEngine(kFontEngineType1, nullptr, 5), 0);
  EXPECT_NE(f.manager.GetEngine(kFontEngineType1).factory, nullptr);
  EXPECT_EQ(f.manager.GetEngine(kFontEngineType1).priority, -100);
  EXPECT_EQ(f.manager.RegisterSourceHandler(kFontEngineType1, kTestKind, nullptr), 0);
  EXPECT_NE(f.manager.GetSourceHandler(kFontEngineType1, kTestKind), nullptr);
  EXPECT_EQ(f.manager.IsEngineRegistered(kFontEngineNone), 0);
  // An unknown engine yields a default entry instead of an error. Its priority is the largest int,
  // so it ranks behind any real one.
  EXPECT_EQ(f.manager.GetEngine(kFontEngineNone).priority, 2147483647);
  EXPECT_EQ(f.manager.GetEngine(kFontEngineNone).factory, nullptr);
  EXPECT_EQ(f.manager.HasSourceHandler(kFontEngineType1, kOtherKind), 0);
  EXPECT_EQ(f.manager.FirstSourceHandler(kOtherKind), 0);
  EXPECT_EQ(f.manager.CurrentHandlerEngine(), nullptr);

  std::vector<std::string> engines;
  for (int more = f.manager.FirstSourceHandler(kTestKind); more != 0;
       more = f.manager.NextSourceHandler()) {
    engines.push_back(Text(*f.manager.CurrentHandlerEngine()));
  }
  // Only the number of handlers is checked, since the walk promises no particular order.
  EXPECT_EQ(engines.size(), 3u);
  EXPECT_EQ(f.manager.CurrentHandlerEngine(), nullptr);  // past the end
  EXPECT_EQ(f.manager.NextSourceHandler(), 0);
  int count = 0;
  for (int more = f.manager.FirstEngine(); more != 0; more = f.manager.NextEngine()) ++count;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(f.manager.CurrentEngineName(), nullptr);

  // The kind's handler map goes with its last handler.
  f.manager.RegisterSourceHandler(kFontEngineType1, kOtherKind,
                                  &Handler<kFontEngineType1, FontRequest::kType1>);
  // Sources counts kinds, not handlers: the three handlers of the test kind make one entry and the
  // first handler of the other kind adds a second.
  EXPECT_EQ(f.manager.Sources().Count(), 2);
  f.manager.UnregisterSourceHandler(kFontEngineType1, kOtherKind);
  EXPECT_EQ(f.manager.Sources().Count(), 1);
  f.manager.UnregisterEngine(kFontEngineType3);
  EXPECT_EQ(f.manager.IsEngineRegistered(kFontEngineType3), 0);
}

// The order of attempts and the strict setting each saw.
TEST(FontManagerFind, NamedAttemptThenFallbackByPriority) {
  struct Case {
    const String* engine;
    std::vector<std::pair<std::string, std::string>> succeeds;
    std::vector<Attempt> expected;
    bool found;
    // FindFont leaves the setting as the last attempt had it and does not restore the earlier
    // value, so this column also tells which pass ended the search.
    const char* settingAfter;
  };
  // In the last case Type3 fails as the named engine with strict on, then Type1 fails and TrueType
  // succeeds with strict off. The search stops there, so Type3 is not tried a second time and the
  // setting stays "false".
  const Case cases[] = {
      // An engine that is not registered: straight to the fallback, strict off.
      {&kFontEngineNone,
       {},
       {{"Type1", "Times", false}, {"TrueType", "Times", false}, {"Type3", "Times", false}},
       false,
       "false"},
      // The named engine fails: tried again in the fallback, with strict off.
      {&kFontEngineTrueType,
       {},
       {{"TrueType", "Times", true},
        {"Type1", "Times", false},
        {"TrueType", "Times", false},
        {"Type3", "Times", false}},
       false,
       "false"},
      {&kFontEngineTrueType, {{"TrueType", "Times"}}, {{"TrueType", "Times", true}}, true, "true"},
      {&kFontEngineType3,
       {{"TrueType", "Times"}},
       {{"Type3", "Times", true}, {"Type1", "Times", false}, {"TrueType", "Times", false}},
       true,
       "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(*c.engine));
    // A fresh fixture for each row, because a font cached by one row would answer the next without
    // any attempt.
    Fixture f;
    f.world.succeeds = c.succeeds;
    Ref<FontHandle> h = f.Find(*c.engine, u"Times");
    EXPECT_EQ(bool(h), c.found);
    EXPECT_EQ(f.world.attempts, c.expected);
    EXPECT_EQ(f.StrictSetting(), c.settingAfter);
    if (h) {
      // One reference belongs to the manager's record and one to `h`.
      EXPECT_EQ(h->RefCount(), 2u);
      FontRecord* record = f.manager.FindRecord(h.get());
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(Text(record->key), "Standard: Times");
      EXPECT_EQ(record->description, f.description.get());
      EXPECT_EQ(record->descriptionKind, FontDescriptionKind::kStandard);
    }
  }
}

// "A;B;C": each name with the named engine and then the fallback; strict on
// for the named attempts and for the fallback passes while alternatives remain.
TEST(FontManagerFind, AlternativesAndTheStrictSequence) {
  Fixture f;
  // Only the very last attempt can succeed, so the search has to walk the full sequence: three
  // names with one named and three fallback attempts each, twelve in all.
  f.world.succeeds = {{"Type3", "Courier"}};
  Ref<FontHandle> h = f.Find(kFontEngineTrueType, u"Arial;Helvetica;Courier");
  ASSERT_TRUE(h);
  const std::vector<Attempt> expected = {
      {"TrueType", "Arial", true},     {"Type1", "Arial", true},
      {"TrueType", "Arial", true},     {"Type3", "Arial", true},
      {"TrueType", "Helvetica", true}, {"Type1", "Helvetica", true},
      {"TrueType", "Helvetica", true}, {"Type3", "Helvetica", true},
      {"TrueType", "Courier", true},   {"Type1", "Courier", false},
      {"TrueType", "Courier", false},  {"Type3", "Courier", false},
  };
  EXPECT_EQ(f.world.attempts, expected);
  FontRecord* record = f.manager.FindRecord(h.get());
  ASSERT_NE(record, nullptr);
  // The record keeps the caller's description with the whole list.
  EXPECT_EQ(record->description, f.description.get());
  EXPECT_EQ(Text(f.description->name), "Arial;Helvetica;Courier");
  // The font is filed under the single name that worked, not under the whole list, and its engine
  // is the one that made it, not the one asked for.
  EXPECT_EQ(Text(record->key), "Standard: Courier");
  EXPECT_EQ(Text(record->engine), "Type3");
  // Nothing found: every alternative used up.
  Fixture g;
  EXPECT_FALSE(g.Find(kFontEngineType1, u"A;B"));
  // Two names with four attempts each. The fallback for "B" has no alternative left after it, so
  // strict ends up off.
  EXPECT_EQ(g.world.attempts.size(), 8u);
  EXPECT_EQ(g.StrictSetting(), "false");
}

TEST(FontManagerFind, CacheHitsAddAReferenceAndWriteNothing) {
  Fixture f;
  FakeDevice device;
  f.world.succeeds = {{"Type1", "Times"}};
  Ref<FontHandle> first = f.Find(kFontEngineType1, u"Times");
  ASSERT_TRUE(first);
  // The first search wrote a boolean, so the marker text is put back before the cached search is
  // watched.
  GlobalSettings.Set(SectionFontSystem, KeyStrictTTSubst, SettingValue::OfText(u"untouched"));
  f.world.attempts.clear();
  Ref<FontHandle> second = f.Find(kFontEngineType1, u"Times");
  EXPECT_EQ(second.get(), first.get());
  // The manager, `first` and `second` hold one each.
  EXPECT_EQ(first->RefCount(), 3u);
  EXPECT_TRUE(f.world.attempts.empty());
  EXPECT_EQ(f.StrictSetting(), "untouched");
  // Without the cache a second font is made.
  Ref<FontHandle> third = f.Find(kFontEngineType1, u"Times", false);
  EXPECT_NE(third.get(), first.get());
  // Both fonts now share the key "Standard: Times". Either may answer a later cached search, so
  // the checks below look at the handle that comes back and not at `first`.
  EXPECT_EQ(f.manager.FontCount(), 2);

  // A hit with a device binds the renderer, reloading a released one first.
  f.manager.ReleaseFontsOfSource(kTestKind);
  EXPECT_EQ(first->renderer, nullptr);
  Ref<FontHandle> without = f.Find(kFontEngineType1, u"Times");
  EXPECT_EQ(without->renderer, nullptr);  // no device: returned as it is
  const int attachedBefore = f.world.attached;
  Ref<FontHandle> with = f.Find(kFontEngineType1, u"Times", true, &device);
  ASSERT_NE(with->renderer, nullptr);
  EXPECT_EQ(with->renderer->GetDevice(), &device);
  EXPECT_GT(f.world.attached, attachedBefore);
}

TEST(FontManagerFind, PlainAndMissingKinds) {
  Fixture f;
  f.world.succeeds = {{"TrueType", "Ready"}};
  // Without a handler for the kind no request can be made, so the search ends before any factory
  // runs.
  EXPECT_FALSE(f.Find(kFontEngineType1, u"Times", true, nullptr, kOtherKind));
  EXPECT_TRUE(f.world.attempts.empty());

  Ref<FakeRequest> ready(new FakeRequest(FontRequest::kTrueType));
  ready->name.AssignWStr(u"Ready");
  const FontDescription plain(FontDescriptionKind::kRequest, ready.get());
  Ref<FontHandle> h(
      f.manager.FindFont(kFontEngineTrueType, kFontSourcePlain, plain, nullptr, true));
  ASSERT_TRUE(h);
  // A plain font gets its key from the source kind and the engine name; the request's own name
  // "Ready" plays no part in it.
  EXPECT_EQ(Text(f.manager.FindRecord(h.get())->key), "Plain TrueType");
  EXPECT_EQ(f.manager.FindRecord(h.get())->request, ready.get());
  Ref<FontHandle> again(
      f.manager.FindFont(kFontEngineTrueType, kFontSourcePlain, plain, nullptr, true));
  EXPECT_EQ(again.get(), h.get());
  // A plain request has no fallback: the engine is not registered, and TrueType is not tried
  // although it could make "Ready".
  EXPECT_FALSE(
      Ref<FontHandle>(f.manager.FindFont(kFontEngineNone, kFontSourcePlain, plain, nullptr, true)));
  EXPECT_EQ(f.StrictSetting(), "untouched");
}

TEST(FontManagerFind, ReloadKeepsTheHandleAndItsOldRendererWhenNothingIsMade) {
  Fixture f;
  f.world.succeeds = {{"Type1", "Times"}};
  Ref<FontHandle> h = f.Find(kFontEngineType1, u"Times");
  FontRenderer* old = h->renderer;
  f.manager.ReleaseFontsOfSource(kTestKind);
  ASSERT_EQ(h->renderer, nullptr);

  // With no entry left every factory fails. The release took the renderer out of the handle but
  // did not delete it, so the failed reload can put the same one back.
  f.world.succeeds.clear();
  f.manager.ReloadFont(h.get());
  EXPECT_EQ(h->renderer, old);
  EXPECT_EQ(f.world.deleted, 0);

  f.manager.ReleaseFontsOfSource(kTestKind);
  f.world.succeeds = {{"Type1", "Times"}};
  f.manager.ReloadFont(h.get());
  ASSERT_NE(h->renderer, nullptr);
  EXPECT_NE(h->renderer, old);
  EXPECT_EQ(f.world.deleted, 1);  // the old renderer went with its record
  // The reload leaves one record, still tied to the handle the user already holds, and the
  // reference count stays at two.
  EXPECT_EQ(f.manager.FontCount(), 1);
  EXPECT_EQ(f.manager.FindRecord(h.get())->renderer, h->renderer);
  EXPECT_EQ(h->RefCount(), 2u);

  // A renderer that must stay is not taken away.
  static_cast<FakeRenderer*>(h->renderer)->releasable = false;
  f.manager.ReleaseFontsOfSource(kTestKind);
  EXPECT_NE(h->renderer, nullptr);
  f.manager.ReleaseFontsOfSource(kOtherKind);
  EXPECT_NE(h->renderer, nullptr);
}

// A font held through a counted reference survives memory releases; once
// the holder lets go, the next release at level -1 deletes it.
TEST(FontManagerFind, HeldHandlesSurviveMemoryReleases) {
  Fixture f;
  f.world.succeeds = {{"Type1", "Times"}, {"Type1", "Courier"}};
  Ref<FontHandle> held = f.Find(kFontEngineType1, u"Times");
  // The returned Ref is a temporary and drops its reference at the end of the statement.
  f.Find(kFontEngineType1, u"Courier");  // released at once: the manager's alone
  EXPECT_EQ(f.manager.FontCount(), 2);
  EXPECT_EQ(f.manager.FreeMemory(0), 0);
  // Courier is deleted because the manager alone holds it. Times stays, so the answer is -1: a
  // font is still kept.
  EXPECT_EQ(f.manager.FreeMemory(-1), -1);
  EXPECT_EQ(f.manager.FontCount(), 1);
  ASSERT_NE(held->renderer, nullptr);
  held->renderer->SetFontSize(12);  // still alive
  // The copy has its own reference, so resetting `held` does not yet give the font up, and the
  // next release still answers -1.
  Ref<FontHandle> copy = held.Copy();
  held.reset();
  EXPECT_EQ(f.manager.FreeMemory(-1), -1);
  copy.reset();
  EXPECT_EQ(f.manager.FreeMemory(-1), 0);
  EXPECT_EQ(f.manager.FontCount(), 0);
  EXPECT_EQ(f.world.deleted, 2);
}

TEST(FontManagerFind, FontInformationCursor) {
  Fixture f;
  String key(u"k", -1, 0), description(u"d", -1, 0);
  EXPECT_EQ(f.manager.FirstFont(), 0);
  // With no current font the call leaves both strings as they were, which the preset "k" and "d"
  // make visible. The same holds after the cursor has run past the end.
  f.manager.GetCurrentFontInfo(key, description);
  EXPECT_EQ(Text(key), "k");
  EXPECT_EQ(Text(description), "d");
  f.world.succeeds = {{"Type1", "Times"}};
  Ref<FontHandle> h = f.Find(kFontEngineType1, u"Times");
  ASSERT_EQ(f.manager.FirstFont(), -1);
  f.manager.GetCurrentFontInfo(key, description);
  EXPECT_EQ(Text(key), "Standard: Times");
  EXPECT_EQ(Text(description), "Type1:Times");
  EXPECT_EQ(f.manager.NextFont(), 0);
  key.AssignWStr(u"past");
  f.manager.GetCurrentFontInfo(key, description);
  EXPECT_EQ(Text(key), "past");
}

}  // namespace
