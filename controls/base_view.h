// The first two classes of the view chain, through which the toolkit shows a
// document it knows nothing about (GDocument).
//
// GBaseView places the document's page in its window, scrolls it and paints
// it. Its geometry, all in client coordinates:
//   outer area  the client area inside the insets (inset x leaves room at the
//               left for the owner's side pane),
//   view area   the outer area less the scroll-bar reserves,
//   page        where the visible part of the page is drawn: the view area,
//               or a smaller page centred in it,
//   content     w, h: the page's size in pixels; x, y: the scroll position
//               the document answered (used once, then 0),
//   visible     the part of the content shown: x, y are the scroll offsets,
//               w, h the page rectangle's size.
// Scrolling moves the window's pixels and repaints the uncovered band from
// the document's page image.
//
// GLayerView keeps six hidden windows as z-order anchors so that the view's
// children stay in fixed layers, top to bottom: anchor 1, anchor 2, scroll
// bars, anchor 3, ordinary children, anchor 4, text notes, anchor 5, note
// icons, anchor 6.
//
// Use: construct, CreateWindow, CreateChildren, AttachDocument, then
// UpdateLayout after every change of document, page or zoom (the requested
// centre and inset x are set before). DetachDocument before destroying it.
#pragma once

#include <cstdint>

#include "controls/annotation.h"
#include "controls/control.h"
#include "foundation/geometry.h"
#include "foundation/list.h"
#include "toolkit/document.h"

class GBaseView : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Child, created hidden, clipping siblings and children.
  static constexpr DWORD kStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  static constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW;
  static constexpr int kDefaultReserve = 20;
  static constexpr int kDefaultInsetX = 11;
  // What a plain view's arrow keys scroll by.
  static constexpr int kArrowStep = 20;

  GBaseView(int x, int y, int width, int height, GWindow* parent);
  ~GBaseView() override;

  // After the control's values: colour 33 as background, metrics 100 and 101
  // as the bar reserves.
  int Create(GScheme* scheme) override;
  // The whole view: the ring around the page in the background colour and the
  // visible part of the page; 1.
  int EraseBackground() override;
  // The bands a scroll uncovered, from the page image; 1.
  int Paint() override;
  // The view area, in client coordinates.
  int GetBounds(Rect* out) const override;

  // VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN scroll by 20 pixels; other keys answer
  // 1 without action.
  virtual int OnKeyDown(WPARAM key);
  // Takes the keyboard focus.
  virtual int OnLButtonDown();
  // WM_SIZE: the page centred again in the (unchanged) view area.
  virtual int OnSize(WPARAM type, LPARAM size);
  // Places the page: centred when small, the requested centre applied, the
  // scroll offsets clamped; 1.
  virtual int UpdateLayout();
  // Scroll by dx (clamped; the clamped value is written back): 1, also when
  // there is nothing to scroll; -7 when the window cannot scroll (the offsets
  // stay) or for a null argument.
  virtual int ScrollX(int* dx);
  virtual int ScrollY(int* dy);
  // Both at once (clamped, written back); 1, -7 as above.
  virtual int ScrollBy(int* dx, int* dy);
  // The visible rectangle: x, y the scroll offsets into the page, width and
  // height the size of the part shown; 1, -7 for null.
  virtual int GetVisibleRect(Rect* out);
  // The outer area (the scroll view answers it); here 1 and nothing written.
  virtual int GetArea(Rect* out) { return 1; }

  // -7 for null; else remembers the document (not owned), tells it about
  // this view and answers 1.
  int AttachDocument(GDocument* document);
  // Forgets the document (the owner calls it before destroying the view).
  void DetachDocument() { document_ = nullptr; }
  GDocument* Document() const { return document_; }

  // The view of a window, by the toolkit's class records; null when the
  // window is no view (or null). The document reaches its view through this.
  static GBaseView* FromWindow(GWindow* window);

  void SetInsetX(int inset) { insetX_ = inset; }
  void SetInsetY(int inset) { insetY_ = inset; }
  int InsetX() const { return insetX_; }
  int InsetY() const { return insetY_; }
  // The next layout centres the visible part on this fraction of the content
  // (0: keep the scroll position), then forgets it.
  void RequestCentre(double x, double y) {
    centreX_ = x;
    centreY_ = y;
  }
  double RequestedCentreX() const { return centreX_; }
  double RequestedCentreY() const { return centreY_; }
  const Rect& Content() const { return content_; }
  const Rect& Visible() const { return visible_; }
  const Rect& PageRect() const { return page_; }
  const Rect& ViewArea() const { return viewArea_; }
  const Rect& OuterArea() const { return outerArea_; }
  int VerticalReserve() const { return verticalReserve_; }
  int HorizontalReserve() const { return horizontalReserve_; }
  int PendingDx() const { return pendingDx_; }
  int PendingDy() const { return pendingDy_; }
  bool RepaintPending() const { return repaint_ != 0; }

 protected:
  // The document's page size and scroll position into content; with the
  // window's device when it can be had.
  int ReadContent();
  // Page rectangle := view area, a small page centred in it.
  void CentrePage();
  // Scroll offsets inside [0, content - visible].
  void ClampVisible();
  // dx reduced so that visible x + dx stays inside the content.
  int ClampDx(int dx) const;
  int ClampDy(int dy) const;
  // The pending bands within the paint rectangle's part on the page:
  // horizontal, then vertical; both deltas cleared.
  void DrawPendingBands(const Rect& paint);
  // Fills r in the background colour through the window's colour object.
  void FillBackground(const Rect& r);

  int verticalReserve_ = kDefaultReserve;
  int horizontalReserve_ = kDefaultReserve;
  int insetX_ = kDefaultInsetX;
  int insetY_ = 0;
  double centreX_ = 0.0;
  double centreY_ = 0.0;
  Rect content_;
  Rect visible_;
  Rect screenBand_;
  Rect bitmapBand_;
  Rect page_;
  Rect viewArea_;
  Rect outerArea_;
  GDocument* document_ = nullptr;  // not owned
  std::int16_t repaint_ = -1;
  int pendingDx_ = 0;
  int pendingDy_ = 0;
};

// A z-order anchor standing for a window: children placed after it go right
// below that window.
class GWindowAnchor : public GZOrderAnchor {
 public:
  explicit GWindowAnchor(GWindow* window);
  GWindow* Window() const { return window_; }
  // The window went: children placed after it go to the bottom.
  void Forget() {
    window_ = nullptr;
    insertAfter = HWND_BOTTOM;
  }

 private:
  GWindow* window_;  // owned by the layer view
};

class GLayerView : public GBaseView {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kAnchorCount = 6;
  // The layers: after anchor 2 the scroll bars, after 3 ordinary children,
  // after 4 text notes, after 5 note icons.
  static constexpr int kBarLayer = 2;
  static constexpr int kChildLayer = 3;
  static constexpr int kNoteLayer = 4;
  static constexpr int kIconLayer = 5;

  GLayerView(int x, int y, int width, int height, GWindow* parent);
  // Destroys and deletes the anchor windows and their records.
  ~GLayerView() override;

  // The six anchors, 1 on top; 1, or the error of the one that could not be
  // made (those made so far are gone again). 1 without work when they exist.
  int CreateChildren() override;
  // Puts the child after anchor 3; -7 for null.
  int AddChild(GWindow* child) override;
  // An anchor window deleted by someone else is forgotten.
  int RemoveChild(GWindow* child) override;

  // Anchor 1 to 6; null before CreateChildren or out of range.
  GWindowAnchor* Anchor(int n) const;

 protected:
  void DeleteAnchors();

  List<GWindowAnchor*> anchors_;  // owned, with their windows; 1 first
  GWindowAnchor* anchor5_ = nullptr;
  GWindowAnchor* anchor4_ = nullptr;
  GWindowAnchor* anchor3_ = nullptr;
  GWindowAnchor* anchor1_ = nullptr;
  GWindowAnchor* anchor2_ = nullptr;
};
