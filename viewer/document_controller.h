// DocumentController: owns the one open PDF of the viewer and answers the
// document view about it. It opens a file (reporting why an open failed),
// runs the password checks, computes the current page's geometry, renders
// the page into an off-screen bitmap under memory pressure, paints from that
// bitmap, prints pages onto other devices, goes from page to page, follows
// links and destinations, finds and selects text on the rendered page and
// lists the page's text notes.
//
// It is the toolkit's GDocument: the views reach it through that interface,
// the viewer's commands through the operations it adds.
//
// Results follow the view's conventions: 1 (or -1) done, 0 nothing to do or
// refused, -7 the work could not be done. While a page renders (the render
// pumps messages) every operation that would change the page, the zoom or
// the bitmap refuses with its "nothing" answer.
#pragma once

#include <cstdint>

#include "content/page/progress.h"
#include "content/page/render_control.h"
#include "content/text/text_page.h"
#include "foundation/geometry.h"
#include "foundation/heap_handle.h"
#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/ref.h"
#include "foundation/string.h"
#include "foundation/vector.h"
#include "pdf/document/pdf_page.h"
#include "toolkit/annotation_info.h"
#include "toolkit/callback.h"
#include "toolkit/document.h"
#include "viewer/memory_dc.h"

class AppDataReader;
class AppDataWriter;
class FileInputStream;
class GCProgressIndicator;
class GDC;
class GWindow;
class PdfAction;
class PdfDict;
class PdfDocument;
class PdfFile;
class PdfObject;
class PdfOutlineNode;

// The results the view tells apart.
constexpr int kDocumentFailed = -7;

// The texts of a failed open.
extern const String kNoSuchFileText;
extern const String kTooLargeText;     // a file of 4 GB or more
extern const String kFolderText;       // the path names a folder
extern const String kNotRegularText;   // a pipe, a socket or a device
extern const String kPathTooLongText;  // a path longer than the system takes
extern const String kDamagedFileText;
extern const String kXrefStreamText;
extern const String kUnsupportedEncryptionText;

// Why the last open ended as it did.
enum class OpenResult : std::int16_t {
  kNone = 0,              // nothing opened yet
  kOpened,                // a document is open
  kNeedsPassword,         // waiting for the user password
  kNoSuchFile,            // the path cannot be read
  kDamaged,               // the file or its catalog cannot be used
  kXrefStream,            // a valid file whose cross-reference is a stream
  kUnsupportedEncryption  // encrypted by a handler or revision no password opens here
};

class DocumentController : public GDocument {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  DocumentController();
  DocumentController(const DocumentController&) = delete;
  DocumentController& operator=(const DocumentController&) = delete;
  ~DocumentController() override;

  // ---- The document interface, in its order ----

  // The trailer's /Info dictionary when it is an indirect reference to a
  // dictionary (no reference added), else null.
  PdfDict* GetInfoDict() override;
  int Reserved1() override { return 0; }
  // w, h: the current page's bitmap size at the current zoom and rotation;
  // x, y: the scroll position last set (0, 0 when none). 0 and all 0 when
  // nothing can be shown. The device is not used.
  int GetSize(Rect* out, GDC* device) override;
  // Copies destination.width x destination.height pixels of the page bitmap
  // from source.x, source.y onto the device at destination.x, destination.y.
  // 0 without a current page, else 1.
  int Draw(GDC* device, const Rect& source, const Rect& destination) override;
  int SetView(GWindow* view) override;
  // Appends an icon record and a text-note record per text annotation of the
  // current page (the caller owns them). 1, or -7 without a page or /Annots.
  int GetAnnotations(List<GAnnotationInfo*>* out) override;
  int IsOpen() override;
  // Renders page n onto another device (printing) at the zoom; a zoom that is
  // not a number above 0 fits the page to the device. 1 done, -7 the page
  // cannot be had, has no size or its render was stopped before its end.
  int RenderTo(int n, double zoom, GDC* device) override;
  // 1 shown (or nothing to do), 0 refused or the page is missing. The
  // render's own answer is kept in LastRenderResult().
  int GoToPage(int n, int force) override;
  int LastPage() override;
  int PreviousPage() override;
  int NextPage() override;
  int IsEncrypted() override;
  // -1 when the password opened the document, 0 otherwise.
  int AuthenticateUser(const String& password) override;
  // The password handler's answer (user or owner password passed); 0
  // without an encrypted file. The document is not made again.
  int AuthenticateOwner(const String& password) override;
  int PageCount() override;
  // -1 a link under the point was followed, 0 none.
  int LinkAt(int x, int y) override;
  // Stores the zoom for the next Rerender (ChangeZoom without its answer).
  void SetZoom(double zoom) override { ChangeZoom(zoom); }
  double GetZoom() override { return zoom_; }
  // Renders when the zoom changed since the last render; 1 otherwise.
  int Rerender() override;
  int CurrentPage() override { return pageNumber_; }
  int Reserved2() override { return 0; }
  // 1 opened; 0 failed or waiting for a password (GetErrorText and
  // GetOpenResult tell which).
  int Open(const String& path) override;
  // The current page's size in points, rounded, turned by its /Rotate.
  int GetPageRect(Point* out) override;
  int GetPageNumber() override { return pageNumber_; }
  // New reader and writer of the application data in the open file; the
  // caller deletes them. Null without a file.
  AppDataReader* OpenBookmarkReader() override;
  AppDataWriter* OpenBookmarkWriter() override;

  // ---- The controller's own ----

  // 1 found (or empty text), -7 nothing found or nothing to search.
  virtual int Find(const String& text, int mode);
  // 1 words selected, -7 none or nothing to select from.
  virtual int SelectText(int x1, int y1, int x2, int y2);
  virtual int SetScroll(const Point& position);
  // 1 and the page-to-bitmap matrix of the page at the zoom; 0 (out
  // untouched) without a page or a box.
  virtual int GetPageMatrix(Matrix& out, PdfPage* page, double zoom);
  virtual PdfOutlineNode* GetOutlineRoot(int ignored);
  int SetRotation(int degrees);

  // SetZoom with its answer: non-zero when the zoom changed; 0 when it was
  // equal or is not a number above 0 (which is ignored). Renders nothing.
  int ChangeZoom(double zoom);
  // 1 rendered, 0 no current page, -7 memory was not there (the previous
  // page and zoom are back, or, with nothing to go back to, nothing is
  // shown).
  int RenderPage();
  int FollowAction(PdfAction* action);
  int FollowDestination(PdfObject* destination);
  int ClearHighlights();

  // ---- Wiring and state the view reads ----

  // The renderer's progress callback and the window shown while a page
  // renders (either may be null); the view's indicator is both.
  void SetProgressIndicator(ProgressCallback* callback, GWindow* window);
  void SetProgressIndicator(GCProgressIndicator* indicator);
  // Called as (first word 0, present -1 or 0) whenever a selection comes
  // or goes.
  void SetSelectionChangedCallback(const GCallback& callback) { selectionChanged_ = callback; }

  OpenResult GetOpenResult() const { return openResult_; }
  int LastRenderResult() const { return lastRender_; }
  // How the last render of the current page or of a printed page ended.
  RenderOutcome LastRenderOutcome() const { return lastOutcome_; }
  // A render is running (messages pumped from inside it may reach here).
  bool IsRendering() const { return rendering_; }
  const String& SelectedText() const { return selectedText_; }
  const String& DocumentPath() const { return documentPath_; }
  double PreviousZoom() const { return previousZoom_; }
  const Point& ScrollPosition() const { return scroll_; }
  const Matrix& PageMatrix() const { return pageMatrix_; }
  const Rect& BitmapRect() const { return bitmapRect_; }
  const MemoryDC& Bitmap() const { return bitmap_; }
  PdfPage* CurrentPageObject() const { return currentPage_.get(); }
  PdfDocument* Document() const { return document_; }
  PdfFile* File() const { return file_; }
  int HighlightCount() const { return highlights_.Count(); }
  // The highlight rectangles in order (for the view and the tests).
  const Rect* HighlightAt(int i);
  int FoundWordCount() const { return foundWords_.Count(); }
  const TextHit* FoundWordAt(int i) const { return foundWords_[i]; }
  bool NeedsRender() const { return needsRender_ != 0; }

 private:
  // Pages, then document, fonts, file and stream.
  void CloseDocument();
  void ResetAfterOpen();
  void SetErrorText(const String& text);
  // The document exists and is valid.
  bool HasValidDocument() const;
  PdfDict* EncryptDict() const;

  // The bitmap size of the current page at the zoom; false without a page,
  // a box or a size that fits.
  bool CurrentBitmapSize(std::int64_t* width, std::int64_t* height);
  void RunLadderStep(int step);
  // The previous page and zoom come back after a render that failed.
  void RestoreAfterFailure();
  // After a render of a page that failed and restored nothing: the page
  // stays current, unshown, under its number.
  void KeepUnshown(Ref<PdfPage>&& page);
  // Renders the page just made current, as page `number`. A render that
  // brought the previous page back puts the page number back too; with no
  // page to go back to, the attempted page stays, unshown, under `number`.
  // The render's answer is kept in lastRender_.
  void ShowCurrentAs(std::int32_t number);
  // Runs the page onto the device, pumping messages from inside; ends early
  // when the program is told to quit.
  RenderOutcome RenderWithProgress(PdfPage& page, GDC* device, const Matrix& matrix);
  // Shows the indicator window when hidden; true when it was shown here.
  bool ShowIndicator(bool show);

  void NotifySelection(int present);
  void DeleteHighlights();
  // Inverts every highlight once more (taking it off the bitmap) and deletes it.
  void RemoveHighlights(GDC& device);
  void PaintHighlights(GDC& device);
  bool AddHighlight(const Rect& box);
  // The top of a hit's word box (its font's descent below the baseline),
  // and the box in whole pixels.
  double WordTop(const TextHit& hit);
  bool WordBox(const TextHit& hit, Rect* box);
  void DeleteFoundWords();
  // The view's visible rectangle (all 0 without a view).
  Rect VisibleRect();

  List<Rect*> highlights_;
  Vector<TextHit*> foundWords_;
  int rotation_ = 0;
  String selectedText_;
  GCallback selectionChanged_;
  std::int16_t needsRender_ = 0;
  std::int16_t previousPageHeld_ = 0;
  std::int32_t pageNumber_ = 0;
  Ref<PdfPage> currentPage_;
  Ref<PdfPage> previousPage_;
  Matrix pageMatrix_;
  FileInputStream* stream_ = nullptr;
  PdfFile* file_ = nullptr;
  PdfDocument* document_ = nullptr;
  MemoryDC bitmap_;
  GWindow* view_ = nullptr;
  double zoom_ = 0.0;
  double previousZoom_ = 0.0;
  Point scroll_;
  Rect bitmapRect_;
  ProgressCallback* progress_ = nullptr;
  GWindow* indicatorWindow_ = nullptr;
  String documentPath_;

  OpenResult openResult_ = OpenResult::kNone;
  int lastRender_ = 0;
  RenderOutcome lastOutcome_ = RenderOutcome::kComplete;
  bool rendering_ = false;
  // Set by a restore, so that the caller that changed the page number puts
  // it back.
  bool restoredPrevious_ = false;
  // The current page could not be shown and there was no page to go back to
  // (the first page after an open): the view stays on it, with nothing
  // drawn, until a render of it succeeds or another page is shown.
  bool unshown_ = false;
};
