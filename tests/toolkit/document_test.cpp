// The annotation record and the document interface's own parts.
#include <gtest/gtest.h>

#include "toolkit/annotation_info.h"
#include "toolkit/document.h"
#include "toolkit/messages.h"

namespace {

// Checks the starting values of an annotation record, that deleting one record of a linked pair
// leaves the other usable, and what a document with nothing open answers. The first two tests work
// on GAnnotationInfo alone. The last goes through EmptyDocument, a stub whose Open fails with a
// text that the interface's own GetErrorText then hands back.
TEST(AnnotationInfo, StartsEmptyAndRed) {
  GAnnotationInfo info;
  EXPECT_EQ(info.window, nullptr);
  EXPECT_EQ(info.rectangle, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(info.partner, nullptr);
  EXPECT_TRUE(info.title.IsEmpty());
  EXPECT_TRUE(info.contents.IsEmpty());
  EXPECT_EQ(info.kind, 0);
  EXPECT_EQ(info.iconState, 0);
  EXPECT_EQ(info.visibility, 0);
  // In the COLORREF order 0x00BBGGRR the low byte is red, so 0xFF there with zero green and blue
  // is pure red.
  EXPECT_EQ(info.color, 0x000000FFu);
}

TEST(AnnotationInfo, DeletingOneOfAPairLeavesThePartner) {
  auto* icon = new GAnnotationInfo;
  auto* note = new GAnnotationInfo;
  icon->kind = GAnnotationInfo::kKindIcon;
  note->kind = GAnnotationInfo::kKindNote;
  icon->partner = note;
  note->partner = icon;
  note->contents.AssignWStr(u"text");
  // The two records point at each other, so a destructor that deleted its partner would free note
  // here, and the reads and the second delete below would touch freed memory.
  delete icon;
  EXPECT_EQ(note->kind, GAnnotationInfo::kKindNote);
  EXPECT_EQ(std::u16string(note->contents.Text()), u"text");
  delete note;
}

// The smallest document: nothing open.
class EmptyDocument : public GDocument {
 public:
  int Reserved1() override { return 0; }
  int GetSize(Rect* out, GDC*) override {
    // A null out is accepted; otherwise the caller gets an empty rectangle instead of whatever the
    // variable held.
    if (out) *out = Rect{};
    return 0;
  }
  int Draw(GDC*, const Rect&, const Rect&) override { return 0; }
  int SetView(GWindow*) override { return 1; }
  int GetAnnotations(List<GAnnotationInfo*>*) override { return 0; }
  int IsOpen() override { return 0; }
  int RenderTo(int, double, GDC*) override { return 0; }
  int GoToPage(int, int) override { return 0; }
  int LastPage() override { return 0; }
  int PreviousPage() override { return 0; }
  int NextPage() override { return 0; }
  int IsEncrypted() override { return 0; }
  int AuthenticateUser(const String&) override { return 0; }
  int AuthenticateOwner(const String&) override { return 0; }
  int PageCount() override { return 0; }
  int LinkAt(int, int) override { return 0; }
  void SetZoom(double) override {}
  double GetZoom() override { return 0; }
  int Rerender() override { return 0; }
  int CurrentPage() override { return 0; }
  int Reserved2() override { return 0; }
  // Answers 0 for failure and leaves the reason in the inherited errorText_, which GetErrorText
  // reads.
  int Open(const String&) override {
    errorText_.AssignWStr(u"cannot open");
    return 0;
  }
  int GetPageRect(Point*) override { return 0; }
  int GetPageNumber() override { return 0; }
  AppDataReader* OpenBookmarkReader() override { return nullptr; }
  AppDataWriter* OpenBookmarkWriter() override { return nullptr; }
};

TEST(Document, ErrorTextAndInfoOfTheInterface) {
  EmptyDocument doc;
  // Empty before Open, which shows that the text found afterwards came from the failed call.
  EXPECT_TRUE(doc.GetErrorText().IsEmpty());
  EXPECT_EQ(doc.GetInfoDict(), nullptr);
  EXPECT_EQ(doc.Open(String(u"/nowhere.pdf", -1, 0)), 0);
  EXPECT_EQ(std::u16string(doc.GetErrorText().Text()), u"cannot open");
  // A document is a message target like any window.
  EXPECT_EQ(doc.OnMessage(WM_USER + 1, 0, 0), -2);
}

}  // namespace
