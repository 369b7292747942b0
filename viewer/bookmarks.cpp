/*
 * Holds the bookmarks of a document and carries them to and from its application data. A record
 * turns its fields into six strings, and the list writes each record as a numbered group and reads
 * the groups back until one is missing. Loading and saving therefore depend on the same keys, the
 * same order and numbers without gaps. SaveBookmarkList drives a whole save: it takes a writer,
 * writes the list, commits, and on failure words a message and perhaps tries again. The list's
 * lookups share one cursor.
 */
#include "viewer/bookmarks.h"

#include "pdf/syntax/pdf_file.h"

#include "platform/win_user.h"
#include "toolkit/window.h"

constinit const String kBookmarksGroup(String::kBorrow, u"Bookmarks");

namespace {

// Save and Load share these keys. A changed key makes Load fail on bookmarks already stored, and
// the list then stops reading at the first of them.
constinit const String kPagenum(String::kBorrow, u"pagenum");
constinit const String kZoom(String::kBorrow, u"zoom");
constinit const String kX(String::kBorrow, u"x");
constinit const String kY(String::kBorrow, u"y");
constinit const String kName(String::kBorrow, u"name");
constinit const String kDoc(String::kBorrow, u"doc");

constexpr char16_t kBomHigh = 0xFE;
constexpr char16_t kBomLow = 0xFF;

bool StartsWithBom(const String& text) {
  return text.CharCount() >= 2 && text[0] == kBomHigh && text[1] == kBomLow;
}

String Decimal(std::int32_t n) {
  String s;
  s.SetInt(n);
  return s;
}

}  // namespace

// A text that merely begins with the units FE FF is encoded too, or it would be decoded as
// something else on reading. "A" followed by U+0416 becomes FE FF 00 41 04 16: two stored units
// for each unit of text, after the two of the mark.
String EncodeStoredText(const String& text) {
  bool wide = StartsWithBom(text);
  for (int i = 0; i < text.CharCount() && !wide; ++i) wide = text[i] > 0xFF;
  if (!wide) return text;
  String out(text.CharCount() * 2 + 2);
  out.AppendChar(kBomHigh);
  out.AppendChar(kBomLow);
  for (int i = 0; i < text.CharCount(); ++i) {
    out.AppendChar(static_cast<char16_t>(text[i] >> 8));
    out.AppendChar(static_cast<char16_t>(text[i] & 0xFF));
  }
  return out;
}

// ---- BookmarkRecord ----

BookmarkRecord::BookmarkRecord(const BookmarkRecord& other) : AppDataRecord() { Assign(other); }

// The quality is copied here, though Reset leaves it alone and Save does not store it.
BookmarkRecord& BookmarkRecord::Assign(const BookmarkRecord& other) {
  if (this == &other) return *this;
  pagenum = other.pagenum;
  zoom = other.zoom;
  x = other.x;
  y = other.y;
  name.Assign(other.name);
  doc.Assign(other.doc);
  quality = other.quality;
  return *this;
}

void BookmarkRecord::Reset() {
  pagenum = 0;
  zoom = 0.0;
  x = 0;
  y = 0;
  name.AssignWStr(u"");
  doc.AssignWStr(u"");
}

// Zooms are compared exactly, so two that differ only by rounding count as different bookmarks.
int BookmarkRecord::Equals(const BookmarkRecord& other) const {
  return pagenum == other.pagenum && zoom == other.zoom && doc == other.doc &&
                 quality == other.quality
             ? -1
             : 0;
}

// Page 3 at zoom 1.259 with quality 2 gives "Page 3--125%", or "Page 3--125%--Normal" with the
// flag. The former name is lost.
void BookmarkRecord::MakeLabel(int withQuality) {
  String label(u"Page ", -1, 0);
  label.Append(Decimal(pagenum));
  label.AppendWStr(u"--");
  const double percent = zoom * 100.0;
  // Truncation toward zero, held within the 32-bit range.
  std::int32_t truncated = 0;
  // Converting a double outside the integer's range is undefined, so the limits are tested before
  // the cast. A NaN fails every comparison, even with itself, and leaves 0.
  if (percent >= 2147483647.0)
    truncated = 2147483647;
  else if (percent <= -2147483648.0)
    truncated = -2147483647 - 1;
  else if (percent == percent)
    truncated = static_cast<std::int32_t>(percent);
  label.Append(Decimal(truncated));
  label.AppendWStr(u"%");
  if (withQuality != 0) {
    static const char16_t* const kNames[] = {u"Draft", u"Low", u"Normal", u"High", u"Ultra"};
    // Must come before the table is indexed. The corrected level stays in the record, so a later
    // Equals sees it.
    if (quality < 0 || quality > 4) quality = kDefaultQuality;
    label.AppendWStr(u"--");
    label.AppendWStr(kNames[quality]);
  }
  name.Assign(label);
}

// The quality is not among the strings, so a bookmark read back into a new record has the default
// one.
std::int16_t BookmarkRecord::Save(AppDataWriter* writer) {
  if (writer == nullptr) return 0;
  String zoomText;
  zoomText.SetDouble(zoom);
  const struct {
    const String& key;
    String value;
  } values[] = {
      {kPagenum, Decimal(pagenum)}, {kZoom, zoomText},
      {kX, Decimal(x)},             {kY, Decimal(y)},
      {kName, EncodeStoredText(name)}, {kDoc, EncodeStoredText(doc)},
  };
  for (const auto& v : values)
    if (writer->WriteString(v.key, v.value) == 0) return 0;
  return -1;
}

// A failure part way leaves the fields read so far in place. BookmarkList::Load deletes such a
// record instead of listing it.
std::int16_t BookmarkRecord::Load(AppDataReader* reader) {
  if (reader == nullptr) return 0;
  String text;
  if (reader->ReadString(kPagenum, &text) == 0) return 0;
  pagenum = text.ToInt(10);
  if (reader->ReadString(kZoom, &text) == 0) return 0;
  zoom = text.ToDouble();
  if (reader->ReadString(kX, &text) == 0) return 0;
  x = text.ToInt(10);
  if (reader->ReadString(kY, &text) == 0) return 0;
  y = text.ToInt(10);
  if (reader->ReadString(kName, &text) == 0) return 0;
  name.Assign(text);
  if (reader->ReadString(kDoc, &text) == 0) return 0;
  doc.Assign(text);
  return -1;
}

// ---- BookmarkList ----

std::int16_t BookmarkList::Save(AppDataWriter* writer) {
  // Starts as success, so an empty list answers -1.
  std::int16_t result = -1;
  std::int32_t index = 0;
  for (auto* node = records_.FirstNode(); node != records_.Sentinel() && result != 0;
       node = node->next) {
    // A null entry uses up no number. Entries A, null, B are stored as "0" and "1"; a gap would
    // end Load before B.
    if (node->item == nullptr) continue;
    result = writer != nullptr ? writer->WriteGroup(Decimal(index), node->item) : 0;
    ++index;
  }
  return result;
}

// Adds to what the list already holds, without clearing it. The first group that does not load is
// taken as the end, so groups after a gap are not read.
std::int16_t BookmarkList::Load(AppDataReader* reader) {
  if (reader == nullptr) return -1;
  for (std::int32_t index = 0;; ++index) {
    auto* record = new BookmarkRecord;
    if (record == nullptr) break;
    if (reader->ReadGroup(Decimal(index), record) == 0 || !Append(record)) {
      // Either the group did not load or the list did not take the record, so it is still owned
      // here.
      delete record;
      break;
    }
  }
  return -1;
}

// The records go first, while the nodes that lead to them still exist; then the nodes are dropped.
void BookmarkList::Clear() {
  for (auto* node = records_.FirstNode(); node != records_.Sentinel(); node = node->next)
    delete node->item;
  records_.Clear();
}

bool BookmarkList::Append(BookmarkRecord* record) { return records_.Append(record) != 0; }

// Moves the list's own cursor, as Remove and At do. A walk with that cursor through Records()
// loses its place if one of them is called on the way.
int BookmarkList::FindName(const BookmarkRecord& record) {
  for (records_.Seek(0); !records_.AtSentinel(); records_.StepNext()) {
    BookmarkRecord* r = records_.CursorItem();
    if (r != nullptr && r->name == record.name) return -1;
  }
  return 0;
}

// Looks for the same object, not for an equal one. Once it is unlinked the list no longer deletes
// the record, and the caller has to.
int BookmarkList::Remove(BookmarkRecord* record) {
  if (record == nullptr) return -7;
  for (records_.Seek(0); !records_.AtSentinel(); records_.StepNext()) {
    if (records_.CursorItem() == record) {
      records_.RemoveAtCursor();
      return 1;
    }
  }
  return -7;
}

BookmarkRecord* BookmarkList::At(int index) {
  if (index < 0 || index >= records_.Count()) return nullptr;
  records_.Seek(index);
  return records_.CursorItem();
}

// ---- saving ----

namespace {

// A WM_QUIT is waiting (a box the quit closed put it back); it stays queued.
bool QuitWaiting() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0 && msg.message == WM_QUIT;
}

// Failures that may pass: the file locked for now, the disk or the memory
// short. The others stay whatever the user does.
bool MayPass(int commitResult) {
  return commitResult == kPdfSaveCannotWrite || commitResult == kPdfSaveWriteFailed ||
         commitResult == kPdfSaveNoMemory;
}

}  // namespace

// An empty text tells SaveBookmarkList that there is nothing to show, and it returns the result
// without a box.
String SaveFailureText(int commitResult, bool retry) {
  const char16_t* reason = nullptr;
  const char16_t* advice = nullptr;
  switch (commitResult) {
    case kPdfSaveCannotWrite:
      reason = u"Probably file has been locked.";
      advice = u"Please, close application using it and try again.";
      break;
    case kPdfSaveWriteFailed:
      reason = u"Probably not enough disk space.";
      advice = u"Please, free some disk space and try again.";
      break;
    case kPdfSaveNoMemory:
      reason = u"Probably not enough memory.";
      advice = u"Please, close other applications and try again.";
      break;
    case kPdfSaveRefused:
      // The file says something the save could not carry over unchanged:
      // trying again cannot help, and the file is left as it was.
      reason = u"The file cannot be updated without changing what it says.";
      break;
    case kPdfSaveFileChanged:
      // Another program's bytes are not ours to write after: nothing was
      // written, and trying again cannot help.
      reason = u"File has been changed by another application since it was opened.";
      break;
    default:
      return String();
  }
  // The two cases above that set no advice are not among those that may pass, so they get this
  // sentence even with `retry` set, and a null advice is never appended.
  if (!retry || !MayPass(commitResult)) advice = u"The file is left as it was.";
  String text(u"Unable to save bookmarks.\n", -1, 0);
  text.AppendWStr(reason);
  text.AppendWStr(u"\n");
  text.AppendWStr(advice);
  return text;
}

int SaveBookmarkList(BookmarkList& list, const std::function<AppDataWriter*()>& makeWriter,
                     GWindow* owner, bool quitting) {
  const String caption(u"Error", -1, 1);
  int result = 0;
  for (int attempt = 0; attempt < kMaxSaveAttempts; ++attempt) {
    AppDataWriter* writer = makeWriter ? makeWriter() : nullptr;
    // Without a first writer nothing was tried, hence 0. On a later attempt the failure of the
    // last commit is the answer.
    if (writer == nullptr) return attempt == 0 ? 0 : result;
    writer->WriteGroup(kBookmarksGroup, &list);
    result = writer->Commit();
    // The writer is deleted on each pass, whatever the commit answered, since the next attempt
    // asks for a new one.
    delete writer;
    if (result == 1) return result;
    // A box while the program quits answers at once, so a retry would only
    // run the same box again.
    const bool retry = MayPass(result) && !quitting && !QuitWaiting();
    const String text = SaveFailureText(result, retry);
    if (text.IsEmpty()) return result;
    if (!retry) {
      GWindow::MessageBox(caption, text, owner, MB_OK);
      return result;
    }
    // Only Cancel ends the loop here; another answer leads to the next attempt unless a quit is
    // waiting.
    if (GWindow::MessageBox(caption, text, owner, MB_OKCANCEL) == IDCANCEL) return result;
    // The quit came while the box was up and answered it.
    if (QuitWaiting()) return result;
  }
  return result;
}
