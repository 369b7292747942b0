/*
 * Delivers warnings to at most one listener per thread, by a direct call on the thread that
 * reports them. Report and Reportf look up the thread's pointer and do nothing when it is null. A
 * WarningCollector puts itself in that pointer and remembers the one before, so collectors nest
 * like a stack and must be destroyed in reverse order, on the thread that made them. Warnings are
 * not passed on: an outer collector sees nothing while an inner one is installed.
 */
#include "foundation/warnings.h"

#include <cstdarg>
#include <cstdio>

namespace warnings {

// Answers a reference to the pointer, so that the collector can install and restore listeners by
// assignment.
WarningListener*& CurrentListener() {
  static thread_local WarningListener* listener = nullptr;
  return listener;
}

void Report(WarningCode code, const char* text) {
  WarningListener* listener = CurrentListener();
  // Null becomes an empty text because WarningCollector builds a std::string from it, which a null
  // pointer must not reach.
  if (listener != nullptr) listener->OnWarning(code, text != nullptr ? text : "");
}

void Reportf(WarningCode code, const char* format, ...) {
  WarningListener* listener = CurrentListener();
  if (listener == nullptr) return;
  char text[256];
  va_list args;
  va_start(args, format);
  // Cuts the text at 255 characters and terminates it. It lives on this stack frame, so a listener
  // that keeps it must copy it.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  listener->OnWarning(code, text);
}

const char* CodeName(WarningCode code) {
  switch (code) {
    case WarningCode::kNone:
      return "none";
    case WarningCode::kXrefSectionUnreadable:
      return "xref-section-unreadable";
    case WarningCode::kObjectNotFound:
      return "object-not-found";
    case WarningCode::kObjectDamaged:
      return "object-damaged";
    case WarningCode::kCountNotTrusted:
      return "count-not-trusted";
    case WarningCode::kDepthLimit:
      return "depth-limit";
    case WarningCode::kSaveRefused:
      return "save-refused";
    case WarningCode::kPageBoxDefaulted:
      return "page-box-defaulted";
    case WarningCode::kSaveRecovered:
      return "save-recovered";
    case WarningCode::kSaveUnrecorded:
      return "save-unrecorded";
    case WarningCode::kSaveRecordSkipped:
      return "save-record-skipped";
    case WarningCode::kSaveFailed:
      return "save-failed";
    case WarningCode::kStreamDecodeError:
      return "stream-decode-error";
    case WarningCode::kStreamTooLarge:
      return "stream-too-large";
    case WarningCode::kStreamTruncated:
      return "stream-truncated";
    case WarningCode::kImageNotDrawn:
      return "image-not-drawn";
    case WarningCode::kRegionCap:
      return "region-cap";
    case WarningCode::kBudgetCap:
      return "budget-cap";
    case WarningCode::kImageRefused:
      return "image-refused";
    case WarningCode::kContentSyntax:
      return "content-syntax";
    case WarningCode::kContentOperand:
      return "content-operand";
    case WarningCode::kResourceMissing:
      return "resource-missing";
    case WarningCode::kNestingLimit:
      return "nesting-limit";
    case WarningCode::kColorSpaceDamaged:
      return "color-space-damaged";
    case WarningCode::kFontFallback:
      return "font-fallback";
    case WarningCode::kFontProgramDamaged:
      return "font-program-damaged";
    case WarningCode::kFontDictDamaged:
      return "font-dict-damaged";
  }
  // Reached by values outside the enumeration; without a default label, compilers can point out an
  // enumerator that has no case.
  return "unknown";
}

}  // namespace warnings

WarningCollector::WarningCollector() : previous_(warnings::CurrentListener()) {
  warnings::CurrentListener() = this;
}

WarningCollector::~WarningCollector() { warnings::CurrentListener() = previous_; }

void WarningCollector::OnWarning(WarningCode code, const char* text) {
  // Counted before the cap is tested: after 1001 warnings Count() is 1001 and Warnings() holds
  // 1000.
  ++count_;
  if (kept_.size() < kMaxKept) kept_.push_back(Warning{code, text});
}

bool WarningCollector::Has(WarningCode code) const {
  for (const Warning& w : kept_) {
    if (w.code == code) return true;
  }
  return false;
}
