// What one render of a page may do and how it ended: the caller's way to stop
// it, the budget of work that bounds it whatever the file says, the work it
// did, and the choices that hold for this render only.
//
// The engine is single-threaded: the render runs on the caller's thread, and
// a stop is asked for from code the render calls back (the progress
// callback's Step, or Poll below), typically after the viewer has looked at
// its input there. Asking costs a flag; the render looks at it before every
// operator, form and glyph procedure.
#pragma once

#include <cstdint>

// Work per render. Forms and Type 3 glyph procedures share one count of
// procedure runs. The defaults lie far above what real pages need (the test
// corpus's busiest pages: 222,000 operators, 153,000 path points, 4,041
// glyph procedures, 10 forms) and stop a hostile page within about a second
// on a desktop (32 forms that each draw the next twice would run 2^32).
struct RenderBudget {
  static constexpr std::uint64_t kDefaultOperators = 10'000'000;
  static constexpr std::uint32_t kDefaultProcedureRuns = 100'000;
  static constexpr std::uint64_t kDefaultPathPoints = 20'000'000;

  std::uint64_t operators = kDefaultOperators;
  std::uint32_t procedureRuns = kDefaultProcedureRuns;
  std::uint64_t pathPoints = kDefaultPathPoints;
};

// The work a render did.
struct RenderWork {
  std::uint64_t operators = 0;        // operators run, in the page and below
  std::uint32_t forms = 0;            // form XObjects run
  std::uint32_t glyphProcedures = 0;  // Type 3 glyph procedures run
  std::uint64_t pathPoints = 0;       // points added to paths by m, l, c, v, y and re

  std::uint32_t ProcedureRuns() const { return forms + glyphProcedures; }
};

enum class RenderOutcome : std::uint8_t {
  kComplete,    // the page ran to its end
  kStopped,     // the caller asked it to stop
  kOverBudget,  // a budget was spent (with a warning); what was drawn stays
};

// A choice the caller makes for one render; kBySetting reads the user's
// setting as the render starts.
enum class RenderChoice : std::uint8_t { kBySetting, kOn, kOff };

class RenderControl {
 public:
  // Poll runs after this many operators (forms and glyphs included).
  static constexpr std::uint32_t kPollInterval = 1024;

  virtual ~RenderControl() = default;

  // Asks the running render to stop at the next operator. The render then
  // unwinds its forms and glyphs, frees what it made, leaves the device as
  // it found it and answers kStopped.
  void RequestStop() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }

  // Called during the render every kPollInterval operators: a caller that
  // wants to look at its input more often than the progress callback's Step
  // does it here (and may call RequestStop). Nothing by default.
  virtual void Poll() {}

  // The render starts by clearing a stop asked for earlier, the work and the
  // outcome; the budget and the choices stay.
  void BeginRender() {
    stopRequested_ = false;
    work = RenderWork();
    outcome = RenderOutcome::kComplete;
  }

  RenderBudget budget;
  // [Interface] ProgressIndicator: whether the progress callback is called.
  RenderChoice progress = RenderChoice::kBySetting;
  // [Functionality] EnableSearch: whether the text page is built.
  RenderChoice textCapture = RenderChoice::kBySetting;

  // Filled by the render.
  RenderWork work;
  RenderOutcome outcome = RenderOutcome::kComplete;

 private:
  bool stopRequested_ = false;
};
