// GCListBox: a multi-column list - a header line of column titles over lines
// of cells, each cell a drawing element, dotted grid lines between columns and
// lines, one highlighted line chosen with the stylus, and a vertical scroll
// bar that comes up once there are more lines than fit. It is built column
// by column: line i shows cell i of every column. It has no keys of its own
// and tells nobody of the selection.
//
//   auto* list = new GCListBox(5, 5, 210, 180, dialog, 0);
//   app->CreateWindow(list);
//   list->AddColumn(new GTextElement(title, app->GetUiFont(), -1), 77);
//   list->AddCell(0, new GTextElement(name, app->GetUiFont(), -1));
//
// The list binds the UI font to its device and sizes it while it paints, so
// text elements given to it use that font "as is" (the last constructor
// argument non-zero). Titles and cells are owned by the list.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/element.h"
#include "controls/scroll_bar.h"
#include "foundation/vector.h"

class FontHandle;

// One column: its title, its width in pixels and its cells, all owned.
struct ListColumn {
  LUMENO_DEFAULT_HEAP_OPERATORS

  ListColumn(GElement* title, int width) : title(title), width(width) {}
  ~ListColumn();
  ListColumn(const ListColumn&) = delete;
  ListColumn& operator=(const ListColumn&) = delete;
  // Deletes every cell and empties the array.
  void ClearCells();

  GElement* title;
  std::int32_t width;
  Vector<GElement*> cells{8};
};

class GCListBox : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr double kFontSize = 10.0;
  static constexpr int kLineHeight = 15;
  static constexpr int kLinesTop = 18;
  // The band a grid line is drawn in.
  static constexpr int kGridBand = 3;

  GCListBox(int x, int y, int width, int height, GWindow* parent, std::int32_t styleFlags);
  // Deletes the paint colour, the bar and every column.
  ~GCListBox() override;

  // After the control's values: colours 31, 22, 23, 33 and metric 100.
  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  int Paint() override;

  // Appends a column (the title is centred and owned): 1; -7 when it cannot
  // be added (the title is deleted).
  int AddColumn(GElement* title, int width);
  // Appends a cell (owned) to a column: 1; -7 for a column that does not
  // exist or a cell that cannot be stored (the cell is deleted).
  int AddCell(int column, GElement* cell);
  // Deletes every cell, keeping the columns; the list starts over empty:
  // no lines, the first line on top and selected, the bar hidden.
  virtual int ClearCells();

  virtual int OnLButtonDown(WPARAM flags, LPARAM position);
  virtual int OnMouseMove(WPARAM flags, LPARAM position);
  // Takes no keys of its own: Tab, Enter and Esc go on to the parent (the
  // dialog), anything else is left.
  virtual int OnKeyDown(WPARAM key, LPARAM data);
  // Tells the parent that it has the focus (GM_CHILDACTIVATED).
  virtual int OnSetFocus(WPARAM wparam, LPARAM lparam);
  // WM_SIZE: the lines area and the bar follow the new size.
  virtual int OnSize(WPARAM type, LPARAM size);
  virtual int OnPixelScroll(WPARAM direction, LPARAM pixels);
  virtual int OnPageScroll(WPARAM direction, LPARAM unused);
  // Binds the UI font to the device at 10 points: -1, or 0 without a font.
  virtual int PrepareFont();
  // A new paint colour from the device: 1, or -7.
  virtual int CreatePaintColor();

  int Pitch() const { return horizontalGrid_ != 0 ? lineHeight_ + kGridBand : lineHeight_; }
  // Lines that fit whole into the lines area (none when the list is no
  // taller than its header).
  int PageLines() const { return Pitch() > 0 && linesHeight_ > 0 ? linesHeight_ / Pitch() : 0; }
  int LineCount() const { return static_cast<int>(lineCount_); }
  int FirstLine() const { return firstLine_; }
  int Selection() const { return selection_; }
  int ColumnCount() const { return columns_.Count(); }
  ListColumn* Column(int i) const { return i >= 0 && i < columns_.Count() ? columns_[i] : nullptr; }
  bool IsBarShown() const { return barShown_ != 0; }
  GCScrollBar* ScrollBar() const { return bar_; }
  int LinesWidth() const { return linesWidth_; }
  int LinesHeight() const { return linesHeight_; }
  int BarThickness() const { return barThickness_; }

 protected:
  int NeedsScrollBar() const;
  int UpdateScrollBar();
  int CreateScrollBar();
  void ReleaseFont();
  // After a scroll: the bar follows, everything is painted again.
  int Scrolled();
  int PaintHeader();
  int PaintGrid();
  int PaintLine(int line, bool highlighted);
  int DrawCell(int x, int y, int w, int h, GElement* element);
  void SetFill(COLORREF c);

  std::int32_t barThickness_ = 20;
  COLORREF textColor_ = 0;
  FontHandle* font_ = nullptr;  // the UI font while bound
  double fontSize_ = kFontSize;
  std::int32_t lineHeight_ = kLineHeight;
  std::int32_t linesHeight_;
  std::int32_t linesWidth_;
  std::int32_t linesTop_ = kLinesTop;
  std::int32_t linesLeft_ = 0;
  std::int16_t headerShown_ = -1;
  std::int16_t verticalGrid_ = -1;
  std::int16_t horizontalGrid_ = -1;
  std::int16_t barShown_ = 0;
  GCScrollBar* bar_ = nullptr;  // owned
  std::int16_t selectionOnly_ = 0;
  std::int16_t fullRepaint_ = -1;
  std::uint32_t lineCount_ = 0;
  std::int32_t paintedSelection_ = 0;
  std::int32_t selection_ = 0;
  std::int32_t firstLine_ = 0;
  Vector<ListColumn*> columns_{8};
  DeviceColor* paintColor_ = nullptr;  // owned
  COLORREF background_ = 0xFFFFFF;
  COLORREF selectionBackground_ = 0x800000;
  COLORREF selectionText_ = 0xFFFFFF;
};
