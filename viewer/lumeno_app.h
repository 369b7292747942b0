// The program entry and the viewer's application object. WinMain creates the
// dispatcher and the application, fills the engine's start-up settings,
// starts the engine with the substitute fonts beside the program and hands
// over to the application: Init, Run, Exit. LumenoApp enforces one running
// copy (a second start hands its command line to the running copy and ends),
// creates the main window, and shows and owns the splash picture.
#pragma once

#include "foundation/string.h"
#include "platform/win_user.h"
#include "toolkit/application.h"

class GImageSplash;
class LumenoWnd;

// The application's version text (shown by the About dialog) and the main
// window's caption without a document.
extern const String kLumenoVersion;
extern const String kLumenoCaption;

// How long the splash shows, and its size.
constexpr DWORD kSplashMilliseconds = 5000;
constexpr int kSplashSize = 200;
// The icon resource the main window asks for (the platform has none).
constexpr int kMainIconResource = 104;

class LumenoApp : public GApplication {
 public:
  LumenoApp();
  // Deletes the splash when it is still there.
  ~LumenoApp() override;

  // 1 the main window stands; 0 the base's Init failed; -5 no main window
  // object; -7 another copy runs (it was handed the command line, or it did
  // not answer and a box said so); else the code of the step that failed.
  int Init(HINSTANCE instance) override;
  // The main window's children go first (the bookmarks are saved, the
  // registry written), then the base's.
  int Exit() override;
  // The loop's exit code, or 0 when the start-up hook refused.
  int Run() override;

  GImageSplash* Splash() const { return splash_; }
  LumenoWnd* MainFrame() const;

 protected:
  GImageSplash* splash_ = nullptr;  // owned
};

// The text a second copy hands over: the command line, made absolute
// against the working directory when it is a relative path, so that the
// running copy, started elsewhere, finds the same file. Empty stays empty.
String HandOverPath(const String& commandLine);

// The program's directory for a program path: its folder with a '/' at the
// end ("/" for a program in the root); "./" when the path has no folder. A
// '\' is part of a name.
String ProgramDirectory(const String& programPath);

// The program entry: the loop's exit code on a normal run, 0 on every
// failure path. The command line is the whole first argument, unchanged.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
