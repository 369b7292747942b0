// GWindow: the base of every window of the toolkit. It wraps one platform
// window, made in two phases: the constructor and SetCreateParams only store
// values; the platform window exists after GApplication::CreateWindow, which
// registers the class once, creates the window, marks the object alive,
// registers it with the dispatcher and runs Create (scheme values, then the
// OnCreate hook). WM_ACTIVATE, WM_PAINT and WM_ERASEBKGND go to fixed
// operations, key presses first try the accelerator tables of the window and
// its parents, everything else walks the message maps. Drawing goes through
// the window's own device, attached during WM_PAINT, WM_ERASEBKGND or between
// AcquireDC and ReleaseDC.
//
// Adding a window class: derive, put LUMENO_MESSAGE_MAP_CLASS() in the body
// when it handles messages (message_target.h) and LUMENO_WINDOW_CLASS_NAME()
// when it registers a window class of its own, then in the source
//   LUMENO_BEGIN_MESSAGE_MAP(GMine, GWindow) ... LUMENO_END_MESSAGE_MAP()
//   LUMENO_DEFINE_WINDOW_CLASS_NAME(GMine, kClassNameGMine)
// A class that overrides Create reads its scheme values after its base's
// Create and ends with InvokeOnCreate(); OnCreate runs once per class level.
//
// Ownership, one rule for every window: a window owns the windows made in
// it. GApplication::CreateWindow makes a window's parent its owner; a window
// without a parent (a dialog, a splash kept apart) gets its owner from
// Adopt, or has none and whoever made it deletes it. When a window goes, the
// windows it owns go first, newest first. A window deleted earlier leaves
// its owner's list, so nothing is deleted twice; DeleteWindow(pointer) is
// the one way to destroy a window, delete it and clear the pointer. Its
// parent hears of it through RemoveChild while the parent still stands: a
// window that keeps pointers to its children forgets the child there.
//
// Destroying the platform window alone: GApplication::DestroyWindow.
#pragma once

#include <cstdint>

#include "device/device_color.h"
#include "device/window_gdc.h"
#include "foundation/geometry.h"
#include "foundation/list.h"
#include "foundation/string.h"
#include "platform/win_user.h"
#include "toolkit/callback.h"
#include "toolkit/message_target.h"
#include "toolkit/messages.h"

class GScheme;

// A key pair of an accelerator: modifier VK_SHIFT, VK_CONTROL or VK_MENU.
struct AcceleratorPair {
  std::int32_t modifier;
  std::int32_t key;
};

struct AcceleratorEntry {
  LUMENO_DEFAULT_HEAP_OPERATORS
  GCallback handler;  // called with no arguments
  std::int32_t modifier;
  std::int32_t key;
};

// Where a window goes in the z-order: after this handle.
class GZOrderAnchor {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS
  virtual ~GZOrderAnchor() = default;
  HWND insertAfter = HWND_BOTTOM;
};

// The class atom and name of a window class that registers its own.
#define LUMENO_WINDOW_CLASS_NAME()                \
 public:                                          \
  static ATOM classAtom_;                         \
  int SetClassAtom(ATOM atom) override;           \
  ATOM GetClassAtom() override { return classAtom_; } \
  String& GetClassName(String& out) override;

#define LUMENO_DEFINE_WINDOW_CLASS_NAME(Class, nameString) \
  ATOM Class::classAtom_ = 0;                             \
  int Class::SetClassAtom(ATOM atom) {                    \
    if (classAtom_ != 0) return 0;                        \
    classAtom_ = atom;                                    \
    return 1;                                             \
  }                                                       \
  String& Class::GetClassName(String& out) { return out.Assign(nameString); }

// The window-class name GWindow registers under.
extern const String kClassNameGWindow;

class GWindow : public GMessageTarget {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  // The class atom and window-class name; every class with a name of its own
  // overrides the three (LUMENO_WINDOW_CLASS_NAME).
  static ATOM classAtom_;
  // 0 when an atom is stored already, else stores it: 1.
  virtual int SetClassAtom(ATOM atom);
  virtual ATOM GetClassAtom() { return classAtom_; }
  virtual String& GetClassName(String& out);

  GWindow();
  // Unregisters the window, deletes the windows it owns, leaves its owner
  // and its parent, and destroys the platform window when it still exists.
  ~GWindow() override;

  int Create(GScheme* scheme) override;
  GScheme* GetScheme() override;
  int OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  // ---- virtual operations, in the toolkit's order ----
  virtual int GetMinimumSize(Point* out);
  virtual int CreateChildren() { return 1; }
  virtual int DestroyChildren() { return 1; }
  virtual int SetCreateParams(DWORD style, DWORD exStyle, UINT classStyle, int x, int y, int width,
                              int height, GWindow* parent, HBRUSH background, HICON icon);
  virtual int OnActivate(WPARAM wparam, LPARAM lparam) { return 0; }
  virtual int OnPaint(WPARAM wparam, LPARAM lparam);
  virtual int OnEraseBackground(WPARAM deviceContext, LPARAM lparam);
  virtual int ReservedWindowHook() { return 0; }
  // 0: default processing destroys the window.
  virtual int OnClose(WPARAM wparam, LPARAM lparam) { return 0; }
  virtual int OnDestroy(WPARAM wparam, LPARAM lparam) { return 1; }
  virtual int OnAccelerator(WPARAM modifier, LPARAM key);
  virtual int PaintNow();
  virtual int Recreate();
  virtual int OnCreated() { return 0; }
  virtual int EraseBackground() { return 0; }
  virtual int Paint() { return 1; }
  virtual int PaintOverlay() { return 1; }
  virtual int RefreshOverlay();
  virtual int OnStartup(WPARAM wparam, LPARAM lparam) { return 1; }
  virtual int IsModalLoopRunning() { return 0; }
  virtual int IsModal() { return 0; }
  virtual int UpdateCommands() { return 1; }
  virtual int Show(int flag);
  virtual int IsShown() { return shown_; }
  virtual int Update();
  virtual int EnableInput(int flag);
  virtual int Move(int x, int y, int width, int height);
  virtual int BeginPaintGdc();
  virtual int EndPaintGdc();
  virtual int RemoveChild(GWindow* window) { return 1; }
  virtual int AddChild(GWindow* window) { return 1; }

  // ---- plain operations: 1 success, 0 the platform call failed, -7 a
  // missing argument or device ----
  int SetTitle(const String& title);
  int SetText(const String& text);
  int SetTabIndex(int index);
  int GetCreationRect(Rect* out) const;
  int AdjustForFrame();
  int GetClientRect(Rect* out) const;
  int GetBounds(Rect* out) const;
  static int GetWorkArea(Rect* out);
  int CenterInWorkArea();
  int MoveTo(const Point& p);
  int Resize(int width, int height);
  int SetBounds(int x, int y, int width, int height);
  int MoveWithinParent(int x, int y);
  int ApplyZOrder();
  int MapPointFrom(GWindow* source, Point* point) const;
  int ClientToScreen(Point* point) const;
  int ScreenToClient(Point* point) const;
  int ScrollWindow(int dx, int dy, const Rect& area, UINT flags);
  int Invalidate(int erase);
  int InvalidateRect(const Rect& r, int erase);
  int SetFocus();
  static GWindow* GetFocusWindow();
  int SetCapture(int flag);
  int SetParent(GWindow* parent);
  static int ShowChildList(List<GWindow*>* windows, int flag);
  int AddAccelerator(const AcceleratorPair& pair, const GCallback& handler);
  int FindAccelerator(const AcceleratorPair& pair) const;
  int FindAcceleratorInChain(const AcceleratorPair& pair) const;
  int IsAcceleratorFree(const AcceleratorPair& pair) const;
  int RunAccelerator(const AcceleratorPair& pair);
  int TranslateAccelerator(int key);
  int ClearAccelerators();
  int AcquireDC();
  int ReleaseDC();
  int DrawBevel(COLORREF light, COLORREF dark, const Point& topLeft, const Point& bottomRight);
  int DrawDottedFrame(COLORREF color, const Point& topLeft, const Point& bottomRight);
  int FillFrame(COLORREF color, const Rect& outer, const Rect& inner);
  int DrawFocusFrame(const Rect& r);
  static int MessageBox(const String& caption, const String& text, GWindow* owner, UINT type);
  static int SendMessage(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam);
  static int PostDelayed(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam);
  static int PostDelayedAfter(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
                              DWORD delay);
  HWND GetParentHandle() const;
  int ShowWindowCmd(int command);

  // ---- ownership ----
  // This window becomes the owner (taking the window from its previous
  // owner): 1; -7 for null, for this window or one of its owners, or
  // without memory.
  int Adopt(GWindow* window);
  // The window has no owner any more (its maker deletes it): 1; -7 when
  // this window does not own it.
  int Disown(GWindow* window);
  GWindow* Owner() const { return owner_; }
  int OwnedCount() const { return owned_.Count(); }
  bool Owns(const GWindow* window) const;

  // ---- fields the application and subclasses reach ----
  HWND Handle() const { return handle_; }
  void SetHandle(HWND handle) { handle_ = handle; }
  DWORD Style() const { return style_; }
  DWORD ExStyle() const { return exStyle_; }
  UINT ClassStyle() const { return classStyle_; }
  HICON Icon() const { return icon_; }
  HBRUSH BackgroundBrush() const { return background_; }
  const String& Title() const { return title_; }
  GWindow* Parent() const { return parent_; }
  int TabIndex() const { return tabIndex_; }
  int IsInputEnabled() const { return inputEnabled_; }
  void SetZOrderAnchor(GZOrderAnchor* anchor) { anchor_ = anchor; }
  GZOrderAnchor* ZOrderAnchor() const { return anchor_; }
  int ShownByOwner() const { return shownByOwner_; }
  void SetShownByOwner(int mark) { shownByOwner_ = mark; }
  WindowGDC* Device() const { return device_; }
  DeviceColor* DrawingColor() const { return drawingColor_; }
  HDC CurrentDC() const { return currentDC_; }
  const Point& Size() const { return size_; }
  const Rect& PaintRect() const { return paintRect_; }
  int AcceleratorCount() const { return acceleratorCount_; }

 protected:
  // The step every level's Create ends with.
  int InvokeOnCreate() { return OnCreate(); }
  // Deletes every window this one owns now, newest first. The destructor
  // does it in any case; a class whose own teardown must come after its
  // windows' calls it first.
  void DeleteOwnedWindows();
  // Makes the drawing colour when missing; false when it cannot be made.
  bool EnsureDrawingColor();
  // What an interrupted draw left undone is invalidated again once the
  // device is free, so that it is neither lost nor asked for in a loop.
  void DeferPaint(const Rect& r);
  void FlushDeferredPaint();

  HWND handle_ = nullptr;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  UINT classStyle_ = 0;
  HICON icon_ = nullptr;
  HBRUSH background_ = nullptr;
  PAINTSTRUCT paint_ = {};
  RECT scratch_ = {};
  HDC currentDC_ = nullptr;
  AcceleratorEntry** accelerators_ = nullptr;
  int acceleratorCount_ = 0;
  int acceleratorCapacity_ = 0;
  String title_;
  Rect creation_;
  GWindow* parent_ = nullptr;
  WindowGDC* device_ = nullptr;
  std::int16_t inputEnabled_ = -1;
  std::int16_t inheritScheme_ = -1;
  GScheme* ownScheme_ = nullptr;
  GZOrderAnchor* anchor_ = nullptr;
  std::int32_t tabIndex_ = -1;
  std::int32_t shownByOwner_ = 0;
  Point size_;
  Rect paintRect_;
  Point minimumSize_;
  DeviceColor* drawingColor_ = nullptr;
  std::int16_t shown_ = 0;
  bool paintStarted_ = false;  // the current DC came from BeginPaint
  bool paintDeferred_ = false;
  Rect deferredPaint_;

 private:
  GWindow* owner_ = nullptr;
  List<GWindow*> owned_;  // in the order adopted
};

// Destroys the window with its platform window and everything it owns,
// deletes it and clears the pointer; nothing for null.
template <class Window>
void DeleteWindow(Window*& window) {
  Window* going = window;
  window = nullptr;
  delete going;
}
