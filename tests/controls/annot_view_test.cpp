// The annotation view: windows made from the document's records (sizes,
// kinds, visibility, partners, layers), following the page when it scrolls,
// documents that list nothing, and dragging: a move kept inside the view
// area, a resize snapping to its minimum, no scrolling meanwhile, paints held
// back during a drag and let through after every way out of it, a layout
// during a drag (which deletes the dragged window) included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/annot_view.h"
#include "tests/controls/view_support.h"

namespace {

using viewtest::GradientDocument;
using viewtest::Note;
using viewtest::ViewTest;

constexpr int kIcon = GAnnotationInfo::kKindIcon;
constexpr int kNote = GAnnotationInfo::kKindNote;

class AnnotViewTest : public ViewTest {
 protected:
  // A window's rectangle in its parent's client coordinates.
  static Rect PlaceOf(GWindow* w) {
    Rect r;
    EXPECT_EQ(w->GWindow::GetBounds(&r), 1);
    Point corner(r.x, r.y);
    w->Parent()->ScreenToClient(&corner);
    return Rect{corner.x, corner.y, r.width, r.height};
  }
  static std::vector<GCAnnotation*> Windows(GAnnotView* v) {
    std::vector<GCAnnotation*> out;
    const auto& list = v->AnnotationWindows();
    for (auto* n = list.FirstNode(); n != list.Sentinel(); n = n->next) out.push_back(n->item);
    return out;
  }
  static bool Visible(GWindow* w) { return IsWindowVisible(w->Handle()) != FALSE; }
  bool PaintsHeld() { return App().IsMessageBlocked(WM_PAINT) == 1; }
  bool ErasesHeld() { return App().IsMessageBlocked(WM_ERASEBKGND) == 1; }

  // An icon at page (40, 30) and its 30 by 20 note at page (60, 30).
  void TwoNotes(GradientDocument& doc) {
    doc.notes = {Note{kIcon, {40, 30, 0, 0}, GAnnotationInfo::kShown, 1},
                 Note{kNote, {60, 30, 30, 20}, GAnnotationInfo::kShown, 0}};
  }
};

TEST_F(AnnotViewTest, RecordsBecomeWindowsOfTheirKindSizeAndLayer) {
  struct Case {
    Note note;
    bool made;
    Rect place;  // in the view, the page at (11, 0) scrolled to (0, 0)
    bool shown;
  };
  const Case cases[] = {
      {{kNote, {60, 30, 30, 20}}, true, {71, 30, 60, 60}, true},
      {{kNote, {60, 30, 50, 120}}, true, {71, 30, 50, 120}, true},
      {{kNote, {0, 0, 0, 0}}, true, {11, 0, 60, 60}, true},
      {{kNote, {5, 6, 49, 300}}, true, {16, 6, 60, 199}, true},  // no taller than the view
      {{kIcon, {40, 30, 0, 0}}, true, {51, 30, 15, 15}, true},
      {{kIcon, {40, 30, 200, 200}, GAnnotationInfo::kHidden}, true, {51, 30, 15, 15}, false},
      {{kNote, {40, 30, 60, 60}, GAnnotationInfo::kHidden}, true, {51, 30, 60, 60}, false},
      {{0, {40, 30, 60, 60}}, false, {}, false},
      {{7, {40, 30, 60, 60}}, false, {}, false},
      {{-1, {40, 30, 0, 0}}, false, {}, false},
  };
  for (const Case& c : cases) {
    GradientDocument doc(1000, 1000);
    doc.notes = {c.note};
    auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
    const auto windows = Windows(view);
    SCOPED_TRACE(c.note.kind);
    SCOPED_TRACE(c.note.rect.width);
    if (!c.made) {
      EXPECT_TRUE(windows.empty());
      DropView(view);
      continue;
    }
    ASSERT_EQ(windows.size(), 1u);
    GCAnnotation* w = windows[0];
    EXPECT_EQ(PlaceOf(w), c.place);
    EXPECT_EQ(Visible(w), c.shown);
    EXPECT_EQ(w->PageX(), c.note.rect.x);
    EXPECT_EQ(w->PageY(), c.note.rect.y);
    const int layer = c.note.kind == kNote ? GLayerView::kNoteLayer : GLayerView::kIconLayer;
    EXPECT_EQ(w->ZOrderAnchor(), view->Anchor(layer));
    if (c.note.kind == kIcon) {
      EXPECT_EQ(w->IconState(), 1);
    }
    DropView(view);
  }
}

TEST_F(AnnotViewTest, PartnersKnowEachOtherAndTheNoteHasItsParts) {
  GradientDocument doc(1000, 1000);
  TwoNotes(doc);
  doc.notes.push_back(Note{kIcon, {300, 300, 0, 0}, GAnnotationInfo::kShown, 2});  // itself
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
  const auto w = Windows(view);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0]->AssociatedWindow(), w[1]);
  EXPECT_EQ(w[1]->AssociatedWindow(), w[0]);
  EXPECT_EQ(w[2]->AssociatedWindow(), nullptr);
  auto* note = static_cast<GCTextAnnotation*>(w[1]);
  EXPECT_EQ(std::u16string(note->Title().Text()), u"Note");
  ASSERT_NE(note->Memo(), nullptr);
  EXPECT_NE(note->CaptionButton(), nullptr);
  EXPECT_EQ(note->NoteColour(), RGB(255, 255, 128));
  // Closing the note shows its icon; the icon's double tap the note.
  note->Close();
  EXPECT_FALSE(Visible(note));
  EXPECT_TRUE(Visible(w[0]));
}

TEST_F(AnnotViewTest, WindowsFollowThePageWhenItScrolls) {
  GradientDocument doc(1000, 1000);
  TwoNotes(doc);
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
  const auto w = Windows(view);
  ASSERT_EQ(w.size(), 2u);
  struct Step {
    int dx, dy;
    Point icon;
  };
  const Step steps[] = {{16, 0, {35, 30}},   {0, 10, {35, 20}},   {-6, -4, {41, 24}},
                        {-100, 0, {51, 24}}, {0, -100, {51, 30}}, {900, 900, {-749, -770}}};
  for (const Step& s : steps) {
    int dx = s.dx, dy = s.dy;
    if (dx != 0 && dy != 0)
      EXPECT_EQ(view->ScrollBy(&dx, &dy), 1);
    else if (dx != 0)
      EXPECT_EQ(view->ScrollX(&dx), 1);
    else
      EXPECT_EQ(view->ScrollY(&dy), 1);
    Flush();
    EXPECT_EQ(PlaceOf(w[0]).x, s.icon.x) << s.dx << "," << s.dy;
    EXPECT_EQ(PlaceOf(w[0]).y, s.icon.y) << s.dx << "," << s.dy;
    // The note keeps its place beside the icon.
    EXPECT_EQ(PlaceOf(w[1]).x - PlaceOf(w[0]).x, 20);
    EXPECT_EQ(PlaceOf(w[1]).y, PlaceOf(w[0]).y);
    EXPECT_TRUE(Visible(w[0]));
    EXPECT_TRUE(Visible(w[1]));
    EXPECT_EQ(PageMismatches(view, 0, 0, {PlaceOf(w[0]), PlaceOf(w[1])}), 0);
  }
  // A layout puts them where the document says, at the current offsets.
  view->UpdateLayout();
  const auto again = Windows(view);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(PlaceOf(again[0]).x, 11 + 40 - view->Visible().x);
}

TEST_F(AnnotViewTest, DocumentsThatListNothingLeaveNoWindows) {
  struct Case {
    int answer;
    bool records;
  };
  for (const Case c : {Case{0, true}, Case{-7, true}, Case{1, false}}) {
    GradientDocument doc(400, 400);
    if (c.records) TwoNotes(doc);
    doc.annotationsAnswer = c.answer;
    auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc, false);
    EXPECT_EQ(view->UpdateLayout(), c.answer);
    Flush();
    EXPECT_TRUE(Windows(view).empty());
    EXPECT_EQ(PageMismatches(view, 0, 0), 0);
    DropView(view);
  }
  // A document that shows nothing: an empty view.
  GradientDocument empty(400, 400);
  empty.sizeAnswer = 0;
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &empty);
  EXPECT_TRUE(Windows(view).empty());
  EXPECT_EQ(CountOther(Rect{0, 0, 231, 220}, barstest::kWindow), 0);
  // Windows of an earlier document go with it.
  GradientDocument doc(400, 400);
  TwoNotes(doc);
  view->AttachDocument(&doc);
  view->UpdateLayout();
  EXPECT_EQ(Windows(view).size(), 2u);
  view->DetachDocument();
  view->UpdateLayout();
  EXPECT_TRUE(Windows(view).empty());
}

TEST_F(AnnotViewTest, MovingAnIconFollowsTheStylusAndStaysInside) {
  GradientDocument doc(1000, 1000);
  TwoNotes(doc);
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
  GCAnnotation* icon = Windows(view)[0];
  ASSERT_EQ(PlaceOf(icon), (Rect{51, 30, 15, 15}));
  // Pressing the icon and moving starts the move; the grab point is where
  // the icon was taken.
  Down(55, 34);
  MoveTo(58, 36);
  ASSERT_TRUE(view->IsDragging());
  EXPECT_EQ(view->DragKind(), GAnnotView::kDragMove);
  EXPECT_EQ(view->DraggedWindow(), icon);
  EXPECT_EQ(GetCapture(), view->Handle());
  EXPECT_FALSE(Visible(icon));
  EXPECT_EQ(view->DragRect(), (Rect{51, 30, 15, 15}));
  struct Step {
    Point stylus;
    Point corner;
  };
  const Step steps[] = {
      {{100, 80}, {93, 74}},     // grab offset (7, 6)
      {{-50, -50}, {12, 1}},     // one pixel inside the view area's left and top
      {{500, 500}, {196, 185}},  // the right and bottom edges inside
      {{120, 90}, {113, 84}},
  };
  for (const Step& s : steps) {
    MoveTo(s.stylus.x, s.stylus.y);
    EXPECT_EQ(view->DragRect(), (Rect{s.corner.x, s.corner.y, 15, 15})) << s.stylus.x;
  }
  Up(120, 90);
  EXPECT_TRUE(view->IsDragging());
  // The next tap puts the icon where the rectangle is.
  Down(150, 150);
  EXPECT_FALSE(view->IsDragging());
  EXPECT_EQ(PlaceOf(icon), (Rect{113, 84, 15, 15}));
  EXPECT_TRUE(Visible(icon));
  EXPECT_EQ(view->DraggedWindow(), nullptr);
  EXPECT_FALSE(PaintsHeld());
  Up(150, 150);
  ReleaseCapture();
  Flush();
  // The focus rectangle is gone and the page painted around the icon.
  EXPECT_EQ(PageMismatches(view, 0, 0, {PlaceOf(icon), PlaceOf(Windows(view)[1])}), 0);
}

TEST_F(AnnotViewTest, ResizingANoteSnapsToItsMinimumAndStaysBelowTheViewSize) {
  GradientDocument doc(1000, 1000);
  TwoNotes(doc);
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
  auto* note = static_cast<GCTextAnnotation*>(Windows(view)[1]);
  ASSERT_EQ(PlaceOf(note), (Rect{71, 30, 60, 60}));
  EXPECT_EQ(note->RequestResize(), 1);
  ASSERT_TRUE(view->IsDragging());
  EXPECT_EQ(view->DragKind(), GAnnotView::kDragResize);
  struct Step {
    Point stylus;
    Point size;
  };
  const Step steps[] = {
      {{80, 40}, {70, 80}},  // snapped to 70 by 80
      {{200, 150}, {129, 120}},
      {{400, 400}, {199, 199}},  // one below the view area's size
      {{150, 140}, {79, 110}},
  };
  for (const Step& s : steps) {
    MoveTo(s.stylus.x, s.stylus.y);
    EXPECT_EQ(view->DragRect(), (Rect{71, 30, s.size.x, s.size.y})) << s.stylus.x;
  }
  // Losing the capture ends the drag too.
  ReleaseCapture();
  Flush();
  EXPECT_FALSE(view->IsDragging());
  EXPECT_EQ(PlaceOf(note), (Rect{71, 30, 79, 110}));
  EXPECT_EQ(PlaceOf(note->Memo()).width, 77);  // laid out again inside the frame
}

TEST_F(AnnotViewTest, MovingANoteByItsCaptionGrabsItAtTheCaption) {
  GradientDocument doc(1000, 1000);
  TwoNotes(doc);
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
  auto* note = static_cast<GCTextAnnotation*>(Windows(view)[1]);
  EXPECT_EQ(note->RequestMove(), 1);
  ASSERT_TRUE(view->IsDragging());
  MoveTo(150, 100);
  // The grab point is the caption's start (20, 1).
  EXPECT_EQ(view->DragRect(), (Rect{130, 99, 60, 60}));
  Down(150, 100);
  EXPECT_EQ(PlaceOf(note), (Rect{130, 99, 60, 60}));
}

TEST_F(AnnotViewTest, NothingScrollsDuringADrag) {
  GradientDocument doc(1000, 1000);
  TwoNotes(doc);
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
  GCAnnotation* icon = Windows(view)[0];
  ASSERT_EQ(view->BeginMove(icon, 0, MAKELPARAM(3, 3)), 1);
  // A second drag cannot start while one runs.
  EXPECT_EQ(view->BeginResize(Windows(view)[1]), 0);
  EXPECT_EQ(view->BeginMove(nullptr, 0, 0), kStatusInvalid);
  const Rect before = view->Visible();
  int dx = 30, dy = 40;
  EXPECT_EQ(view->ScrollX(&dx), 1);
  EXPECT_EQ(view->ScrollY(&dy), 1);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  dx = 30, dy = 40;
  EXPECT_EQ(view->ScrollBy(&dx, &dy), 1);
  EXPECT_EQ(view->Visible(), before);
  EXPECT_EQ(PlaceOf(Windows(view)[1]), (Rect{71, 30, 60, 60}));
  EXPECT_TRUE(PaintsHeld());
  EXPECT_TRUE(view->OnDragButtonDown() == 1);
  EXPECT_FALSE(PaintsHeld());
}

// Every way out of a drag lets WM_PAINT and WM_ERASEBKGND through again and
// leaves the view without a dragged window.
TEST_F(AnnotViewTest, PaintsAreHeldDuringADragAndLetThroughAfterEveryWayOut) {
  struct Way {
    const char* name;
    std::function<void(GAnnotView*&)> out;
  };
  const Way ways[] = {
      {"tap", [this](GAnnotView*&) { Down(180, 180); }},
      {"capture lost", [this](GAnnotView*&) { parent_->SetCapture(1); }},
      {"layout", [](GAnnotView*& v) { v->UpdateLayout(); }},
      {"window deleted",
       [](GAnnotView*& v) {
         GCAnnotation* w = v->DraggedWindow();
         delete w;  // by someone else: it leaves the view's list
       }},
      {"view destroyed",
       [this](GAnnotView*& v) {
         DropView(v);
         v = nullptr;
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    GradientDocument doc(1000, 1000);
    TwoNotes(doc);
    auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
    const auto before = Windows(view);
    ASSERT_EQ(view->BeginMove(before[1], 0, 0), 1);
    MoveTo(120, 120);
    EXPECT_TRUE(PaintsHeld());
    EXPECT_TRUE(ErasesHeld());
    // A paint asked for meanwhile does not come.
    const int paints = parent_->paints;
    parent_->Invalidate(TRUE);
    Flush();
    EXPECT_EQ(parent_->paints, paints);

    way.out(view);
    EXPECT_FALSE(PaintsHeld());
    EXPECT_FALSE(ErasesHeld());
    Flush();
    EXPECT_GT(parent_->paints, paints);
    if (view == nullptr) continue;
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(view->DraggedWindow(), nullptr);
    if (GetCapture() == view->Handle()) ReleaseCapture();
    Flush();
    // The view paints again: the focus rectangle is gone.
    std::vector<Rect> skip;
    for (GCAnnotation* w : Windows(view))
      if (Visible(w)) skip.push_back(PlaceOf(w));
    EXPECT_EQ(PageMismatches(view, 0, 0, skip), 0);
    DropView(view);
  }
}

TEST_F(AnnotViewTest, ALayoutDuringADragEndsItBeforeTheWindowsGo) {
  GradientDocument doc(1000, 1000);
  TwoNotes(doc);
  auto* view = MakeView<GAnnotView>(0, 0, 231, 220, &doc);
  GCAnnotation* note = Windows(view)[1];
  const HWND old = note->Handle();
  ASSERT_EQ(view->BeginMove(note, 0, 0), 1);
  MoveTo(150, 150);
  // A zoom or page change by key while the note is dragged.
  doc.notes.pop_back();
  doc.notes[0].partner = -1;
  EXPECT_EQ(view->UpdateLayout(), 1);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_FALSE(view->IsDragging());
  EXPECT_EQ(Windows(view).size(), 1u);
  EXPECT_NE(GetCapture(), view->Handle());
  // Later stylus input finds no drag to end.
  MoveTo(160, 160);
  Down(160, 160);
  Up(160, 160);
  EXPECT_FALSE(view->IsDragging());
  EXPECT_EQ(view->EndDrag(), 1);
}

}  // namespace
