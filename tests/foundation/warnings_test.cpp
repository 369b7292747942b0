/*
 * Checks that a reported warning goes to the innermost live WarningCollector and that Ref keeps
 * the count of a RefCounted object right. A collector listens from its construction to the end of
 * its scope, so the nested blocks decide which one gets a report.
 */
#include "foundation/warnings.h"

#include <gtest/gtest.h>

#include "foundation/ref.h"
#include "foundation/ref_counted.h"

namespace {

TEST(Warnings, NothingHappensWithoutAListener) {
  ASSERT_FALSE(warnings::Listening());
  warnings::Report(WarningCode::kObjectNotFound, "object 3");
  warnings::Reportf(WarningCode::kStreamDecodeError, "stream %d", 4);
}

TEST(Warnings, CollectorsNestAndRestore) {
  WarningCollector outer;
  {
    WarningCollector inner;
    warnings::Reportf(WarningCode::kStreamDecodeError, "stream %d ended early", 7);
    ASSERT_EQ(inner.Count(), 1u);
    EXPECT_EQ(inner.Warnings()[0].text, "stream 7 ended early");
    EXPECT_TRUE(inner.Has(WarningCode::kStreamDecodeError));
  }
  // The report made while inner was alive must not have reached outer as well.
  EXPECT_TRUE(outer.Empty());
  warnings::Report(WarningCode::kImageNotDrawn, nullptr);
  EXPECT_TRUE(outer.Has(WarningCode::kImageNotDrawn));
  EXPECT_STREQ(warnings::CodeName(WarningCode::kImageNotDrawn), "image-not-drawn");
}

TEST(Warnings, CollectorKeepsACappedNumberButCountsAll) {
  WarningCollector collector;
  for (std::size_t i = 0; i < WarningCollector::kMaxKept + 5; ++i) {
    warnings::Report(WarningCode::kBudgetCap, "cap");
  }
  EXPECT_EQ(collector.Count(), WarningCollector::kMaxKept + 5);
  EXPECT_EQ(collector.Warnings().size(), WarningCollector::kMaxKept);
}

// Adds one to an outside counter on destruction, so a test can see that an object died exactly
// once.
struct Counted : RefCounted {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

TEST(RefHolder, ReleasesOnEveryPathAndMovesOwnership) {
  int deaths = 0;
  {
    Ref<Counted> a(new Counted(&deaths));
    Ref<Counted> b = a.Copy();
    EXPECT_EQ(a->RefCount(), 2u);
    Ref<Counted> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(c.get(), a.get());
  }
  EXPECT_EQ(deaths, 1);
  Counted* raw = new Counted(&deaths);
  {
    // Share adds a reference, while the plain constructor takes over the one the object already
    // has.
    Ref<Counted> shared = Ref<Counted>::Share(raw);
    EXPECT_EQ(raw->RefCount(), 2u);
  }
  EXPECT_EQ(raw->RefCount(), 1u);
  Ref<Counted> back(raw);
  // release() empties the holder without lowering the count, so the last reference is given back
  // by hand.
  Counted* handed = back.release();
  EXPECT_FALSE(back);
  handed->Release();
  EXPECT_EQ(deaths, 2);
}

}  // namespace
