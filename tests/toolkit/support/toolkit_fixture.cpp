/*
 * Builds the process-wide state that a toolkit test needs on top of the window harness: fixed
 * fonts, an empty scheme table, a dispatcher, then an application. TearDown deletes the last two
 * in reverse order and reads the message box log afterwards, so boxes raised during deletion count
 * too. Logged boxes are matched with the expected texts, and a leftover on either side fails the
 * test.
 */
#include "tests/toolkit/support/toolkit_fixture.h"

#include <algorithm>

#include "platform/win_font.h"
#include "tests/support/test_support.h"
#include "toolkit/scheme.h"

namespace tktest {

namespace {

const char* const kFixedFaceFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

}  // namespace

bool InstallFixedUiFaces() {
  // Installed once and kept: fonts the font manager caches between tests
  // stay realised on these faces.
  static const bool installed = [] {
    for (const char* path : kFixedFaceFiles) {
      std::string bytes;
      if (!testsupport::ReadFileBytes(path, &bytes)) return false;
      if (AddFontMemoryResourceW(bytes.data(), static_cast<DWORD>(bytes.size()), u"Tahoma") ==
          nullptr)
        return false;
    }
    // A failure is kept as well: later calls answer false without trying again.
    return true;
  }();
  return installed;
}

void ToolkitTest::SetUp() {
  WindowTest::SetUp();
  // A fatal assertion in the base SetUp returns from that function alone, so this one has to stop
  // by itself.
  if (HasFatalFailure()) return;
  Host().SetTimerWaitLimit(TimerWaitLimit());
  ASSERT_TRUE(InstallFixedUiFaces()) << "fonts-dejavu-core is needed (scripts/setup)";
  ASSERT_EQ(GetDispatcher(), nullptr) << "a dispatcher left over by another test";
  ASSERT_EQ(GetApplication(), nullptr) << "an application left over by another test";
  // The scheme table is process-wide: every test starts from an empty one,
  // which the application's Init fills.
  GScheme::ResetTable();
  dispatcher_ = new Dispatcher;
  ASSERT_EQ(GetDispatcher(), dispatcher_);
  app_ = MakeApplication();
  ASSERT_NE(app_, nullptr);
  // Without Init the scheme table stays empty.
  if (InitApplication()) {
    ASSERT_EQ(app_->Init(nullptr), 1);
  }
}

void ToolkitTest::TearDown() {
  // Deleting null does nothing, so a test may have deleted either object early if it cleared the
  // pointer.
  delete app_;
  app_ = nullptr;
  delete dispatcher_;
  dispatcher_ = nullptr;
  SetDispatcher(nullptr);
  SetApplication(nullptr);
  CheckMessageBoxes();
  for (const std::u16string& text : expectedBoxes_)
    ADD_FAILURE() << "expected message box did not come: " << testsupport::Utf8(text);
  expectedBoxes_.clear();
  boxesChecked_ = 0;
  WindowTest::TearDown();
}

void ToolkitTest::CheckMessageBoxes() {
  if (!host_) return;
  const auto& log = Host().MessageBoxLog();
  for (; boxesChecked_ < log.size(); ++boxesChecked_) {
    const winhost::MessageBoxRecord& box = log[boxesChecked_];
    auto it = std::find(expectedBoxes_.begin(), expectedBoxes_.end(), box.text);
    if (it != expectedBoxes_.end()) {
      // One box uses up one announcement: a text that comes twice must be announced twice.
      expectedBoxes_.erase(it);
      continue;
    }
    ADD_FAILURE() << "unexpected message box: \"" << testsupport::Utf8(box.text)
                  << "\" caption \"" << testsupport::Utf8(box.caption) << "\"";
  }
}

std::string ToolkitTest::AsciiMap(int x, int y, int w, int h,
                                  const std::map<std::uint32_t, char>& legend) const {
  std::string out;
  for (int row = 0; row < h; ++row) {
    if (row > 0) out += '\n';
    for (int col = 0; col < w; ++col) {
      auto it = legend.find(host_->PixelAt(x + col, y + row));
      out += it != legend.end() ? it->second : '?';
    }
  }
  return out;
}

}  // namespace tktest
