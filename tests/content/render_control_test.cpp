// Renders that stop when asked and stay within their budget of work: the
// counters a render fills in, the stop asked for from the callbacks, and the
// unbounded fixtures (forms that draw the next twice, Type 3 glyphs that show
// the next sixteen times) ending at their budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/page/page_bitmap.h"
#include "content/page/page_renderer.h"
#include "content/page/progress.h"
#include "content/page/render_control.h"
#include "device/device_color.h"
#include "device/page_gdc.h"
#include "foundation/warnings.h"
#include "tests/content/content_test_util.h"

using namespace contenttest;

namespace {

std::string Stream(const std::string& data, const std::string& entries = "") {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Page 1 of the document rendered at 72 dpi onto the canvas (40 x 40 points).
struct Render {
  Render(const PdfSpec& spec, RenderControl* control, ProgressCallback* progress = nullptr)
      : doc(BuildPdf(spec)), canvas(40, 40), device(canvas.dc(), Point(40, 40)) {
    PdfPage* page = doc.Page(1);
    if (page == nullptr) return;
    Matrix matrix;
    int width = 0, height = 0;
    if (PageDeviceMatrix(*page, 72, &matrix, &width, &height)) {
      outcome = RenderPdfPage(*page, &device, &matrix, progress, control);
      rendered = true;
    }
    page->Release();
  }
  // Device y runs down: user (x, y) is pixel (x, 39 - y).
  COLORREF AtUser(int x, int y) const { return canvas.At(x, 39 - y); }

  MemoryDocument doc;
  Canvas canvas;
  PageGDC device;
  bool rendered = false;
  RenderOutcome outcome = RenderOutcome::kComplete;
};

// 32 forms, each drawing the next one twice: 2^32 form runs unbounded. The
// page draws a red square first and a blue one after the forms.
PdfSpec FormChain() {
  constexpr int kForms = 32;
  PdfSpec spec;
  spec.contents = {"1 0 0 rg 0 0 10 10 re f /F0 Do 0 0 1 rg 30 30 10 10 re f"};
  const int first = FirstExtraObject(spec);
  auto resources = [&](int i) {
    return "<< /XObject << /F" + std::to_string(i) + " " + std::to_string(first + i) + " 0 R >> >>";
  };
  spec.resources = resources(0);
  for (int i = 0; i < kForms; ++i) {
    const std::string next = "/F" + std::to_string(i + 1) + " Do ";
    const std::string content = i + 1 < kForms ? next + next : "0 g 20 20 1 1 re f";
    spec.extra.push_back(
        Stream(content, "/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Resources " +
                            (i + 1 < kForms ? resources(i + 1) : std::string("<< >>"))));
  }
  return spec;
}

// A Type 3 font whose glyph A shows B sixteen times, B shows C sixteen
// times, and so on to I: 16^8 glyph procedures unbounded (the depth limit
// of 8 cuts only the last level).
PdfSpec GlyphChain() {
  constexpr int kGlyphs = 9;
  PdfSpec spec;
  spec.resources = "<< /Font << /T3 5 0 R >> >>";
  spec.contents = {
      "1 0 0 rg 0 0 10 10 re f BT /T3 10 Tf 20 20 Td (A) Tj ET 0 0 1 rg 30 30 10 10 re f"};
  std::string procs, names, widths;
  for (int i = 0; i < kGlyphs; ++i) {
    const char glyph = static_cast<char>('A' + i);
    procs += std::string("/") + glyph + " " + std::to_string(6 + i) + " 0 R ";
    names += std::string("/") + glyph + " ";
    widths += "100 ";
  }
  spec.extra.push_back(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << " +
      procs + ">> /Encoding << /Differences [65 " + names + "] >> /FirstChar 65 /LastChar " +
      std::to_string(65 + kGlyphs - 1) + " /Widths [" + widths +
      "] /Resources << /Font << /T3 5 0 R >> >> >>");
  for (int i = 0; i < kGlyphs; ++i) {
    std::string proc = "100 0 d0 0 0 100 100 re f";
    if (i + 1 < kGlyphs) {
      proc += " BT /T3 1000 Tf (" + std::string(16, static_cast<char>('B' + i)) + ") Tj ET";
    }
    spec.extra.push_back(Stream(proc));
  }
  return spec;
}

bool HasWarning(const WarningCollector& w, WarningCode code, const std::string& part) {
  for (const Warning& warning : w.Warnings()) {
    if (warning.code == code && warning.text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(RenderWork, CountsOperatorsProceduresAndPathPoints) {
  PdfSpec spec;
  spec.resources = "<< /XObject << /F 5 0 R >> >>";
  spec.extra = {Stream("0 0 m 5 5 l S", "/Type /XObject /Subtype /Form /BBox [0 0 40 40]")};
  spec.contents = {"q 0 0 m 1 1 l 2 2 3 3 4 4 c 0 0 5 5 re f Q /F Do /F Do"};
  RenderControl control;
  Render r(spec, &control);
  ASSERT_TRUE(r.rendered);
  EXPECT_EQ(r.outcome, RenderOutcome::kComplete);
  EXPECT_EQ(control.outcome, RenderOutcome::kComplete);
  // Page: q m l c re f Q Do Do; each form: m l S.
  EXPECT_EQ(control.work.operators, 9u + 2 * 3u);
  EXPECT_EQ(control.work.forms, 2u);
  EXPECT_EQ(control.work.glyphProcedures, 0u);
  EXPECT_EQ(control.work.pathPoints, 1u + 1 + 3 + 4 + 2 * 2u);
  // Without a control the same page renders the same way.
  Render plain(spec, nullptr);
  EXPECT_EQ(plain.outcome, RenderOutcome::kComplete);
  EXPECT_EQ(plain.canvas.Checksum(), r.canvas.Checksum());
}

// The unbounded fixtures end at their budget with a warning, keep what was
// drawn before, and draw nothing after: the forms at the default budget, the
// glyphs (which cost more each under the sanitizers) at a smaller one.
TEST(RenderBudget, UnboundedProceduresStopAtTheirBudget) {
  struct Case {
    const char* name;
    PdfSpec spec;
    bool glyphs;
    std::uint32_t budget;
  };
  const Case cases[] = {{"forms", FormChain(), false, RenderBudget::kDefaultProcedureRuns},
                        {"Type 3 glyphs", GlyphChain(), true, 10'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderControl control;
    control.budget.procedureRuns = c.budget;
    WarningCollector w;
    Render r(c.spec, &control);
    ASSERT_TRUE(r.rendered);
    EXPECT_EQ(r.outcome, RenderOutcome::kOverBudget);
    EXPECT_EQ(control.work.ProcedureRuns(), c.budget);
    EXPECT_EQ(c.glyphs ? control.work.glyphProcedures : control.work.forms, c.budget);
    EXPECT_LT(control.work.operators, 10u * c.budget);
    EXPECT_TRUE(HasWarning(w, WarningCode::kBudgetCap, "form and glyph procedure runs"));
    EXPECT_EQ(r.AtUser(5, 5), kRed) << "what was drawn stays";
    EXPECT_EQ(r.AtUser(35, 35), kWhite) << "nothing runs after the budget";
  }
}

TEST(RenderBudget, OperatorsAndPathPointsStopAtTheCallersBudget) {
  std::string many;
  for (int i = 0; i < 200; ++i) many += "0 0 1 1 re n ";
  PdfSpec spec;
  spec.contents = {"1 0 0 rg 0 0 10 10 re f " + many + "0 0 1 rg 30 30 10 10 re f"};
  struct Case {
    const char* name;
    RenderBudget budget;
    const char* warning;
    std::uint64_t operators, points;
  };
  RenderBudget operators;
  operators.operators = 100;
  RenderBudget points;
  points.pathPoints = 100;
  const Case cases[] = {
      // The 101st operator is counted and not run; 49 rectangles ran before.
      {"operators", operators, "100 operators", 101, 4 + 49 * 4},
      // The 25th rectangle after the first would pass 100 points: it is
      // counted as an operator and not added.
      {"path points", points, "100 path points", 3 + 2 * 24 + 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderControl control;
    control.budget = c.budget;
    WarningCollector w;
    Render r(spec, &control);
    EXPECT_EQ(r.outcome, RenderOutcome::kOverBudget);
    EXPECT_EQ(control.work.operators, c.operators);
    EXPECT_EQ(control.work.pathPoints, c.points);
    EXPECT_TRUE(HasWarning(w, WarningCode::kBudgetCap, c.warning));
    EXPECT_EQ(w.Count(), 1u);
    EXPECT_EQ(r.AtUser(5, 5), kRed);
    EXPECT_EQ(r.AtUser(35, 35), kWhite);
  }
}

// Stops asked for from Poll: at the page level, inside a form (with a clip
// and saved states open) and inside a Type 3 glyph procedure.
struct StopAfterPolls : RenderControl {
  explicit StopAfterPolls(int n) : left(n) {}
  void Poll() override {
    ++polls;
    if (--left == 0) RequestStop();
  }
  int left;
  int polls = 0;
};

TEST(RenderStop, StopsAtTheNextOperatorAndUnwinds) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "0 0 1 1 re n ";
  PdfSpec page;
  page.contents = {"1 0 0 rg 0 0 10 10 re f q 0 0 20 40 re W n " + many +
                   "Q 0 0 1 rg 30 30 10 10 re f"};
  PdfSpec form;
  form.resources = "<< /XObject << /F 5 0 R >> >>";
  form.extra = {Stream("q q 0 0 20 40 re W n " + many + "Q Q",
                       "/Type /XObject /Subtype /Form /BBox [0 0 40 40]")};
  form.contents = {"1 0 0 rg 0 0 10 10 re f /F Do 0 0 1 rg 30 30 10 10 re f"};
  PdfSpec glyph = GlyphChain();
  struct Case {
    const char* name;
    const PdfSpec* spec;
  };
  for (const Case& c : {Case{"page", &page}, Case{"form", &form}, Case{"glyph", &glyph}}) {
    SCOPED_TRACE(c.name);
    StopAfterPolls control(2);
    WarningCollector w;
    Render r(*c.spec, &control);
    EXPECT_EQ(r.outcome, RenderOutcome::kStopped);
    EXPECT_EQ(control.polls, 2);
    // Stopped at the operator that polled: no warning, nothing more drawn.
    EXPECT_EQ(control.work.operators, 2u * RenderControl::kPollInterval);
    EXPECT_FALSE(w.Has(WarningCode::kBudgetCap));
    EXPECT_EQ(r.AtUser(5, 5), kRed);
    EXPECT_EQ(r.AtUser(35, 35), kWhite);
    // The device is as it was: the stopped content's clip (x below 20) is
    // gone, a fill reaches the whole page.
    DeviceColor green(kGreen);
    r.device.SetFillColor(green);
    r.device.FillRect(Rect{0, 0, 40, 40});
    EXPECT_EQ(r.AtUser(35, 5), kGreen);
  }
}

TEST(RenderStop, AStopFromStepEndsTheRunAndAnEarlierRequestIsForgotten) {
  std::string many;
  for (int i = 0; i < 500; ++i) many += "0 0 1 1 re n ";
  PdfSpec spec;
  spec.contents = {"1 0 0 rg 0 0 10 10 re f " + many + "0 0 1 rg 30 30 10 10 re f"};
  // Each clock reading moves 100 ms: Step comes after about five operators.
  static std::uint32_t now = 0;
  tick_clock::Source previous = tick_clock::SetSource([]() { return now += 100; });
  struct Stopper : ProgressCallback {
    void Begin() override { ++begins; }
    void End() override { ++ends; }
    void Step(int) override {
      ++steps;
      control->RequestStop();
    }
    RenderControl* control = nullptr;
    int begins = 0, ends = 0, steps = 0;
  };
  RenderControl control;
  control.progress = RenderChoice::kOn;
  Stopper stopper;
  stopper.control = &control;
  Render r(spec, &control, &stopper);
  tick_clock::SetSource(previous);
  EXPECT_EQ(r.outcome, RenderOutcome::kStopped);
  EXPECT_EQ(stopper.steps, 1);
  EXPECT_EQ(stopper.begins, 1);
  EXPECT_EQ(stopper.ends, 1);
  EXPECT_LT(control.work.operators, 20u);
  EXPECT_EQ(r.AtUser(35, 35), kWhite);

  // A request left from before is cleared when the next render begins.
  control.RequestStop();
  control.progress = RenderChoice::kOff;
  Render again(spec, &control, &stopper);
  EXPECT_EQ(again.outcome, RenderOutcome::kComplete);
  EXPECT_EQ(again.AtUser(35, 35), kBlue);
  EXPECT_EQ(stopper.begins, 1) << "progress turned off for this render";
}

// Begin and End come once per render, however many forms and glyphs run.
TEST(RenderProgress, BeginAndEndForTheOutermostRunOnly) {
  struct Counting : ProgressCallback {
    void Begin() override { events.push_back('B'); }
    void End() override { events.push_back('E'); }
    void Step(int) override {}
    std::string events;
  };
  PdfSpec spec;
  spec.resources = "<< /XObject << /F 5 0 R >> /Font << /T3 6 0 R >> >>";
  std::string content;
  for (int i = 0; i < 1023; ++i) content += "/F Do ";
  spec.contents = {content + "BT /T3 10 Tf (AAAA) Tj ET"};
  spec.extra = {Stream("0 0 1 1 re f", "/Type /XObject /Subtype /Form /BBox [0 0 40 40]"),
                "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
                "0.001 0 0] /CharProcs << /A 7 0 R >> /Encoding << /Differences [65 /A] >> "
                "/FirstChar 65 /LastChar 65 /Widths [500] >>",
                Stream("500 0 d0 0 0 500 500 re f")};
  RenderControl control;
  control.progress = RenderChoice::kOn;
  Counting progress;
  Render r(spec, &control, &progress);
  EXPECT_EQ(r.outcome, RenderOutcome::kComplete);
  EXPECT_EQ(control.work.forms, 1023u);
  EXPECT_EQ(control.work.glyphProcedures, 4u);
  EXPECT_EQ(progress.events, "BE");
}

}  // namespace
