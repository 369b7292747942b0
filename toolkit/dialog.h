// GDialog: the toolkit's dialog window. A captioned top-level painted in the
// button-face colour (with an optional double bevel) that owns its child
// controls, moves the focus among them in tab order with Tab and Shift+Tab,
// maps Enter to its default control (or OK) and Esc to Cancel, and runs its
// own message loop until it has a result: 1 OK, 2 Cancel.
//
//   auto* dialog = new GDialog(0, 0, 200, 120, 0, title, GDialog::kFlagOkButton, 1);
//   app->CreateWindow(dialog);                 // once, hidden
//   auto* name = new GCEdit(8, 8, 120, 20, dialog, 0, 0);
//   app->CreateWindow(name);                   // becomes the dialog's child
//   name->SetTabIndex(0);
//   if (dialog->ShowModalRestoringFocus() == GDialog::kResultOk) ...
//
// Children are owned (as every window owns the windows made in it): the
// dialog destroys and deletes them with itself; one taken out with
// RemoveChild is its maker's again.
#pragma once

#include <cstdint>

#include "foundation/list.h"
#include "foundation/string.h"
#include "toolkit/window.h"

// The window-class name GDialog registers under.
extern const String kClassNameGDialog;

class GDialog : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kResultNone = 0;
  static constexpr int kResultOk = 1;
  static constexpr int kResultCancel = 2;
  // Flags: a caption with a close box (either bit), the OK box in the caption.
  static constexpr std::int32_t kFlagCloseBox = 1;
  static constexpr std::int32_t kFlagCloseBoxAlt = 2;
  static constexpr std::int32_t kFlagOkButton = 4;
  // Tab-order bounds when no enabled child takes part.
  static constexpr int kNoMinTabIndex = 0x7FFF;
  static constexpr int kNoMaxTabIndex = -1;

  // The position and the client size; the window grows by its frame.
  GDialog(int x, int y, int clientWidth, int clientHeight, int unused, const String& title,
          std::int32_t flags, int framed);
  // The children go with the dialog (the window base deletes them).
  ~GDialog() override;

  using GWindow::SetCreateParams;
  int SetCreateParams(const String& title, int x, int y, int width, int height);

  int Create(GScheme* scheme) override;
  int EraseBackground() override;
  int Paint() override;
  int IsModalLoopRunning() override { return IsRunning(); }
  int IsModal() override { return modal_; }
  // Showing fits the dialog into the work area first (FitInWorkArea), then
  // centres it there.
  int Show(int flag) override;
  int RemoveChild(GWindow* window) override;
  int AddChild(GWindow* window) override;
  // 0 from WM_CLOSE's default; the dialog cancels instead.
  int OnClose(WPARAM wparam, LPARAM lparam) override;

  // 1 while the dialog has no result.
  int IsRunning() { return result_ == kResultNone ? 1 : 0; }

  virtual int OnCommand(WPARAM wparam, LPARAM lparam);
  virtual int OnKeyDown(WPARAM key, LPARAM lparam);
  virtual int OnSetFocus(WPARAM wparam, LPARAM lparam);
  virtual int EndOk();
  virtual int EndCancel();
  // Shown modal: other windows get no input until it ends; the focus then
  // goes back to the window that had it, when that still exists.
  virtual int ShowModalRestoringFocus();
  // Shown with its own loop; other windows stay usable.
  virtual int ShowModal();

  int OnControlActivated(WPARAM wparam, LPARAM control);

  // The designed client size, cut to what the work area leaves beside the
  // frame, so that the whole dialog, its caption and its caption's boxes
  // above all, stays on the screen. When that differs from the client size
  // now, the window takes it and FitChildren places the children. 1, or
  // the work area's failure.
  int FitInWorkArea();
  // The client has become w x h: the designed size, or less where the work
  // area is smaller. Here nothing moves; 1.
  virtual int FitChildren(int clientWidth, int clientHeight);
  // The client size given to the constructor (or SetCreateParams).
  Point DesignedClientSize() const { return designedClient_; }

  // Tab order over the enabled children with tab indices of 0 or more.
  int MinTabIndex();
  int MaxTabIndex();
  int NextTabIndex(int index);
  int PreviousTabIndex(int index);
  int IndexOfChild(GWindow* window);
  GWindow* FirstControl();
  GWindow* LastControl();
  GWindow* NextControl(GWindow* control);
  GWindow* PreviousControl(GWindow* control);

  // The control Enter presses; null: Enter means OK.
  void SetDefaultControl(GWindow* control) { defaultControl_ = control; }
  GWindow* DefaultControl() const { return defaultControl_; }
  GWindow* CurrentControl() const { return currentControl_; }
  void SetCurrentControl(GWindow* control) { currentControl_ = control; }
  int Result() const { return result_; }
  std::int32_t Flags() const { return flags_; }
  int IsFramed() const { return framed_; }
  int ChildCount() const { return children_.Count(); }
  GWindow* ChildAt(int index);
  COLORREF FaceColor() const { return faceColor_; }

 protected:
  // A child in the tab order: enabled, tab index 0 or more.
  static bool InTabOrder(GWindow* w) { return w->IsInputEnabled() != 0 && w->TabIndex() >= 0; }

  COLORREF faceColor_ = 0xC0C0C0;
  COLORREF highlightColor_ = 0xFFFFFF;
  COLORREF shadowColor_ = 0x808080;
  std::int16_t modal_ = 0;
  std::int16_t framed_;
  std::int32_t result_ = kResultNone;
  std::int32_t flags_;
  std::int32_t clientHeight_;
  Point designedClient_;
  List<GWindow*> children_;
  GWindow* currentControl_ = nullptr;
  GWindow* defaultControl_ = nullptr;
};
