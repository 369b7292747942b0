// The host side of printing: the printer's resolution and the file the first
// print dialog of a run offers, and failure hooks through which tests make a
// job's steps refuse (platform/win_print.h).
#pragma once

#include <string>

namespace winhost {

struct PrintSetup {
  // Pixels per inch of the printer's page (tests print at less).
  int dpi = 300;
  // The name the first print dialog of a run offers for a PDF file; empty:
  // "Lumeno Document.pdf" in $HOME, else in the working directory.
  std::string defaultFile;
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
};
void SetPrintFaults(const PrintFaults& faults);

// Forgets the choices the print dialog keeps for the next one (destination,
// file name, paper), as at the start of a run.
void ResetPrintChoices();

}  // namespace winhost
