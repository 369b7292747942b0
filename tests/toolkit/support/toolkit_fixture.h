// The fixture of the toolkit's tests (and of the controls' and the viewer's):
// every test gets the window system afresh over a headless back end (the
// harness of tests/platform), a Dispatcher and an initialised application,
// and fixed faces installed as "Tahoma", so that text widths and pictures do
// not depend on the fonts a machine has. Any message box a test did not
// announce with ExpectMessageBox fails it: the toolkit's diagnostics come as
// message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/window_test_harness.h"
#include "toolkit/application.h"
#include "toolkit/dispatcher.h"

namespace tktest {

// DejaVu Sans (regular and bold) installed under the face name "Tahoma",
// once per process; false when the files cannot be read.
bool InstallFixedUiFaces();

class ToolkitTest : public wintest::WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The objects under test. A test may delete them early (and set the
  // pointer to null) to test teardown order.
  Dispatcher* dispatcher_ = nullptr;
  GApplication* app_ = nullptr;
  GApplication& App() { return *app_; }

  // Overridables: the application object to make, and whether to Init it.
  virtual GApplication* MakeApplication() { return new GApplication; }
  virtual bool InitApplication() { return true; }
  // Timer-only waits of the idle script before a loop counts as stuck.
  virtual int TimerWaitLimit() { return 200; }

  // A message box with this text is expected (once); unannounced boxes and
  // announced ones that never came fail the test.
  void ExpectMessageBox(const std::u16string& text) { expectedBoxes_.push_back(text); }
  // Checks the box log now (TearDown does it too); the checked boxes are
  // not checked again.
  void CheckMessageBoxes();

  // Pumps messages: paints, posted messages, input.
  int Flush() { return Pump(true); }

  // An ASCII map of the composed screen's rectangle: each pixel's colour
  // looked up in the legend ('?' for colours not in it), rows joined by '\n'.
  std::string AsciiMap(int x, int y, int w, int h,
                       const std::map<std::uint32_t, char>& legend) const;

 private:
  std::vector<std::u16string> expectedBoxes_;
  std::size_t boxesChecked_ = 0;
};

// 0x00BBGGRR (the toolkit's colours) as the screen's 0x00RRGGBB.
constexpr std::uint32_t ScreenColor(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace tktest
