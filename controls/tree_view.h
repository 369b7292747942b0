// GCTreeView: the toolkit's tree - a scrollable list of rows, one per visible
// node of a GTreeNode tree, each indented by its node's level with an
// expander box, connecting lines and the node's label element. The stylus
// selects a row, toggles a node in its expander cell and activates the
// selected node with a second tap on its label; the keys move the selection,
// expand and collapse, Enter activates and F2 edits the label in place. The
// control draws its own sunken frame and shows its two scroll bars only when
// the content does not fit.
//
// GTreeNode is what the application implements (outline, bookmarks). The
// tree owns its root and, through it, every node; children are made on
// demand by LoadChildren the first time a node without any is expanded.
//
//   auto* tree = new GCTreeView(0, 0, 10, 10, pane);
//   app->CreateWindow(tree);
//   tree->SetRoot(new MyNode(nullptr, -1));   // the root's level becomes 0
//   tree->ExpandSelected();
//   tree->SetPlacement(0, 0, 240, 200);       // lays out and shows the bars
//
// Labels are drawn and measured with the tree's font, which the tree binds
// and sizes itself: label elements use it "as is". Until that font can be
// prepared the tree has no row height and takes no taps, keys or paints.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/edit.h"
#include "controls/element.h"
#include "controls/scroll_bar.h"
#include "foundation/vector.h"
#include "toolkit/callback.h"

class FontHandle;

class GTreeNode {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // level = parentLevel + 1: a root made with -1 is at level 0.
  GTreeNode(GTreeNode* parent, int parentLevel);
  GTreeNode(const GTreeNode&) = delete;
  GTreeNode& operator=(const GTreeNode&) = delete;
  // Deletes every descendant (without recursing, however deep the tree).
  virtual ~GTreeNode();

  // Records whether the node is its parent's last child; the base keeps
  // nothing: 1.
  virtual int SetLastChild(std::int16_t flag) { return 1; }
  // The label; its own position stays (0, 0): the tree draws it at its row.
  virtual GElement* GetElement() = 0;
  // Makes the children; called when a node without any is expanded.
  virtual int LoadChildren() = 0;
  // Non-zero: the node never has children (no box, expanding does nothing).
  virtual std::int16_t IsLeaf() = 0;
  // Non-zero: no sibling follows (the tree lines end here).
  virtual std::int16_t IsLastChild() = 0;

  // Appends a child (owned from now on): 1; -7 for null or when the array
  // cannot grow (the child is not taken then).
  int AppendChild(GTreeNode* child);

  GTreeNode* Parent() const { return parent_; }
  std::int32_t Level() const { return level_; }
  bool IsExpanded() const { return expanded_ != 0; }
  void SetExpanded(bool flag) { expanded_ = flag ? -1 : 0; }
  int ChildCount() const { return children_.Count(); }
  GTreeNode* ChildAt(int i) const {
    return i >= 0 && i < children_.Count() ? children_[i] : nullptr;
  }

 protected:
  GTreeNode* parent_;
  std::int32_t level_;
  std::int16_t expanded_ = 0;
  Vector<GTreeNode*> children_{8};
};

class GCTreeView : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr double kFontSize = 10.0;
  // What an emptied label becomes.
  static constexpr char16_t kEmptyLabel[] = u" ";
  // Steps of the bars' arrows: a row, and this many pixels sideways.
  static constexpr int kHorizontalStep = 4;

  GCTreeView(int x, int y, int width, int height, GWindow* parent);
  // Deletes the tree, the bars, the label editor and the paint colour.
  ~GCTreeView() override;

  // After the control's values: colours 33, 11, 7, 2, 4, 31, 22, 23 and
  // metrics 110, 111, 100.
  int Create(GScheme* scheme) override;
  // Deletes the tree and forgets the selection.
  int DestroyChildren() override;
  int EraseBackground() override { return FillBackground(); }
  int Paint() override;

  // Deletes the tree (the root and every node); the selection goes too.
  virtual int Clear();
  // On the selection (-7 without one); neither lays out again.
  virtual int ExpandSelected();
  virtual int CollapseSelected();
  virtual int IsRootSelected() { return root_ != nullptr && selection_ == root_ ? 1 : 0; }
  virtual int FillBackground();
  virtual int CreatePaintColor();
  virtual int OnLButtonDown(WPARAM flags, LPARAM position);
  virtual int OnLButtonUp(WPARAM flags, LPARAM position) { return 1; }
  virtual int OnSetFocus(WPARAM wparam, LPARAM lparam);
  virtual int OnKillFocus(WPARAM wparam, LPARAM lparam);
  virtual int OnKeyDown(WPARAM key, LPARAM lparam);
  // Places the control, lays it out and decides the bars: 1. Owners use it
  // instead of Move.
  virtual int SetPlacement(int x, int y, int width, int height);
  virtual int OnPixelScroll(WPARAM direction, LPARAM pixels);
  virtual int OnPageScroll(WPARAM direction, LPARAM unused);
  // Binds the label font to the device at 10 points and takes its pixel
  // height as the row height: -1, or 0 without a font or device.
  virtual int PrepareFont();
  // Shows a new tree (the old one is not deleted) and selects its root; the
  // bars are made once. 1, or the failure of making a bar.
  virtual int SetRoot(GTreeNode* node);
  virtual int IsEmpty() { return root_ == nullptr ? 1 : 0; }
  // Edits the selected node's label in place: 1; -7 without a selection,
  // a text label or an editor.
  virtual int BeginEditLabel();
  // The editor's key callback (0, key, data): Enter commits, Esc discards;
  // 1 for those two, 0 for any other key (the editor takes it).
  virtual int EndEditLabel(WPARAM unused, int key);
  // The text an edit committed for the selected node (an empty one is
  // already " "), after the editor closed: the base shows it and answers 1.
  // A tree whose labels stand for data of the owner's takes the text
  // through the owner's own path; 1 when the label changed, else 0.
  virtual int CommitLabel(const String& text);
  virtual int OnLabelTextChanged();
  virtual int OnLabelFocusLost();
  // A node was activated (Enter, or a second tap on its label); the
  // activate callback follows.
  virtual int OnActivate() { return 1; }

  // Recomputes the content size and row count: 1, 0 without device or font.
  int Relayout();
  // Makes the node the selection (null: none) and repaints both rows.
  int SelectNode(GTreeNode* node);
  // The node's visible row (pre-order over expanded nodes), -1 when hidden.
  int RowOf(GTreeNode* node);
  GTreeNode* NodeAtRow(int row);
  // The label font; null: the UI font. A reference is held.
  int SetFont(FontHandle* font);

  // Called as (0, 0, 0) after OnActivate.
  void SetOnActivate(const GCallback& c) { onActivate_ = c; }

  GTreeNode* Root() const { return root_; }
  GTreeNode* Selection() const { return selection_; }
  int RowHeight() const { return rowHeight_; }
  int RowCount() const { return rowCount_; }
  int ContentWidth() const { return content_.width; }
  int ContentHeight() const { return content_.height; }
  int ScrollX() const { return view_.x; }
  int ScrollY() const { return view_.y; }
  int VisibleWidth() const { return view_.width; }
  int VisibleHeight() const { return view_.height; }
  int Inset() const { return outerFrame_ + innerFrame_; }
  int BarThickness() const { return barThickness_; }
  bool IsVerticalBarShown() const { return verticalShown_ != 0; }
  bool IsHorizontalBarShown() const { return horizontalShown_ != 0; }
  GCScrollBar* VerticalBar() const { return verticalBar_; }
  GCScrollBar* HorizontalBar() const { return horizontalBar_; }
  GCEdit* LabelEditor() const { return editor_; }
  bool IsEditingLabel() const { return editor_ != nullptr && editor_->IsShown() != 0; }
  bool HasFocusFlag() const { return focus_ != 0; }

 protected:
  // The walk over the visible nodes in pre-order: visit(node) answers false
  // to stop.
  template <typename Visit>
  void WalkVisible(Visit visit);
  void DecideScrollBars();
  void ComputeVisibleSize();
  int UpdateScrollBars();
  int ToggleNode(GTreeNode* node, int row);
  int EnsureRowVisible(int row);
  int ScrollVertical(int d);
  int ScrollHorizontal(int d);
  int ScrollContents(const Rect& area, int dx, int dy, bool update);
  void InvalidateRow(GTreeNode* node);
  void PaintNode(GTreeNode* node);
  void PaintFrame();
  void ReleaseFont();
  // Hides the label editor without taking its text.
  void DropLabelEdit();
  void Activate();
  int MakeBar(GCScrollBar** bar);
  void SetStroke(COLORREF c);
  void SetFill(COLORREF c);
  // No row height yet: nothing can be hit, moved to or painted.
  bool HasRows() const { return rowHeight_ > 0; }

  GCallback onActivate_;
  GCEdit* editor_ = nullptr;  // owned
  std::int32_t editorX_ = 0;
  std::int32_t editorWidth_ = 0;
  std::int16_t horizontalShown_ = 0;
  std::int16_t verticalShown_ = 0;
  GCScrollBar* verticalBar_ = nullptr;    // owned
  GCScrollBar* horizontalBar_ = nullptr;  // owned
  Rect content_;
  Rect client_;
  Rect view_;  // scroll x, scroll y, visible width, visible height
  std::int32_t barThickness_ = 16;
  GTreeNode* root_ = nullptr;  // owned
  GTreeNode* selection_ = nullptr;
  COLORREF labelColor_ = 0;
  FontHandle* font_ = nullptr;       // one reference held; null: the UI font
  FontHandle* fontInUse_ = nullptr;  // bound between PrepareFont and ReleaseFont
  double fontSize_ = kFontSize;
  std::int32_t rowHeight_ = 0;
  std::int32_t firstPaintRow_ = 0;
  std::int32_t lastPaintRow_ = 0;
  std::int32_t paintRow_ = 0;
  DeviceColor* paintColor_ = nullptr;  // owned
  std::int16_t focus_ = 0;
  std::int16_t ending_ = 0;  // inside EndEditLabel
  std::int32_t outerFrame_ = 1;
  std::int32_t innerFrame_ = 1;
  COLORREF windowColor_ = 0xFFFFFF;     // 33
  COLORREF shadowColor_ = 0x808080;     // 11
  COLORREF highlightColor_ = 0xFFFFFF;  // 7
  COLORREF darkShadowColor_ = 0;        // 2
  COLORREF faceColor_ = 0xC0C0C0;       // 4
  COLORREF selectionBack_ = 0x800000;   // 22
  COLORREF selectionText_ = 0xFFFFFF;   // 23
  std::int32_t rowCount_ = 0;
};
