// Annotation controls: the icon's picture and extent, its press state and
// move request, a double tap showing the note, the note's close button
// showing the icon again, the note's parts under the button row, a part that
// cannot be made, and the requests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/annotation.h"
#include "foundation/string_input_stream.h"
#include "tests/controls/bars_support.h"
#include "toolkit/application.h"

namespace {

using barstest::BarsTest;
using barstest::kFace;
using barstest::Text;

struct Requests {
  struct Call {
    std::string what;
    GCAnnotation* control;
    std::uintptr_t w, l;
  };
  std::vector<Call> calls;
  int Move(GCAnnotation* c, std::uintptr_t w, std::uintptr_t l) {
    calls.push_back({"move", c, w, l});
    return 1;
  }
  int Resize(GCAnnotation* c) {
    calls.push_back({"resize", c, 0, 0});
    return 1;
  }
};

class AnnotationTest : public BarsTest {
 protected:
  static Rect Placed(GWindow* w) {
    Rect r;
    w->GetCreationRect(&r);
    return r;
  }
  static bool Visible(GWindow* w) { return IsWindowVisible(w->Handle()) != FALSE; }
};

TEST_F(AnnotationTest, ControlsAreMadeHiddenWithDoubleClicks) {
  auto parent = MakeParent();
  GCIconAnnotation icon(GetBuiltinImage(BuiltinImage::kNoteIcon), 10, 10, 15, 15, parent.get());
  EXPECT_EQ(icon.Style(), 0x46000000u);
  EXPECT_EQ(icon.ClassStyle(), 11u);
  EXPECT_EQ(icon.ForegroundColor(), 0xFF0000u);
  EXPECT_EQ(icon.BackgroundColor(), 0x0000FFu);
  ASSERT_EQ(App().CreateWindow(&icon), 1);
  EXPECT_FALSE(Visible(&icon));
  EXPECT_EQ(icon.ShownByOwner(), 0);
  EXPECT_EQ(icon.Show(-1), 1);
  EXPECT_TRUE(Visible(&icon));
  EXPECT_EQ(icon.ShownByOwner(), 1);
  EXPECT_EQ(icon.Show(0), 1);
  EXPECT_EQ(icon.ShownByOwner(), 0);
  String name;
  EXPECT_EQ(std::u16string(icon.GetClassName(name).Text()), u"_classGCIconAnnotation");
}

TEST_F(AnnotationTest, IconShowsItsPictureOrAnswersThirtyByForty) {
  auto parent = MakeParent();
  GCIconAnnotation icon(GetBuiltinImage(BuiltinImage::kNoteIcon), 10, 10, 19, 19, parent.get());
  GCIconAnnotation bare(40, 10, 30, 40, parent.get());
  ASSERT_EQ(App().CreateWindow(&icon), 1);
  ASSERT_EQ(App().CreateWindow(&bare), 1);
  Rect extent;
  EXPECT_EQ(icon.GetExtent(&extent), 1);
  EXPECT_EQ(extent, (Rect{0, 0, 15, 15}));
  EXPECT_EQ(bare.GetExtent(&extent), 1);
  EXPECT_EQ(extent, (Rect{0, 0, 30, 40}));
  EXPECT_EQ(bare.GetBounds(&extent), 1);  // the control's bounds are its extent
  EXPECT_EQ(extent, (Rect{0, 0, 30, 40}));
  icon.Show(-1);
  bare.Show(-1);
  Flush();
  auto picture = LoadBuiltin(BuiltinImage::kNoteIcon);
  // The 15 x 15 picture centred at (2, 2), the face around it inside the
  // one-pixel ring from (1, 1) the icon leaves to its owner.
  const std::string map = PictureMap(10, 10, 19, 19, picture.get(), 2, 2);
  EXPECT_EQ(std::count(map.begin(), map.end(), 'p'), 225) << map;
  for (int i = 1; i < 17; ++i) {
    EXPECT_EQ(At(10 + i, 11), kFace) << i;
    EXPECT_EQ(At(11, 10 + i), kFace) << i;
  }
  EXPECT_EQ(CountOther(Rect{41, 11, 27, 37}, kFace), 0);
}

TEST_F(AnnotationTest, UnreadablePictureLeavesTheBackground) {
  static const char kHeader[] = "15,-15,3,8>";
  static const std::uint8_t kRows[675] = {};
  MemoryStream header(kHeader, sizeof kHeader - 1);
  MemoryStream rows(kRows, sizeof kRows);
  StreamPair pair{&header, &rows};
  auto parent = MakeParent();
  GCIconAnnotation icon(&pair, 10, 10, 15, 15, parent.get());
  EXPECT_EQ(icon.ImageElement(), nullptr);
  ASSERT_EQ(App().CreateWindow(&icon), 1);
  Rect extent;
  EXPECT_EQ(icon.GetExtent(&extent), 1);
  EXPECT_EQ(extent, (Rect{0, 0, 30, 40}));
  icon.Show(-1);
  Flush();
  EXPECT_EQ(CountOther(Rect{11, 11, 12, 12}, kFace), 0);
}

TEST_F(AnnotationTest, PressMoveAndReleaseOfAnIcon) {
  auto parent = MakeParent();
  Requests req;
  GCIconAnnotation icon(GetBuiltinImage(BuiltinImage::kNoteIcon), 10, 10, 15, 15, parent.get());
  icon.SetMoveRequest(GCallback::Of<&Requests::Move>(&req));
  ASSERT_EQ(App().CreateWindow(&icon), 1);
  icon.Show(-1);
  Flush();
  EXPECT_EQ(icon.PressState(), GCIconAnnotation::kStateIdle);
  // A press and release without movement: only the press state changes.
  Down(15, 16);
  EXPECT_EQ(icon.PressState(), GCIconAnnotation::kStatePressed);
  EXPECT_EQ(icon.PressPoint(), Point(5, 6));
  EXPECT_EQ(GetFocus(), icon.Handle());
  Up(15, 16);
  EXPECT_EQ(icon.PressState(), GCIconAnnotation::kStateReleased);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(req.calls.empty());
  // Moving without a press asks nothing.
  MoveTo(16, 16);
  EXPECT_TRUE(req.calls.empty());
  // Pressed and moved: the view is asked to start a move.
  Host().Advance(1000);  // no double click
  Down(15, 16);
  MoveTo(18, 20);
  ASSERT_EQ(req.calls.size(), 1u);
  EXPECT_EQ(req.calls[0].what, "move");
  EXPECT_EQ(req.calls[0].control, &icon);
  EXPECT_EQ(req.calls[0].l, static_cast<std::uintptr_t>(MAKELPARAM(8, 10)));
  Up(18, 20);
  // Losing the focus makes it idle again.
  SetFocus(parent->Handle());
  EXPECT_EQ(icon.PressState(), GCIconAnnotation::kStateIdle);
}

TEST_F(AnnotationTest, DoubleTapShowsTheNoteAndCloseShowsTheIcon) {
  auto parent = MakeParent();
  GCIconAnnotation icon(GetBuiltinImage(BuiltinImage::kNoteIcon), 10, 10, 15, 15, parent.get());
  GCTextAnnotation note(RGB(255, 240, 120), 40, 10, 120, 90, parent.get());
  ASSERT_EQ(App().CreateWindow(&icon), 1);
  ASSERT_EQ(App().CreateWindow(&note), 1);
  note.SetTitle(Text(u"Remark"));
  ASSERT_EQ(note.CreateParts(), 1);
  ASSERT_EQ(note.SetContents(Text(u"A note about this page.")), 1);
  icon.SetAssociatedWindow(&note);
  note.SetAssociatedWindow(&icon);
  icon.Show(-1);
  Flush();
  EXPECT_FALSE(Visible(&note));
  // One tap shows nothing.
  Down(15, 15);
  Up(15, 15);
  EXPECT_FALSE(Visible(&note));
  // A second tap at once is a double tap.
  Down(15, 15);
  Up(15, 15);
  EXPECT_TRUE(Visible(&note));
  EXPECT_EQ(note.ShownByOwner(), 1);
  // The view hides the icon while its note is open.
  icon.Show(0);
  Flush();
  // The close button at (1, 1) of the note, 20 by 16.
  Host().Advance(1000);
  Down(40 + 10, 10 + 8);
  Up(40 + 10, 10 + 8);
  EXPECT_FALSE(Visible(&note));
  EXPECT_EQ(note.ShownByOwner(), 0);
  EXPECT_TRUE(Visible(&icon));
  EXPECT_EQ(icon.ShownByOwner(), 1);
}

TEST_F(AnnotationTest, NotePartsLieUnderTheButtonRow) {
  auto parent = MakeParent();
  GCTextAnnotation note(40, 10, 100, 80, parent.get());
  EXPECT_EQ(note.NoteColour(), 0x00FF00u);
  EXPECT_EQ(std::u16string(note.Title().Text()), u"Text Annotation");
  ASSERT_EQ(App().CreateWindow(&note), 1);
  EXPECT_EQ(note.SetContents(Text(u"x")), kStatusInvalid);  // no memo yet
  ASSERT_EQ(note.CreateParts(), 1);
  EXPECT_EQ(note.CreateParts(), 0);  // once
  EXPECT_EQ(Placed(note.CloseButton()), (Rect{1, 1, 20, 16}));
  EXPECT_EQ(Placed(note.CaptionButton()), (Rect{20, 1, 80, 16}));
  EXPECT_EQ(Placed(note.Memo()), (Rect{1, 17, 98, 62}));
  EXPECT_EQ(note.CaptionButton()->BackgroundColor(), 0x00FF00u);
  Point grab;
  EXPECT_EQ(note.GetMinimumSize(&grab), 1);
  EXPECT_EQ(grab, Point(20, 1));
  // A new size lays the parts out again.
  ASSERT_EQ(note.SetBounds(40, 10, 150, 120), 1);
  Flush();
  EXPECT_EQ(Placed(note.CaptionButton()), (Rect{20, 1, 130, 16}));
  EXPECT_EQ(Placed(note.Memo()), (Rect{1, 17, 148, 102}));
  // FitMemo: the note 10 wider and 20 taller than the memo.
  EXPECT_EQ(note.FitMemo(90, 60), 1);
  Flush();
  Rect client;
  note.GetClientRect(&client);
  EXPECT_EQ(client, (Rect{0, 0, 100, 80}));
  EXPECT_EQ(Placed(note.Memo()), (Rect{1, 17, 90, 60}));
}

TEST_F(AnnotationTest, NoteFrameAndFace) {
  auto parent = MakeParent();
  GCTextAnnotation note(40, 10, 60, 40, parent.get());
  ASSERT_EQ(App().CreateWindow(&note), 1);
  note.Show(-1);
  Flush();
  // Without parts: a frame in the window-text colour around the highlight face.
  const auto legend = Legend();
  EXPECT_EQ(Map(39, 9, 8, 4, legend),
            "\n"
            "........\n"
            ".TTTTTTT\n"
            ".TLLLLLL\n"
            ".TLLLLLL");
  EXPECT_EQ(Map(94, 45, 7, 6, legend),
            "\n"
            "LLLLLT.\n"
            "LLLLLT.\n"
            "LLLLLT.\n"
            "LLLLLT.\n"
            "TTTTTT.\n"
            ".......");
}

// A note that refuses one of its children, as when a part cannot be made.
class RefusingNote : public GCTextAnnotation {
 public:
  RefusingNote(int refuse, GWindow* parent)
      : GCTextAnnotation(40, 10, 100, 80, parent), refuse_(refuse) {}
  int AddChild(GWindow*) override { return ++added_ == refuse_ ? 0 : 1; }

 private:
  int refuse_;
  int added_ = 0;
};

TEST_F(AnnotationTest, APartThatCannotBeMadeIsLeftOut) {
  auto parent = MakeParent();
  struct Case {
    const char* name;
    int refuse;  // the memo is the first child, the close button the second
  };
  for (const Case& c : {Case{"memo", 1}, Case{"close button", 2}, Case{"caption button", 3}}) {
    SCOPED_TRACE(c.name);
    RefusingNote note(c.refuse, parent.get());
    ASSERT_EQ(App().CreateWindow(&note), 1);
    EXPECT_EQ(note.CreateParts(), kStatusInvalid);
    EXPECT_EQ(note.Memo() == nullptr, c.refuse == 1);
    EXPECT_EQ(note.CloseButton() == nullptr, c.refuse == 2);
    EXPECT_EQ(note.CaptionButton() == nullptr, c.refuse == 3);
    // Laying out, resizing and filling the note leave the missing part out.
    EXPECT_EQ(note.Layout(), 1);
    ASSERT_EQ(note.SetBounds(40, 10, 130, 90), 1);
    note.Show(-1);
    Flush();
    if (note.CaptionButton() != nullptr) {
      EXPECT_EQ(Placed(note.CaptionButton()), (Rect{20, 1, 110, 16}));
    }
    if (note.Memo() != nullptr) {
      EXPECT_EQ(Placed(note.Memo()), (Rect{1, 17, 128, 72}));
    }
    EXPECT_EQ(note.SetContents(Text(u"text")), c.refuse == 1 ? kStatusInvalid : 1);
    EXPECT_EQ(note.FitMemo(50, 50), c.refuse == 1 ? kStatusInvalid : 1);
    Flush();
    if (note.CaptionButton() != nullptr) {
      EXPECT_EQ(Placed(note.CaptionButton()).width, c.refuse == 1 ? 110 : 40);
    }
  }
}

TEST_F(AnnotationTest, CaptionMovesAndGripResizes) {
  auto parent = MakeParent();
  Requests req;
  GCTextAnnotation note(40, 10, 120, 100, parent.get());
  ASSERT_EQ(App().CreateWindow(&note), 1);
  ASSERT_EQ(note.CreateParts(), 1);
  note.Show(-1);
  Flush();
  EXPECT_EQ(note.RequestMove(), kStatusInvalid);
  EXPECT_EQ(note.RequestResize(), 1);  // nothing set: nothing called
  note.SetMoveRequest(GCallback::Of<&Requests::Move>(&req));
  note.SetResizeRequest(GCallback::Of<&Requests::Resize>(&req));
  // A tap on the caption asks for a move.
  Down(40 + 60, 10 + 8);
  Up(40 + 60, 10 + 8);
  ASSERT_EQ(req.calls.size(), 1u);
  EXPECT_EQ(req.calls[0].what, "move");
  EXPECT_EQ(req.calls[0].control, &note);
  // The memo's grip, at its bottom right, asks for a resize.
  Rect memo = Placed(note.Memo());
  const Rect area = note.Memo()->TextArea();
  Down(40 + memo.x + area.x + area.width + 7, 10 + memo.y + area.y + area.height - 7);
  Up(40 + memo.x + area.x + area.width + 7, 10 + memo.y + area.y + area.height - 7);
  ASSERT_EQ(req.calls.size(), 2u);
  EXPECT_EQ(req.calls[1].what, "resize");
  EXPECT_EQ(req.calls[1].control, &note);
  // Dragging the caption by a point moves the note there within its parent.
  EXPECT_EQ(note.OnCaptionDrag(0, MAKELPARAM(5, 5)), 1);
  Rect before;
  note.GetBounds(&before);
  EXPECT_EQ(note.OnCaptionDrag(1, MAKELPARAM(10, 3)), 1);
  Rect after;
  note.GetBounds(&after);
  EXPECT_EQ(after.x - before.x, 20 + 10);
  EXPECT_EQ(after.y - before.y, 1 + 3);
}

}  // namespace
