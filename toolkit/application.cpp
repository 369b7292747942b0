/*
 * Runs the life of a GUI program: start-up, message loops, window creation, stored settings and
 * shutdown. A dispatcher must be in place before Init; SetMainWindow then takes the window whose
 * timer runs during Run, and Quit ends that loop by posting WM_QUIT. The application owns the
 * modal stack and the message blocker and lends both to the dispatcher, through which window
 * registration, delayed deletion and message sending go. Windows pass through CreateWindow, which
 * ties the platform handle to the window object. Settings are kept as encoded text under one
 * registry key, and a null key means that none are available.
 */
#include "toolkit/application.h"

#include "fonts/font_names.h"
#include "foundation/registry_codec.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "toolkit/gui_fonts.h"
#include "toolkit/scheme.h"
#include "toolkit/window.h"

namespace {

// The first application constructed enters itself here; later ones leave it alone, and a
// destructor clears it only if it still names that object.
GApplication* g_application = nullptr;

constexpr char16_t kOpenKeyFailed[] = u"Can't open key";

// Why the settings could not be had, for the one message that says so.
const char16_t* SettingsProblem(LONG error) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_INVALID:
      return u"is not a regular file.";
    case ERROR_FILE_TOO_LARGE:
      return u"is larger than 16 MB.";
    case ERROR_ACCESS_DENIED:
      return u"may not be read or written.";
    case ERROR_READ_FAULT:
      return u"cannot be read.";
    default:
      return u"cannot be written.";
  }
}

// "Can't open key", then the settings file by name, what is wrong with it
// and what the program does instead.
String SettingsKeyMessage(LONG error) {
  String text(kOpenKeyFailed, -1, 0);
  // The first call asks for the size, the second fetches the path and must answer one unit less.
  // On any mismatch the user still gets the short text.
  const DWORD units = RegGetHiveFileW(0, nullptr);
  if (units == 0) return text;
  String path;
  if (!path.SetLength(static_cast<std::int32_t>(units)) ||
      RegGetHiveFileW(units, path.Data()) != units - 1)
    return text;
  text.AppendWStr(u"\nThe settings file\n");
  text.Append(path);
  text.AppendWStr(u"\n");
  text.AppendWStr(SettingsProblem(error));
  text.AppendWStr(u"\nThe program starts with its default settings and writes nothing there.");
  return text;
}

// The wait cursor shows from the start; the program shows the arrow when the
// user can work, and at exit the arrow comes back.
struct WaitCursor {
  WaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
  ~WaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }
};
WaitCursor g_waitCursor;

}  // namespace

// Covers keyboard and client-area mouse messages. Non-client mouse messages such as WM_NCMOUSEMOVE
// lie outside both ranges, so PumpMessages still dispatches them.
bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL);
}

GApplication* GetApplication() { return g_application; }
void SetApplication(GApplication* application) { g_application = application; }

int ShowWaitCursor() {
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return 1;
}

int ShowArrowCursor() {
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  return 1;
}

int Beep() { return MessageBeep(0xFFFFFFFF); }

// The dispatcher only borrows the two objects; they remain the application's to delete.
int GAbstractApplication::AttachDispatcher(Dispatcher* dispatcher) {
  if (dispatcher == nullptr) return kStatusInvalid;
  dispatcher->AttachModalStack(modalStack_, blocker_);
  return 1;
}

// The stack and the blocker must exist before they are attached. A dispatcher set only after this
// point has to be handed to AttachDispatcher separately.
GApplication::GApplication() {
  modalStack_ = new GModalWindowStack;
  blocker_ = new GMessageBlocker;
  if (Dispatcher* dispatcher = GetDispatcher()) AttachDispatcher(dispatcher);
  if (g_application == nullptr) g_application = this;
}

GApplication::~GApplication() {
  GWindow* main = mainWindow_;
  // Cleared before the delete, so that code running while the window is destroyed finds no main
  // window. The window goes first, while the dispatcher, stack and blocker it may need still
  // exist.
  mainWindow_ = nullptr;
  delete main;
  if (Dispatcher* dispatcher = GetDispatcher()) {
    // Detached before the stack is deleted, or the dispatcher would keep a dangling pointer. A
    // stack that belongs to another application is left attached.
    if (dispatcher->ModalStack() == modalStack_) dispatcher->AttachModalStack(nullptr, nullptr);
  }
  delete modalStack_;
  delete blocker_;
  modalStack_ = nullptr;
  blocker_ = nullptr;
  if (uiFont_ != nullptr) uiFont_->Release();
  uiFont_ = nullptr;
  if (settingsKey_ != nullptr) RegCloseKey(settingsKey_);
  settingsKey_ = nullptr;
  // From here on the window procedure does default processing only.
  SetDispatcher(nullptr);
  if (g_application == this) g_application = nullptr;
}

// Can run only once, and before SetMainWindow. The flag is set ahead of the steps that can fail,
// so a failed call cannot be repeated on the same object. An unavailable settings key is reported
// to the user but does not count as failure.
int GApplication::Init(HINSTANCE instance) {
  if (initialised_ || instance_ != nullptr || mainWindow_ != nullptr || GetDispatcher() == nullptr)
    return kStatusNotReady;
  initialised_ = true;
  instance_ = instance;
  if (RegisterGuiFonts() == 0) return kStatusNotReady;
  DWORD disposition = 0;
  const LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr,
                                     &settingsKey_, &disposition);
  if (error != ERROR_SUCCESS) {
    // Null marks the settings as unavailable; the registry methods test for it first and answer 0.
    settingsKey_ = nullptr;
    String caption;
    // The caption is the bare error code, for example 5 for ERROR_ACCESS_DENIED.
    caption.SetInt(error);
    // Nothing is read from the file or written to it from here on: every
    // value takes its default, and the file stays as the user left it.
    MessageBoxW(nullptr, SettingsKeyMessage(error).Text(), caption.Text(), MB_OK);
  }
  // These fields are the input of CreateUiFont and must be filled before it is called below.
  uiFontFace_.AssignWStr(u"Tahoma");
  uiFontKind_.Assign(kFontEngineTrueType);
  uiFontItalic_ = 0;
  uiFontWeight_ = 400;
  uiFontGlyphCache_ = 0;
  uiFontAaSize_ = 4;
  uiFontAaType_ = 2;
  uiFont_ = CreateUiFont(nullptr);
  FillSystemColors();
  GSystemScheme scheme;
  StoreDefaultMetrics(scheme);
  return 1;
}

// Gives up the font and the settings key before the object itself goes. Both fields are set to
// null, so the destructor does not release them a second time.
int GApplication::Exit() {
  if (uiFont_ != nullptr) uiFont_->Release();
  uiFont_ = nullptr;
  if (settingsKey_ != nullptr) RegCloseKey(settingsKey_);
  settingsKey_ = nullptr;
  return 1;
}

// Looks the font up under temporary font settings, which the inner block restores as it ends. The
// caller owns the returned reference and must release it; the description is released here. The
// handle may be null, and callers test for that.
FontHandle* GApplication::CreateUiFont(GDC* device) {
  auto* description =
      new GuiFontDescription(uiFontFace_, kEncodingWinAnsi, uiFontWeight_, uiFontItalic_ != 0, false);
  if (description == nullptr) return nullptr;
  // Font-system settings for the duration of the call only.
  FontHandle* handle = nullptr;
  {
    SettingOverride cache(SectionFontSystem, KeyUseTTCache,
                          SettingValue::OfBoolean(uiFontGlyphCache_ != 0));
    SettingOverride exact(SectionFontSystem, KeyCalculateTTExactWidth,
                          SettingValue::OfBoolean(false));
    SettingOverride aaSize(SectionFontSystem, KeyAASize, SettingValue::OfInteger(uiFontAaSize_));
    SettingOverride aaType(SectionFontSystem, KeyAAType, SettingValue::OfInteger(uiFontAaType_));
    handle = GlobalFontManager.FindFont(uiFontKind_, GuiSourceKind, description->AsDescription(),
                                        device, true);
  }
  description->Release();
  return handle;
}

int GApplication::WriteRegistryString(const String& name, const String& text) {
  if (settingsKey_ == nullptr) return 0;
  // Encodes a copy, so the caller's text stays as it is. The byte count leaves out the terminator:
  // 10 encoded units are stored as 20 bytes, and ReadRegistryString supplies the end itself.
  String encoded(text);
  if (EncodeRegistryText(encoded) == 0) return 0;
  const LONG error =
      RegSetValueExW(settingsKey_, name.Text(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(encoded.Text()),
                     static_cast<DWORD>(encoded.Length()) * sizeof(char16_t));
  return error == ERROR_SUCCESS ? 1 : 0;
}

int GApplication::DeleteRegistryValue(const String& name) {
  if (settingsKey_ == nullptr) return 0;
  const LONG error = RegDeleteValueW(settingsKey_, name.Text());
  // A value that was not there counts as deleted.
  return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

// Answers -1 on success and 0 otherwise, so callers should compare with 0 and not with 1. The
// result is emptied first; after a failure it is an empty string and never a partly read one.
int GApplication::ReadRegistryString(const String& name, String& out) {
  out.AssignWStr(u"");
  if (settingsKey_ == nullptr) return 0;
  // The whole value, whatever its size: the codec makes four symbols of
  // every unit, so a fixed buffer would lose long paths.
  DWORD type = 0;
  DWORD size = 0;
  // Asks for type and size only. Another type or a size above the limit is refused before any
  // memory is reserved.
  if (RegQueryValueExW(settingsKey_, name.Text(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ || size > kMaxRegistryValueBytes)
    return 0;
  const auto units = static_cast<std::int32_t>(size / sizeof(char16_t));
  String buffer;
  // One unit more than the value holds leaves room for the terminator set below, since the stored
  // value need not contain one.
  if (!buffer.SetLength(units + 1)) return 0;
  DWORD got = static_cast<DWORD>(units) * sizeof(char16_t);
  if (units > 0 &&
      RegQueryValueExW(settingsKey_, name.Text(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.Data()), &got) != ERROR_SUCCESS)
    return 0;
  buffer.Data()[units] = 0;
  String text;
  // Copies up to the first terminator, so a value stored with its terminator reads the same as one
  // stored without.
  text.AssignWStr(buffer.Text());
  // A value the codec did not write (foreign symbols, a broken group) is
  // damaged: it counts as missing rather than as some other text.
  String decoded(text);
  if (DecodeRegistryText(decoded) == 0) return 0;
  // Encoding the decoded text again must give the stored text exactly; this catches damage that
  // the decoder itself lets through.
  String check(decoded);
  if (EncodeRegistryText(check) == 0 || StringEquals(check, text) == 0) return 0;
  out.Assign(decoded);
  return -1;
}

int GApplication::DeleteLater(GWindow* window) {
  Dispatcher* dispatcher = GetDispatcher();
  if (window == nullptr || dispatcher == nullptr) return kStatusInvalid;
  return dispatcher->DeleteLater(window);
}

int GApplication::SetCommandLineFile(const String& text) {
  commandLineFile_.Assign(text);
  return 1;
}

// Accepts one main window for the life of the application and answers 0 for a second. The window
// needs its platform handle already, because the timer is tied to it. It is stored only once the
// timer runs: after a failure it is still the caller's, after success the destructor deletes it.
int GApplication::SetMainWindow(GWindow* window) {
  if (window == nullptr) return kStatusInvalid;
  if (mainWindow_ != nullptr) return 0;
  timer_ = SetTimer(window->Handle(), kTimerId, kTimerInterval, nullptr);
  if (timer_ == 0) return 0;
  mainWindow_ = window;
  return 1;
}

int GApplication::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    DispatchMessageW(&msg);
    // The flag is read after the dispatch, so the value a key handler leaves in it decides whether
    // the character message for that key follows.
    if (TranslateFlag != 0) TranslateMessage(&msg);
  }
  Exit();
  if (timer_ != 0 && mainWindow_ != nullptr) KillTimer(mainWindow_->Handle(), kTimerId);
  timer_ = 0;
  // WM_QUIT carries the exit code in wParam; Quit posts 0.
  return static_cast<int>(msg.wParam);
}

int GApplication::Quit() {
  ShowWaitCursor();
  PostQuitMessage(0);
  return 1;
}

// Shows the window and handles messages until it says that its loop is over, then hides it. A
// window that is not modal gets the same loop but no place on the modal stack. The answer is 1
// once the loop has run, and 0 if the window could not be pushed or shown.
int GApplication::RunModal(GWindow* window) {
  if (window == nullptr || modalStack_ == nullptr) return kStatusInvalid;
  // The loop asks the window after every message: a window that ends itself
  // meanwhile (DeleteLater) goes when the loop is over.
  Dispatcher::Hold hold(GetDispatcher());
  bool pushed = false;
  if (window->IsModal() != 0) {
    if (window->Handle() == nullptr) return 0;
    if (modalStack_->Push(window->Handle()) != 1) return 0;
    pushed = true;
    if (window->Show(-1) != 1) {
      // Undoes the push, so that the stack does not keep a window whose loop never started.
      modalStack_->Pop();
      return 0;
    }
  } else if (window->Show(-1) != 1) {
    return 0;
  }
  MSG msg;
  do {
    // GetMessageW answers zero for WM_QUIT. The break leaves the window's loop marked as running,
    // which is how the code below recognises this case and posts the quit again; nested loops thus
    // end one after the other until Run ends too.
    if (!GetMessageW(&msg, nullptr, 0, 0)) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  } while (window->IsModalLoopRunning() == 1);
  // Left by WM_QUIT: the outer loop must end as well.
  if (window->IsModalLoopRunning() == 1) PostQuitMessage(static_cast<int>(msg.wParam));
  window->Show(0);
  if (pushed) modalStack_->Pop();
  return 1;
}

// Empties the queue without waiting, for use in the middle of long work.
int GApplication::PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: the loop outside ends on it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // PM_REMOVE has already taken the message, so keys and clicks made meanwhile are lost, not
    // postponed.
    if (IsInputMessage(msg.message)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 1;
}

// Registers the window class if needed, makes the platform window, then enters it with its parent
// and the dispatcher. Answers 1 on success; a refusal by the parent or the dispatcher is passed on
// as that step's own answer.
int GApplication::CreateWindow(GWindow* window) {
  if (window == nullptr) return 0;
  String className;
  window->GetClassName(className);
  String title(window->Title());
  // An atom of 0 means that the class is not registered yet. It is stored after the first
  // registration, because registering the same class name again would fail.
  if (window->GetClassAtom() == 0) {
    WNDCLASSW wc = {};
    wc.style = window->ClassStyle();
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = instance_;
    wc.hIcon = window->Icon();
    wc.hbrBackground = window->BackgroundBrush();
    wc.lpszClassName = className.Text();
    const ATOM atom = RegisterClassW(&wc);
    if (atom == 0) return 0;
    window->SetClassAtom(atom);
  }
  GWindow* parent = window->Parent();
  Rect r;
  window->GetCreationRect(&r);
  // Messages sent during this call, such as WM_CREATE, arrive before the handle is registered with
  // the dispatcher. Set-up that needs the registered window belongs in OnCreated or Create.
  HWND handle = CreateWindowExW(window->ExStyle(), className.Text(), title.Text(), window->Style(),
                                r.x, r.y, r.width, r.height,
                                parent != nullptr ? parent->Handle() : nullptr, nullptr, instance_,
                                nullptr);
  if (handle == nullptr) return 0;
  window->SetHandle(handle);
  // A step that fails after the platform window exists leaves no orphan,
  // and no parent listing a window its maker is about to delete.
  bool added = false;
  // Takes the steps back and hands on the given answer. The handle is unregistered before it is
  // destroyed, so the messages of its destruction no longer find the window object.
  auto abandon = [&](int answer) {
    if (added) parent->RemoveChild(window);
    if (Dispatcher* dispatcher = GetDispatcher()) dispatcher->Unregister(handle);
    window->MarkAlive(false);
    ::DestroyWindow(handle);
    window->SetHandle(nullptr);
    return answer;
  };
  if (parent != nullptr) {
    const int answer = parent->AddChild(window);
    if (answer != 1) return abandon(answer);
    added = true;
  }
  Dispatcher* dispatcher = GetDispatcher();
  if (dispatcher == nullptr) return abandon(kStatusNotReady);
  window->MarkAlive(true);
  const int registered = dispatcher->Register(handle, window);
  if (registered != 1) return abandon(registered);
  // A window made in a parent is the parent's to delete.
  if (parent != nullptr && window->Owner() == nullptr && parent->Adopt(window) != 1)
    return abandon(kStatusInvalid);
  // Runs after the last step that can fail, so these hooks never see a window that is then
  // abandoned.
  window->OnCreated();
  window->Create(nullptr);
  if ((window->Style() & WS_VISIBLE) != 0) {
    window->Show(-1);
    window->Update();
  }
  return 1;
}

// Ends the platform window but does not delete the object.
int GApplication::DestroyWindow(GWindow* window) {
  if (window == nullptr) return kStatusInvalid;
  HWND handle = window->Handle();
  if (Dispatcher* dispatcher = GetDispatcher()) dispatcher->Unregister(handle);
  window->MarkAlive(false);
  // The leading :: is needed to reach the platform function, since this method has the same name.
  // The handle is kept when the platform refuses.
  if (handle != nullptr && ::DestroyWindow(handle)) window->SetHandle(nullptr);
  return 1;
}

int GApplication::BlockMessage(UINT message) {
  return blocker_ != nullptr ? blocker_->Add(message) : kStatusInvalid;
}

int GApplication::IsMessageBlocked(UINT message) {
  return blocker_ != nullptr ? blocker_->Contains(message) : kStatusInvalid;
}

int GApplication::UnblockMessage(UINT message) {
  if (blocker_ == nullptr) return kStatusInvalid;
  // Taken off the list first; a paint offered again while still blocked would only be held back
  // once more.
  const int answer = blocker_->Remove(message);
  // Paints held back meanwhile come now.
  if (message == WM_PAINT) {
    if (Dispatcher* dispatcher = GetDispatcher()) dispatcher->ReofferSwallowedPaints();
  }
  return answer;
}

int GApplication::SendOrBroadcast(GMessageTarget* target, UINT message, WPARAM wparam,
                                  LPARAM lparam) {
  Dispatcher* dispatcher = GetDispatcher();
  return dispatcher != nullptr ? dispatcher->SendOrBroadcast(target, message, wparam, lparam)
                               : kStatusInvalid;
}

int GApplication::PostDelayed(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
                              DWORD delay) {
  Dispatcher* dispatcher = GetDispatcher();
  return dispatcher != nullptr ? dispatcher->Post(target, message, wparam, lparam, delay)
                               : kStatusInvalid;
}

// Goes straight to the platform's queue for a window handle, while PostDelayed goes through the
// dispatcher to a message target.
int GApplication::PostMessage(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  return PostMessageW(handle, message, wparam, lparam) ? 1 : 0;
}
