// GCTab: a tab control. A strip of tab headers runs along one side and the
// page area fills the rest; exactly one page (a GTabPanel the user fills with
// controls) is shown, that of the selected tab. The headers lie in one row
// that overlaps (flat headers slide under their neighbours), in several rows
// (kMultiRow), or in one scrolling row with a back and a forward arrow
// (kScrollHeaders). A tap or the arrow keys select a tab.
//
// Use: construct, GApplication::CreateWindow, CreateChildren (applies the
// style), then AddTab for each tab; the first tab added is selected. The
// control owns the headers; the pages and arrows are its child windows.
//
// Tabs are addressed by index in the order added. Each has three states:
// visible (exists for the user), shown (has room in the strip) and selected;
// a selectable tab is visible and shown.
//
// Layout results: 1, -7 (no tabs, a header without size, too many rows, a
// refused position, a control too small for its headers: then the old
// geometry stays), and in kMultiRow mode kLayoutNeedsMoreRows and
// kLayoutNeedsFewerRows, which only Relayout and AddTab act on.
#pragma once

#include <cstdint>

#include "controls/panel.h"
#include "controls/tab_header.h"
#include "foundation/list.h"

class GCSpeedButton;

class GCTab : public GCPanel {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr std::int32_t kTabsTop = tab_style::kTabsTop;
  static constexpr std::int32_t kTabsBottom = tab_style::kTabsBottom;
  static constexpr std::int32_t kTabsLeft = tab_style::kTabsLeft;
  static constexpr std::int32_t kTabsRight = tab_style::kTabsRight;
  static constexpr std::int32_t kSlantStart = tab_style::kSlantStart;
  static constexpr std::int32_t kSlantEnd = tab_style::kSlantEnd;
  static constexpr std::int32_t kBevelHeaders = tab_style::kBevelHeaders;
  static constexpr std::int32_t kScrollHeaders = tab_style::kScrollHeaders;
  static constexpr std::int32_t kMultiRow = tab_style::kMultiRow;

  static constexpr int kLayoutNeedsMoreRows = 6517;
  static constexpr int kLayoutNeedsFewerRows = 6518;
  static constexpr int kMaxRows = 10;
  static constexpr std::int32_t kNoSelection = -2;
  // The strip's first pixels that the scroll arrows take.
  static constexpr int kArrowArea = 31;

  GCTab(int x, int y, int width, int height, GWindow* parent, std::int32_t style);
  // Deletes every header (and so its caption); the pages go with the panel.
  ~GCTab() override;

  // After the panel's values: colours 35, 7, 4, 11 and 2.
  int Create(GScheme* scheme) override;
  // Applies the stored style as if it were new: SetStyle's answer.
  int CreateChildren() override;
  // The control paints every pixel itself.
  int EraseBackground() override { return 1; }
  // The page frame and the strip; 1 when a tab is selected, else 0.
  int Paint() override;

  // Arrow keys select the neighbouring tab (scrolling the strip when needed);
  // Up (top strip) and Down (bottom strip) move between rows. 1 for others.
  int OnKeyDown(WPARAM key, LPARAM lparam) override;
  int OnSetFocus() override;
  virtual int OnKillFocus();
  virtual int OnLButtonDown(WPARAM keys, LPARAM position);
  virtual int OnRButtonDown() { return 1; }
  virtual int OnSize();

  // A new tab with its page: 1, -7, or a layout result. When all ten rows
  // of a kMultiRow strip are full the tab is not added (-7).
  virtual int AddTab(const String& caption);
  // The first tab with exactly this caption; -1 when none.
  virtual int FindTab(const String& caption);
  // Moves the selection to the first visible tab (nothing selected when no
  // visible tab is left), then hides and destroys the tab's page and deletes
  // its header. -7 for a bad index, else the layout's answer.
  virtual int RemoveTab(int index);
  // The tab's page; null for a bad index.
  virtual GTabPanel* PageOf(int index);
  virtual int Count() { return tabs_.Count(); }
  virtual int Selected() { return selectedIndex_; }
  // Selects the tab, shows its page and then hides the previous one: 1; -7
  // for a bad index; 0 or -7 when the device cannot be had.
  virtual int Select(int index);
  virtual std::int16_t IsTabVisible(int index);
  // Showing a tab selects it; hiding the selected one selects the first
  // visible tab (nothing when none is left). 1, -7, or a layout failure.
  virtual int SetTabVisible(int index, std::int16_t visible);
  // The strip scrolled by one tab (kScrollHeaders).
  virtual int ScrollBack();
  virtual int ScrollForward();

  // Takes a new style: 1; -7 for kScrollHeaders with kMultiRow or a left or
  // right strip (the control keeps its old style); or the layout's answer.
  int SetStyle(std::int32_t style);
  // Lays the strip out again: the rows afresh in kMultiRow mode.
  int Relayout(int force);
  // Strip and page rectangles from the client size, then the headers when
  // forced or when the strip changed.
  int UpdateGeometry(int force);
  // Measures and places the headers when the layout is not valid.
  int EnsureLayout();
  // Tab index under a client point; -1 when none.
  int HitTest(int x, int y);

  std::int32_t Style() const { return style_; }
  std::int16_t Side() const { return side_; }
  int Rows() const { return rows_; }
  int Stride() const { return stride_; }
  int FirstShown() const { return firstShown_; }
  bool IsLayoutValid() const { return layoutValid_ != 0; }
  bool HasFocus() const { return focus_ != 0; }
  const Rect& ClientRect() const { return clientRect_; }
  const Rect& PageRect() const { return pageRect_; }
  const Rect& StripRect() const { return stripRect_; }
  const Rect& PaintedFreeRect() const { return paintedFree_; }
  GCSpeedButton* BackArrow() const { return backArrow_; }
  GCSpeedButton* ForwardArrow() const { return forwardArrow_; }
  GTabHeaderElement* SelectedHeader() const { return selectedHeader_; }
  // The header of a tab; null for a bad index. Moves the list's cursor.
  GTabHeaderElement* HeaderAt(int index);

 protected:
  // The caption element of a new tab; tests give captions of fixed sizes.
  virtual GTextElement* NewCaptionElement(const String& caption, FontHandle* font);

 private:
  class DeviceScope;

  bool Vertical() const { return side_ == kTabsLeft || side_ == kTabsRight; }
  void TakeStyleWords(std::int32_t style);
  int ApplyStyle(std::int32_t style, bool force);
  // Header thickness: one row, or all rows in kMultiRow mode.
  int Thickness() const;
  // The strip and page rectangles of a client rectangle.
  void ComputeRects(const Rect& client, Rect* strip, Rect* page) const;
  // The strip and the line after it, for a later WM_PAINT.
  void InvalidateStrip();
  int MakeArrows();
  // The layout once more after a tab came, went, or was shown or hidden: in
  // kMultiRow mode with as many rows as the tabs need (force: afresh).
  int LayOutAgain(bool force = false);
  // Hides and destroys the page of a header taken out of the list, and
  // deletes the header.
  void DeleteTab(GTabHeaderElement* header);
  int MeasureHeaders();
  int LayoutHeaders(const Rect& strip);
  void JustifyRows(const Rect& strip);
  // Places the headers again in the strip (rows kept).
  void PlaceHeaders();
  // The tab becomes the first shown one: those before it are not shown,
  // it and those after it are.
  void ShowFrom(int index);
  // Leaves the list's cursor on the selected tab.
  void ParkCursor() { tabs_.Seek(selectedIndex_); }
  // The nearest visible (selectable) tab from the index in the direction;
  // from a negative index the first (step 1) or the last (step -1); -1 when none.
  int NextVisible(int from, int step);
  int NextSelectable(int from, int step);
  int FirstSelectable();
  int LastSelectable();
  int FirstVisible();
  int LastVisible();
  void UpdateArrows();

  // Painting, with the device bound.
  void FillFace(const Rect& r);
  void StrokeLine(COLORREF c, int x0, int y0, int x1, int y1);
  void StrokePoint(COLORREF c, int x, int y);
  void PaintPageFrame();
  int PaintStrip();
  int StripEnd() const;
  bool Overflows(GTabHeaderElement* h, int index, int selected);
  // Marks the header not shown and fills its place up to the strip's end.
  void DropOverflow(GTabHeaderElement* h);
  void DrawHeader(GTabHeaderElement* h, const Rect* clip);
  void DrawFocus();

  GTabHeaderElement* selectedHeader_ = nullptr;
  std::int32_t selectedIndex_ = kNoSelection;
  std::int32_t firstShown_ = 0;
  std::int16_t layoutValid_ = 0;
  COLORREF outlineColor_ = 0;
  COLORREF faceColor_ = 0;
  COLORREF highlightColor_ = 0;
  COLORREF shadowColor_ = 0;
  COLORREF darkShadowColor_ = 0;
  Rect clientRect_;
  Rect pageRect_;
  Rect stripRect_;
  Rect laidOutStrip_;
  Rect paintedFree_;
  std::int16_t resizing_ = 0;
  GCSpeedButton* backArrow_ = nullptr;
  GCSpeedButton* forwardArrow_ = nullptr;
  std::int32_t stride_ = 20;
  std::int32_t minimumStride_ = 10;
  List<GTabHeaderElement*> tabs_;
  Rect measuredRect_;
  std::int32_t rows_ = 1;
  // The last header layout failed because all rows were full.
  bool noRowLeft_ = false;
  std::int16_t focus_ = 0;
  std::int32_t style_;
  std::int16_t side_ = 0;
  std::int16_t slantStart_ = 0;
  std::int16_t slantEnd_ = 0;
  std::int16_t bevel_ = 0;
  std::int16_t scroll_ = 0;
  std::int16_t multiRow_ = 0;
  TabMetrics metrics_;
};
