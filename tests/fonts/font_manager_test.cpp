/*
 * Adds fonts to a FontManager directly, without engines or searches, and follows who owns the
 * renderer, request, description and handle. AddFont gives back a handle with two references, one
 * for the manager and one for the caller, and its record takes a reference to the request and
 * description. The tests then undo this through Release, RemoveFont, FreeMemory or the manager's
 * destructor, and read from a RendererLog which renderers were deleted or asked for memory.
 * Request and description counts must fall back to one, the reference that Font keeps.
 */
#include "fonts/font_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "foundation/allocator.h"
#include "foundation/memory_consumer.h"

namespace {

// A renderer that reports what happens to it.
struct RendererLog {
  int deleted = 0;
  std::vector<int> freeLevels;
};

class TestRenderer : public FontRenderer {
 public:
  TestRenderer(RendererLog* log, int freed = 0) : log_(log), freed_(freed) {}
  ~TestRenderer() override { ++log_->deleted; }
  int FreeMemory(int level) override {
    log_->freeLevels.push_back(level);
    // Zero says that nothing was freed; any other value counts as memory gained.
    return freed_;
  }

 private:
  RendererLog* log_;
  int freed_;
};

class TestRequest : public FontRequest {
 public:
  int Kind() const override { return kType1; }
};

class TestDescription : public RefCounted {};

// Keeps one reference of its own to the request and description it made.
struct Font {
  TestRequest* request = new TestRequest;
  TestDescription* description = new TestDescription;
  // Releases instead of deleting, because a manager may still have records that refer to both
  // objects.
  ~Font() {
    request->Release();
    description->Release();
  }
};

String Str(const char16_t* s) { return String(s, -1, 0); }

FontDescription Tag(RefCounted* description) {
  return FontDescription(FontDescriptionKind::kGui, description);
}

// Repeated calls use the same key by default. AddFont does not merge them: each call makes its own
// record and handle.
FontHandle* Add(FontManager& manager, FontRenderer* renderer, Font& font,
                const char16_t* key = u"PDF_T1: Helvetica") {
  return manager.AddFont(renderer, font.request, Tag(font.description), Str(key), Str(u"PDF"),
                         Str(u"Type1"));
}

TEST(FontManager, StartsEmptyAndRegistersAsMemoryConsumer) {
  // Other consumers may already be registered, so the test compares against the count it starts
  // with. The inner scope ends the manager's life before the last comparison.
  const int before = RegisteredConsumerCount();
  {
    FontManager manager;
    EXPECT_EQ(RegisteredConsumerCount(), before + 1);
    EXPECT_EQ(manager.FontCount(), 0);
    for (int buckets : {manager.Engines().BucketCount(), manager.Sources().BucketCount(),
                        manager.Records().BucketCount()}) {
      EXPECT_EQ(buckets, 64);
    }
    EXPECT_EQ(manager.Engines().Count(), 0);
    EXPECT_EQ(manager.Sources().Count(), 0);
    EXPECT_DOUBLE_EQ(manager.Records().LoadFactor(), 0.75);
    const String blah = Str(u"blah");
    const FontEngineEntry missing = manager.Engines().Get(&blah);
    EXPECT_EQ(missing.factory, nullptr);
    EXPECT_EQ(missing.priority, 2147483647);
  }
  EXPECT_EQ(RegisteredConsumerCount(), before);
}

TEST(FontManager, AddFontKeepsARecordAndAHandleOfTwoReferences) {
  FontManager manager;
  RendererLog log;
  Font font;
  auto* renderer = new TestRenderer(&log);
  FontHandle* handle = Add(manager, renderer, font);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->RefCount(), 2u);
  EXPECT_EQ(handle->renderer, renderer);
  EXPECT_EQ(font.request->RefCount(), 2u);
  EXPECT_EQ(font.description->RefCount(), 2u);
  FontRecord* record = manager.FindRecord(handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->renderer, renderer);
  EXPECT_EQ(record->request, font.request);
  EXPECT_EQ(record->description, font.description);
  EXPECT_EQ(StringEquals(record->key, Str(u"PDF_T1: Helvetica")), 1);
  EXPECT_EQ(StringEquals(record->sourceKind, Str(u"PDF")), 1);
  EXPECT_EQ(StringEquals(record->engine, Str(u"Type1")), 1);
  EXPECT_EQ(manager.FontCount(), 1);

  // The caller's release leaves the font with the manager alone.
  EXPECT_EQ(handle->Release(), 1u);
  EXPECT_EQ(log.deleted, 0);
  // The manager's own release removes the font with its handle.
  handle->Release();
  // The count went from two to one to zero. Reaching zero makes the handle have its record
  // removed, which deletes the renderer and drops the references to request and description, so
  // `handle` must not be used from here on.
  EXPECT_EQ(log.deleted, 1);
  EXPECT_EQ(manager.FontCount(), 0);
  EXPECT_EQ(font.request->RefCount(), 1u);
  EXPECT_EQ(font.description->RefCount(), 1u);
}

TEST(FontManager, RemoveFontOfAHandleWithoutRecordDoesNothing) {
  FontManager manager;
  RendererLog log;
  Font font;
  FontHandle* handle = Add(manager, new TestRenderer(&log), font);
  FontHandle stranger(nullptr, nullptr);
  // The handle lives on the stack, so it is marked static to keep reference counting from ever
  // deleting it.
  stranger.MakeStatic();
  manager.RemoveFont(&stranger);
  EXPECT_EQ(manager.FontCount(), 1);
  manager.RemoveFont(handle);
  EXPECT_EQ(manager.FontCount(), 0);
  // RemoveFont deletes the record and the renderer but not the handle, whose two references are
  // still counted. The user's pointer stays valid and merely has no renderer, and the test has to
  // delete the handle itself.
  EXPECT_EQ(handle->renderer, nullptr);
  EXPECT_EQ(log.deleted, 1);
  manager.RemoveFont(handle);  // a second time: nothing
  handle->MakeStatic();
  delete handle;
}

TEST(FontManager, FreeMemoryLevelZeroAsksEveryRendererToDropCaches) {
  struct Case {
    std::vector<int> freed;  // what each renderer answers
    int expected;
  };
  // One renderer that freed something is enough for -1: answers of 0, 1, 0 give -1, while 0, 0, 0
  // give 0.
  const Case cases[] = {{{}, 0}, {{0}, 0}, {{0, 0, 0}, 0}, {{0, 1, 0}, -1}, {{-1}, -1}};
  for (const Case& c : cases) {
    FontManager manager;
    RendererLog log;
    std::vector<std::unique_ptr<Font>> fonts;
    std::vector<FontHandle*> handles;
    for (int freed : c.freed) {
      fonts.push_back(std::make_unique<Font>());
      handles.push_back(Add(manager, new TestRenderer(&log, freed), *fonts.back()));
    }
    EXPECT_EQ(manager.FreeMemory(0), c.expected);
    // One entry for each renderer shows that the manager goes on asking after one has already
    // freed memory.
    EXPECT_EQ(log.freeLevels, std::vector<int>(c.freed.size(), 0));
    EXPECT_EQ(log.deleted, 0);  // level 0 deletes no font
    for (FontHandle* h : handles) h->Release();
  }
}

// Level -1 deletes every font that only the manager holds and lets the others
// drop their caches; it answers whether the manager still holds a font.
TEST(FontManager, FreeMemoryDeepLevelDeletesFontsOnlyTheManagerHolds) {
  struct Case {
    int heldByUsers;
    int heldByManagerOnly;
    int expected;
  };
  // With two held and three idle fonts, the three are deleted, two remain and the answer is -1.
  // With only idle fonts nothing remains, so the answer is 0 even though memory was freed.
  const Case cases[] = {{0, 0, 0}, {0, 3, 0}, {2, 0, -1}, {2, 3, -1}, {1, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.heldByUsers << " held, " << c.heldByManagerOnly << " manager only");
    FontManager manager;
    RendererLog usedLog, idleLog;
    Font font;
    std::vector<FontHandle*> held;
    for (int i = 0; i < c.heldByUsers; ++i)
      held.push_back(Add(manager, new TestRenderer(&usedLog), font));
    for (int i = 0; i < c.heldByManagerOnly; ++i)
      Add(manager, new TestRenderer(&idleLog), font)->Release();
    EXPECT_EQ(manager.FreeMemory(-1), c.expected);
    EXPECT_EQ(idleLog.deleted, c.heldByManagerOnly);
    EXPECT_EQ(usedLog.deleted, 0);
    EXPECT_EQ(manager.FontCount(), c.heldByUsers);
    for (int level : usedLog.freeLevels) EXPECT_EQ(level, -1);
    // A held renderer may be asked more than once during one call, so only a lower bound is
    // checked.
    EXPECT_GE(int(usedLog.freeLevels.size()), c.heldByUsers);
    for (FontHandle* h : held) {
      EXPECT_NE(h->renderer, nullptr);
      h->Release();
    }
    // With the users' references gone the same call now deletes the remaining fonts as well.
    EXPECT_EQ(manager.FreeMemory(-1), 0);
    EXPECT_EQ(usedLog.deleted, c.heldByUsers);
    EXPECT_EQ(font.request->RefCount(), 1u);
  }
}

// The allocators' request for memory reaches the manager through the
// consumer registry.
TEST(FontManager, AnswersTheAllocatorsThroughTheConsumerRegistry) {
  FontManager manager;
  RendererLog log;
  Font font;
  Add(manager, new TestRenderer(&log), font)->Release();
  FreeConsumerMemory(-1);
  EXPECT_EQ(log.deleted, 1);
  EXPECT_EQ(manager.FontCount(), 0);
}

// Destruction deletes every font, also those still held; a handle released
// after its manager is gone finds no manager and no renderer.
TEST(FontManager, DestructionDeletesEveryFontAndOrphansHeldHandles) {
  // The log and the font's objects are declared outside the inner scope, so they are still there
  // when the manager's destructor deletes the renderers.
  RendererLog log;
  Font font;
  FontHandle* held = nullptr;
  {
    FontManager manager;
    Add(manager, new TestRenderer(&log), font)->Release();
    held = Add(manager, new TestRenderer(&log), font);
    Add(manager, new TestRenderer(&log), font)->Release();
    EXPECT_EQ(manager.FontCount(), 3);
  }
  EXPECT_EQ(log.deleted, 3);
  EXPECT_EQ(font.request->RefCount(), 1u);
  EXPECT_EQ(font.description->RefCount(), 1u);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->renderer, nullptr);
  // The destructor cuts the handle loose without giving back the manager's reference, so two
  // releases are needed to free it.
  EXPECT_EQ(held->RefCount(), 2u);
  held->Release();
  held->Release();  // deletes the handle; no manager to tell
}

// "Plain" fonts come without a separate description.
TEST(FontManager, AddFontWithoutRequestOrDescription) {
  FontManager manager;
  RendererLog log;
  FontHandle* handle = manager.AddFont(new TestRenderer(&log), nullptr, FontDescription(),
                                       Str(u"Plain Type1"), Str(u"Plain"), Str(u"Type1"));
  ASSERT_NE(handle, nullptr);
  handle->Release();
  EXPECT_EQ(manager.FreeMemory(-1), 0);
  EXPECT_EQ(log.deleted, 1);
}

// When no handle can be had the font is not kept, and its renderer is not lost.
TEST(FontManager, AddFontWithoutMemoryDeletesTheRenderer) {
  FontManager manager;
  RendererLog log;
  Font font;
  // The strings and the renderer are made before failures are switched on. Otherwise their own
  // allocations would use up the two failures meant for the handle.
  const String key = Str(u"PDF_T1: Helvetica"), kind = Str(u"PDF"), engine = Str(u"Type1");
  auto* renderer = new TestRenderer(&log);
  HeapAllocator::InjectFailures(2);  // the handle's allocation and its retry
  FontHandle* handle =
      manager.AddFont(renderer, font.request, Tag(font.description), key, kind, engine);
  // Switches injection off again so that later allocations work whatever AddFont used up.
  HeapAllocator::InjectFailures(0);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(log.deleted, 1);
  EXPECT_EQ(manager.FontCount(), 0);
  EXPECT_EQ(font.request->RefCount(), 1u);
  EXPECT_EQ(font.description->RefCount(), 1u);
}

TEST(FontManager, GlobalManagerIsRegisteredAndEmpty) {
  EXPECT_EQ(GlobalFontManager.FontCount(), 0);
  EXPECT_EQ(GlobalFontManager.Engines().Count(), 0);
  EXPECT_EQ(GlobalFontManager.FreeMemory(0), 0);
  EXPECT_EQ(GlobalFontManager.FreeMemory(-1), 0);
}

}  // namespace
