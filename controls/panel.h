// Panels: containers that own child windows and move the keyboard focus
// among them with Tab.
//
// GCPanel keeps every child in the order added and, apart, the children with
// a tab index of 0 or more in ascending tab index (equal indexes in the order
// added). The order is fixed when a child joins: changing a tab index later
// does not move it. Tab, pressed on the panel or forwarded by a child, gives
// the focus to the child after the one the panel focused last, wrapping;
// every other key goes on to the panel's parent. The children are the
// panel's own (as every window owns the windows made in it) and go with it;
// one taken out with RemoveChild or ReleaseChild is its maker's again.
//
// GTabPanel is one page of a tab control: a panel with the tab's caption,
// filled with the face colour.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "foundation/list.h"
#include "foundation/string.h"

class GCPanel : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Border flags of the flat look.
  static constexpr std::int32_t kBorderTop = 1;
  static constexpr std::int32_t kBorderLeft = 2;
  static constexpr std::int32_t kBorderRight = 4;
  static constexpr std::int32_t kBorderBottom = 8;
  static constexpr std::int32_t kBorderAll = 15;
  // The colour of the flat look's edges.
  static constexpr COLORREF kEdgeColor = 0x00000B;

  GCPanel(int x, int y, int width, int height, GWindow* parent, int tabIndex,
          std::int32_t styleFlags);
  // The children go with the panel (the window base deletes them).
  ~GCPanel() override;

  // Reads scheme colour 4 into the background.
  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  // Bevelled look: the face in the background colour. Flat look: the face
  // inside a one-pixel edge drawn where the border flags say. 0 without a
  // device or a colour.
  int Paint() override;

  // Moves the child to the end of the child list and to its tab-order place
  // (a child is never listed twice); 1.
  int AddChild(GWindow* child) override;
  // 1, or -7 when the window is not a child (nothing changes).
  int RemoveChild(GWindow* child) override;

  // VK_TAB moves the focus on (Shift makes no difference); any other key is
  // handed to the parent. 1.
  virtual int OnKeyDown(WPARAM key, LPARAM lparam);
  // Passes the focus on to the next child in tab order; 1.
  virtual int OnSetFocus();
  virtual std::int32_t GetBorderFlags() { return borderFlags_; }
  // Stores the flags without repainting; 1.
  virtual int SetBorderFlags(std::int32_t flags);
  // AddChild and ownership, then re-parents the platform window:
  // SetParent's answer, or the answer of the step that failed.
  virtual int AdoptChild(GWindow* child);
  // RemoveChild, then takes the platform window out of the panel.
  virtual int ReleaseChild(GWindow* child);
  // The child at the position, null outside the list; moves the list's cursor.
  virtual GWindow* ChildAt(int index);
  virtual int ChildCount() { return children_.Count(); }

  // Gives the focus to the next child in tab order when that is another
  // child than the one focused last; 1. Children are not tested for being
  // enabled.
  int FocusNext();
  // The child after the given one in tab order, wrapping (the first for
  // null); null when the focus list is empty or the child is not in it.
  GWindow* NextInTabOrder(GWindow* from) const;

  GWindow* FocusedChild() const { return focusedChild_; }
  // The focus list's entries in order (for tests and callers that walk it).
  int FocusCount() const { return focusList_.Count(); }
  GWindow* FocusAt(int index) const;

 protected:
  GWindow* focusedChild_ = nullptr;
  List<GWindow*> focusList_;
  std::int32_t borderFlags_ = 0;
  List<GWindow*> children_;
};

class GTabPanel : public GCPanel {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  GTabPanel(int x, int y, int width, int height, GWindow* parent, const String& title);
  ~GTabPanel() override = default;

  // After the panel's values: window text (35), face (4), window (33), dark
  // shadow (2) and shadow (11).
  int Create(GScheme* scheme) override;
  // Fills the client area with the face colour; 0 without a device or colour.
  int Paint() override;

  const String& PageTitle() const { return pageTitle_; }
  COLORREF TextColor() const { return textColor_; }
  COLORREF FaceColor() const { return faceColor_; }
  COLORREF WindowColor() const { return windowColor_; }
  COLORREF DarkShadowColor() const { return darkShadowColor_; }
  COLORREF ShadowColor() const { return shadowColor_; }

 protected:
  String pageTitle_;
  COLORREF textColor_ = 0;
  COLORREF faceColor_ = 0;
  COLORREF windowColor_ = 0;
  COLORREF darkShadowColor_ = 0;
  COLORREF shadowColor_ = 0;
};
