// GPopup: the toolkit's popup menu. A borderless top-level window showing a
// column of menu items inside two bevelled frames; while shown it holds the
// mouse capture and the keyboard focus, highlights the item under the
// stylus (or moved to with Up and Down), and on release (or Return) hides
// and calls the chosen item's callback with (0, item index, 0). A release
// over a separator keeps it open; a greyed item closes it without a call.
// A press outside, Esc, losing the focus or the capture, or a system key
// close it.
//
//   auto* menu = new GPopup(0, 0, 10, 10, owner);
//   app->CreateWindow(menu);
//   menu->AppendItem(String(u"Fit width", -1, 0), GCallback::Of<&V::OnFitWidth>(view));
//   menu->AppendItem(String(u"-", -1, 0), GCallback());
//   menu->Popup(x, y, GPopup::kAnchorAbove);   // x, y in the owner's client area
#pragma once

#include <cstdint>

#include "controls/element_list.h"
#include "controls/menu_item_element.h"
#include "foundation/list.h"
#include "toolkit/callback.h"
#include "toolkit/window.h"

struct GPopupItem {
  LUMENO_DEFAULT_HEAP_OPERATORS
  static constexpr std::int32_t kNoTag = -1;
  GCallback callback;                   // called with (0, index, 0)
  GMenuItemElement* element = nullptr;  // owned
  // The owner's name for the item (a command), so that it can be found
  // whatever stands before it; kNoTag for none.
  std::int32_t tag = kNoTag;
};

// The items of a popup in menu order, as the source of its element list.
class GPopupItemList : public GElementSource {
 public:
  ~GPopupItemList() override = default;
  int First() override;
  int Last() override;
  int Next() override;
  int Previous() override;
  // Moves only for 0 <= n < Count().
  int Seek(int n) override;
  int HasCurrent() override { return items_.AtSentinel() ? 0 : 1; }
  GElement* Current() override;
  int Count() override { return items_.Count(); }

  // The item at the index; null out of range.
  GPopupItem* At(int index);
  // The item's index; -1 when absent.
  int IndexOf(const GPopupItem* item) const;
  List<GPopupItem*>& Items() { return items_; }

 private:
  List<GPopupItem*> items_;
};

class GPopup : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr DWORD kStyle = WS_POPUP;
  static constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // The class brush: the platform's menu colour by its system index.
  static constexpr std::uintptr_t kBackgroundBrush = 0x4000000B;
  // Where the menu goes from the point Popup is given.
  static constexpr int kAnchorAbove = 1;
  static constexpr int kAnchorLeft = 2;
  static constexpr int kAnchorBelowRight = 4;
  static constexpr int kAnchorLeftToo = 8;
  static constexpr int kItemHeight = 14;

  // Hidden until Popup; x, y in the parent's client coordinates.
  GPopup(int x, int y, int width, int height, GWindow* parent);
  // Deletes every item, the check image and the column layout.
  ~GPopup() override;

  // Reads the colours and frame widths; 0 when one cannot be read.
  int Create(GScheme* scheme) override;
  // The element list on the item background.
  int OnCreate() override;
  // The whole menu.
  int EraseBackground() override { return Paint(); }
  // The frames, then the items; 1, 0 without a device.
  int Paint() override;

  // WM_KILLFOCUS, WM_SYSKEYDOWN, WM_CAPTURECHANGED: the menu closes.
  virtual int OnFocusLost();
  virtual int OnKeyDown(WPARAM key);
  virtual int OnButtonUp(WPARAM wparam, LPARAM lparam);
  virtual int OnMouseMove(WPARAM wparam, LPARAM lparam);
  // A press outside the menu closes it and answers 3 (handled).
  virtual int OnButtonDown(WPARAM wparam, LPARAM lparam);

  // A new item at the end; 1, -7 out of memory (nothing changes).
  int AppendItem(const String& caption, const GCallback& callback,
                 std::int32_t tag = GPopupItem::kNoTag);
  // A new item right after the item at index (0 to count - 1); 1, -7.
  int InsertItem(const String& caption, const GCallback& callback, int index,
                 std::int32_t tag = GPopupItem::kNoTag);
  // 1, -7 out of range.
  int RemoveItemAt(int index);
  // 1, -7 when no item has the caption.
  int RemoveItem(const String& caption);
  // The first item whose caption has the same units (case counts); -1 none.
  int FindItem(const String& caption) const;
  // The first item with the tag; -1 none (and for kNoTag).
  int FindItemByTag(std::int32_t tag) const;
  // The item's tag; kNoTag out of range.
  std::int32_t ItemTagAt(int index);
  GMenuItemElement* ItemAt(int index);
  GMenuItemElement* ItemByCaption(const String& caption);
  // 1, -7 for a missing item.
  int CheckItemAt(int index, int on);
  int CheckItem(const String& caption, int on);
  int EnableItemAt(int index, int on);
  int IsItemEnabledAt(int index, std::int16_t* out);
  int ItemCount() { return items_.Count(); }

  // Shows the menu at the point (parent's client coordinates) by the anchor:
  // 1 above, 2 and 8 left of the point, anything else below right of it;
  // kept inside the work area; the mouse captured and the focus taken.
  // Answers SetFocus's answer; 1 without showing when the work area cannot
  // be read; 0 when the size cannot be read.
  int Popup(int x, int y, int anchor);
  // Shown with capture and focus, or hidden (capture released).
  int SetVisible(int flag);
  bool IsVisible() const { return visible_; }

  // The highlighted item's index; -1 for none.
  int HighlightedIndex() const { return items_.IndexOf(highlighted_); }
  // Sizes the window to its items when they changed; 1, 0 without a device.
  int Relayout();
  GElementList& ElementList() { return elementList_; }
  int FrameWidth() const;

 protected:
  // The item index at a client point; -1 for none.
  int HitTest(LPARAM lparam);
  // The item (null for none) highlighted: 1 changed, 0 the same or a
  // separator.
  int Highlight(GPopupItem* item);
  // Up (-1) or Down (1), wrapping over separators; 1.
  int MoveHighlight(int direction);
  // Hides the menu, then calls the item's callback when it is enabled; the
  // hiding's answer.
  int Choose(GPopupItem* item);
  void Repaint();
  GMenuItemElement* MakeElement(const String& caption, GPopupItem** item,
                                const GCallback& callback);
  // The window that had the focus when the menu opened, when it still lives.
  GWindow* RememberedFocus() const;

  GElementList elementList_;
  GPopupItemList items_;
  GPopupItem* highlighted_ = nullptr;
  GColumnLayout* layout_ = nullptr;      // owned
  ImageRenderer* checkImage_ = nullptr;  // owned
  FontHandle* font_ = nullptr;           // the application's
  std::int16_t sizeValid_ = 0;
  GWindow* rememberedFocus_ = nullptr;
  HWND rememberedHandle_ = nullptr;
  bool visible_ = false;
  COLORREF itemBackground_ = 0x00FF00;
  COLORREF outerLight_ = 0x00FF00;
  COLORREF outerDark_ = 0x006600;
  COLORREF innerLight_ = 0xFF0000;
  COLORREF innerDark_ = 0x880000;
  COLORREF itemText_ = 0xAAAAAA;
  COLORREF shade_ = 0x000001;
  COLORREF highlightBackground_ = 0x0000FF;
  COLORREF highlightText_ = 0x00FFFF;
  int outerWidth_ = 2;
  int innerWidth_ = 2;
  int outerOn_ = 1;
  int innerOn_ = 1;
};
