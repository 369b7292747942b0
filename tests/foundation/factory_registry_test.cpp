/*
 * Checks how a spec of the form "kind*rest" is split and how a registry turns it into an object.
 * Create looks up the part before the star, compares the entry's allowed flag with the caller's
 * restricted flag, and only then runs the factory. Most cases use a registry of their own, so they
 * cannot disturb each other. The last one uses the global registry, which RegisterStreamKinds has
 * to fill before any lookup, and reads real files through the streams it makes.
 */
#include "foundation/factory_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_stream.h"
#include "tests/foundation/text_helpers.h"
#include "tests/support/test_support.h"

namespace {

String S(const std::u16string& s) { return String(s.c_str(), -1, 0); }
// Widens byte by byte, which is right for ASCII text only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Two factories that both make nothing: the tests compare their addresses to see which
// registration survived.
void* MakeNothing(const String&) { return nullptr; }
void* MakeOther(const String&) { return nullptr; }

TEST(FactoryRegistry, SplitKindSpec) {
  struct Case {
    std::u16string spec;
    int result;
    std::string kind;
    std::string rest;
  } cases[] = {
      {u"file*C:\\a.pdf", -1, "file", "C:\\a.pdf"},
      {u"*x", -1, "", "x"},
      {u"kind*", -1, "kind", ""},
      {u"a*b*c", -1, "a", "b*c"},
      {u"no star", 0, "untouched", "untouched"},
      {u"", 0, "untouched", "untouched"},
  };
  // The outputs start as "untouched" to show that a spec without a star leaves them alone. Only
  // the first star splits, so "a*b*c" gives "a" and "b*c".
  for (const auto& c : cases) {
    String kind(u"untouched", -1, 0), rest(u"untouched", -1, 0);
    EXPECT_EQ(SplitKindSpec(S(c.spec), kind, rest), c.result) << U8(c.spec);
    EXPECT_EQ(U8(kind), c.kind);
    EXPECT_EQ(U8(rest), c.rest);
  }
}

TEST(FactoryRegistry, RegisterKeepsTheFirstEntry) {
  FactoryRegistry registry;
  const FactoryEntry* first = registry.Register(S(u"file"), 7, -1, MakeNothing);
  ASSERT_NE(first, nullptr);
  // Differs from the first registration in context, flag and factory, so a partial overwrite would
  // show in the checks below.
  const FactoryEntry* again = registry.Register(S(u"file"), 9, 0, MakeOther);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->context, 7);
  EXPECT_EQ(first->factory, &MakeNothing);
  EXPECT_EQ(registry.Find(S(u"file")), first);
  // Kinds are matched with regard to case.
  EXPECT_EQ(registry.Find(S(u"File")), nullptr);
  EXPECT_EQ(registry.Unregister(S(u"file")), -1);
  EXPECT_EQ(registry.Find(S(u"file")), nullptr);
  EXPECT_EQ(registry.Unregister(S(u"file")), 0);
}

TEST(FactoryRegistry, RestrictedModeRefusesKindsNotAllowed) {
  FactoryRegistry registry;
  // Static, so that the lambda needs no capture and can convert to a plain function pointer. It is
  // reset by hand because a static outlives a repeated run of the test.
  static int made;
  made = 0;
  auto factory = [](const String&) -> void* {
    ++made;
    return &made;
  };
  registry.Register(S(u"open"), 0, -1, factory);
  registry.Register(S(u"closed"), 0, 0, factory);
  struct Case {
    std::u16string spec;
    std::int16_t restricted;
    bool made;
  } cases[] = {
      {u"open*x", 0, true},     {u"open*x", 1, true},     {u"closed*x", 0, true},
      {u"closed*x", -1, false}, {u"missing*x", 0, false}, {u"open", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry.Create(S(c.spec), c.restricted) != nullptr, c.made) << U8(c.spec);
  }
  // Only the first three rows reach a factory. A refused kind must be turned away before its
  // factory runs, not have its object dropped afterwards.
  EXPECT_EQ(made, 3);
}

TEST(FactoryRegistry, StreamKindsMakeWorkingStreams) {
  std::string dir = testsupport::ScratchDir("factory_registry");
  ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/a.pdf", "%PDF-1.4"));
  RegisterStreamKinds();
  RegisterStreamKinds();  // a second registration changes nothing
  const FactoryEntry* file = GlobalFactoryRegistry.Find(S(u"file"));
  const FactoryEntry* mapped = GlobalFactoryRegistry.Find(S(u"mmaped"));
  ASSERT_NE(file, nullptr);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(file->context, -1);
  EXPECT_EQ(file->allowed, -1);
  EXPECT_EQ(file->factory, &CreateFileStream);
  EXPECT_EQ(mapped->factory, &CreateMappedFileStream);
  for (const char16_t* kind : {u"file*", u"mmaped*"}) {
    std::u16string spec = kind + Wide(dir) + u"/a.pdf";
    // Create answers an untyped pointer, so the caller has to know the kind's base type, and the
    // test deletes each stream itself.
    auto* stream = static_cast<InputStream*>(GlobalFactoryRegistry.Create(S(spec), -1));
    ASSERT_NE(stream, nullptr) << U8(spec);
    EXPECT_EQ(stream->Ok(), -1);
    EXPECT_EQ(stream->Size(), 8u);
    EXPECT_EQ(stream->GetChar(), '%');
    delete stream;
    // A missing file still makes a stream, one that says it is not ok.
    auto* missing = static_cast<InputStream*>(
        GlobalFactoryRegistry.Create(S(kind + Wide(dir) + u"/none.pdf"), 0));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Ok(), 0);
    delete missing;
  }
}

}  // namespace
