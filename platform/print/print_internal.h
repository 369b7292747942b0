// Inside of the print layer: what the print dialog hands to the job of the
// printer device context it makes, and the services both use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_gdi.h"
#include "platform/win_print_host.h"

namespace platform_print {

enum class Destination { kFile, kPrinter };
enum class Paper { kA4, kLetter };

struct JobTarget {
  Destination destination = Destination::kFile;
  // The PDF file (native, absolute) for kFile.
  std::string file;
  // The user agreed to replace the file that existed when the dialog ended;
  // otherwise a file that appears there meanwhile is not replaced.
  bool replace = false;
  Paper paper = Paper::kA4;
  int dpi = 300;
};

// The paper in pixels at the target's resolution.
void PaperPixels(Paper paper, int dpi, int* width, int* height);

// A printer device context over a white page of the target's paper, with an
// idle job for the target attached; null when the page cannot be made.
HDC MakePrinterDC(const JobTarget& target);

// The failure hooks in force.
const winhost::PrintFaults& Faults();

// The program that hands a PDF to the default printer.
constexpr char kPrinterProgram[] = "lp";

// True when PATH names an executable file of that name.
bool ProgramOnPath(const char* name);

// RunProgram's answer when the caller stopped the wait.
constexpr int kProgramStopped = -2;

// Runs the program found through PATH with the arguments (argv[0] first),
// without a shell, its standard input from /dev/null, and waits for it up
// to timeoutMs (then it is killed). While it runs, `keepWaiting` (when set)
// is called between looks at it; its false stops the wait and kills the
// program. `passFd` (>= 0) reaches the program as its descriptor `asFd`.
// Answers its exit status; -1 when it could not be started, was killed for
// the time or ended by a signal; kProgramStopped when keepWaiting stopped it.
int RunProgram(const std::vector<std::string>& argv, int timeoutMs,
               const std::function<bool()>& keepWaiting = nullptr, int passFd = -1,
               int asFd = -1);

}  // namespace platform_print
