// The host side of printing: the printer's resolution and the file the first
// print dialog of a run offers, the removal of temporaries that jobs of a
// program which died left behind, and hooks through which tests make a job's
// steps refuse or look at the program between pages (platform/win_print.h).
#pragma once

#include <functional>
#include <string>

namespace winhost {

struct PrintSetup {
  // Pixels per inch of the printer's page (tests print at less).
  int dpi = 300;
  // The name the first print dialog of a run offers for a PDF file; empty:
  // "Lumeno Document.pdf" in $HOME, else in the working directory.
  std::string defaultFile;
  // Where a job records a named temporary while it lives; empty:
  // $XDG_STATE_HOME/lumeno/print-jobs, else ~/.local/state/lumeno/print-jobs.
  std::string pendingFolder;
};
void SetPrintSetup(const PrintSetup& setup);
const PrintSetup& CurrentPrintSetup();

// Steps that refuse, counted from 1 per job; 0 refuses none.
struct PrintFaults {
  int startPage = 0;
  int endPage = 0;
  bool endDoc = false;
  // The print dialog cannot make the printer's page.
  bool printerPage = false;
  // The file system has no files without a name: a job's temporary is named.
  bool noUnnamedFiles = false;
};
void SetPrintFaults(const PrintFaults& faults);

// Called after every page a job has added (EndPage), with its number in the
// job; null: none.
void SetPrintPageObserver(std::function<void(int page)> observer);

// Removes the named temporaries that jobs of programs no longer running
// recorded and left behind (each only when it is still the file the job
// made), and their records. The layer does this when it starts.
void RemoveStalePrintTemporaries();

// Forgets the choices the print dialog keeps for the next one (destination,
// file name, paper), as at the start of a run.
void ResetPrintChoices();

}  // namespace winhost
