// The application: the toolkit's process-wide centre. It owns the modal
// window stack and the message blocker the dispatcher consults, the registry
// key of the application's settings, the font of the user interface, the
// main window and its timer, and the three message loops: the main loop
// (TranslateMessage after dispatch, skipped for accelerator keys), the modal
// loop of a dialog (TranslateMessage first) and the pump that keeps the
// screen painted during long work while dropping input. It also creates and
// destroys the platform windows of every GWindow.
//
// Making a window: construct the object (which only stores its creation
// parameters), then app->CreateWindow(window). Exactly one application
// exists, made right after the Dispatcher; GetApplication() reaches it.
#pragma once

#include <cstdint>

#include "fonts/font_manager.h"
#include "foundation/string.h"
#include "platform/win_registry.h"
#include "platform/win_user.h"
#include "toolkit/dispatcher.h"

class GDC;
class GWindow;

// The interface of the application object.
class GAbstractApplication {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  GAbstractApplication() = default;
  GAbstractApplication(const GAbstractApplication&) = delete;
  GAbstractApplication& operator=(const GAbstractApplication&) = delete;
  virtual ~GAbstractApplication() = default;

  virtual int Init(HINSTANCE instance) = 0;
  virtual int Exit() = 0;
  virtual FontHandle* CreateUiFont(GDC* device) = 0;
  virtual int WriteRegistryString(const String& name, const String& text) { return 0; }
  virtual int ReadRegistryString(const String& name, String& out) { return 0; }
  virtual int Run() = 0;
  virtual int Quit() = 0;
  virtual int RunModal(GWindow* window) = 0;
  virtual int PumpMessages() = 0;
  virtual int CreateWindow(GWindow* window) = 0;
  virtual int DestroyWindow(GWindow* window) = 0;
  virtual int BlockMessage(UINT message) = 0;
  virtual int IsMessageBlocked(UINT message) = 0;
  virtual int UnblockMessage(UINT message) = 0;
  virtual int SendOrBroadcast(GMessageTarget* target, UINT message, WPARAM wparam,
                              LPARAM lparam) = 0;
  virtual int PostDelayed(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
                          DWORD delay) = 0;
  virtual int PostMessage(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  virtual const String& GetCommandLineFile() { return commandLineFile_; }
  virtual FontHandle* GetUiFont() = 0;

  // Hands the dispatcher the modal stack and the blocker: 1, -7 for null.
  int AttachDispatcher(Dispatcher* dispatcher);

  GWindow* MainWindow() const { return mainWindow_; }
  // A window being destroyed: the application no longer holds it.
  void ForgetWindow(GWindow* window) {
    if (mainWindow_ == window) mainWindow_ = nullptr;
  }
  GModalWindowStack* ModalStack() const { return modalStack_; }
  GMessageBlocker* Blocker() const { return blocker_; }

 protected:
  String commandLineFile_;
  GWindow* mainWindow_ = nullptr;             // owned
  GModalWindowStack* modalStack_ = nullptr;  // owned
  GMessageBlocker* blocker_ = nullptr;       // owned
};

class GApplication : public GAbstractApplication {
 public:
  // The key every setting of the application lives under.
  static constexpr char16_t kSettingsKey[] = u"Software\\Kestu\\Lumeno2";
  // The main window's timer: it only drives the dispatcher's delayed queue.
  static constexpr UINT_PTR kTimerId = 101;
  static constexpr UINT kTimerInterval = 100;
  // Registry values larger than this are refused as damaged.
  static constexpr DWORD kMaxRegistryValueBytes = 1u << 20;

  // Becomes the process's application when there is none.
  GApplication();
  // Deletes the main window, the modal stack and the blocker; the dispatcher
  // is detached from them and no longer reachable from here on.
  ~GApplication() override;

  // -6 when initialised already or without a dispatcher; 1.
  int Init(HINSTANCE instance) override;
  // Releases the UI font and closes the settings key; 1.
  int Exit() override;
  FontHandle* CreateUiFont(GDC* device) override;
  // 1 when written, else 0.
  int WriteRegistryString(const String& name, const String& text) override;
  // -1 and the text; 0 (out empty) for a missing, unreadable or damaged value.
  int ReadRegistryString(const String& name, String& out) override;
  // 1 when the value is gone (also when there was none), else 0.
  int DeleteRegistryValue(const String& name);
  int Run() override;
  int Quit() override;
  int RunModal(GWindow* window) override;
  int PumpMessages() override;
  int CreateWindow(GWindow* window) override;
  int DestroyWindow(GWindow* window) override;
  int BlockMessage(UINT message) override;
  int IsMessageBlocked(UINT message) override;
  int UnblockMessage(UINT message) override;
  int SendOrBroadcast(GMessageTarget* target, UINT message, WPARAM wparam,
                      LPARAM lparam) override;
  int PostDelayed(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
                  DWORD delay) override;
  int PostMessage(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) override;
  FontHandle* GetUiFont() override { return uiFont_; }

  // Deletes the window (with everything it owns) once the dispatch under
  // way has unwound, or at once when none is: the way for a handler to end
  // its own window (a dialog closed by its own button, a popup ending
  // itself). From the call on, no message reaches the window. 1; -7 for
  // null or without a dispatcher.
  int DeleteLater(GWindow* window);

  int SetCommandLineFile(const String& text);
  // -7 for null, 0 when a main window is set already or the timer cannot
  // start, 1.
  int SetMainWindow(GWindow* window);

  HINSTANCE Instance() const { return instance_; }
  HKEY SettingsKey() const { return settingsKey_; }
  UINT_PTR Timer() const { return timer_; }

 protected:
  String uiFontFace_;
  String uiFontKind_;
  std::int16_t uiFontItalic_ = 0;
  std::int32_t uiFontWeight_ = 0;
  std::int16_t uiFontGlyphCache_ = 0;
  std::int32_t uiFontAaSize_ = 0;
  std::int32_t uiFontAaType_ = 0;
  FontHandle* uiFont_ = nullptr;  // one reference held
  HKEY settingsKey_ = nullptr;
  HINSTANCE instance_ = nullptr;
  UINT_PTR timer_ = 0;
  bool initialised_ = false;
};

// The process's application; null before it exists and after it is gone.
GApplication* GetApplication();
void SetApplication(GApplication* application);

int ShowWaitCursor();
int ShowArrowCursor();
// The simple beep.
int Beep();

// The user's input: every key message (system keys and dead characters
// included) and every mouse message (moves, all buttons, both wheels). A
// pump that keeps the screen alive during long work drops these and handles
// the rest, so nothing the user does lands in the work half done.
bool IsInputMessage(UINT message);
