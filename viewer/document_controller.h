// DocumentController: owns the one open PDF of the viewer and answers the
// document view about it. It opens a file (reporting why an open failed),
// runs the password checks, computes the current page's geometry, renders
// the page into an off-screen bitmap under memory pressure, paints from that
// bitmap, prints pages onto other devices, goes from page to page, follows
// links and destinations, finds and selects text on the rendered page and
// lists the page's text notes.
//
// Results follow the view's conventions: 1 (or -1) done, 0 nothing to do or
// refused, -7 the work could not be done.
#pragma once

#include <cstdint>

#include "content/page/progress.h"
#include "content/text/text_page.h"
#include "foundation/geometry.h"
#include "foundation/heap_handle.h"
#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/ref.h"
#include "foundation/string.h"
#include "foundation/vector.h"
#include "pdf/document/pdf_page.h"
#include "viewer/memory_dc.h"
#include "viewer/toolkit_pending.h"

class AppDataReader;
class AppDataWriter;
class FileInputStream;
class GDC;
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

class DocumentController {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  DocumentController();
  DocumentController(const DocumentController&) = delete;
  DocumentController& operator=(const DocumentController&) = delete;
  virtual ~DocumentController();

  // ---- The document interface, in its order ----

  // The trailer's /Info dictionary when it is an indirect reference to a
  // dictionary (no reference added), else null.
  PdfDict* GetInfoDict();
  // w, h: the current page's bitmap size at the current zoom and rotation;
  // x, y: the scroll position last set (0, 0 when none). 0 and all 0 when
  // nothing can be shown. The device is not used.
  int GetSize(Rect& out, GDC* device);
  // Copies destination.width x destination.height pixels of the page bitmap
  // from source.x, source.y onto the device at destination.x, destination.y.
  // 0 without a current page, else 1.
  int Draw(GDC* device, const Rect& source, const Rect& destination);
  int SetView(toolkit_pending::View* view);
  // Appends an icon record and a text-note record per text annotation of the
  // current page (the caller owns them). 1, or -7 without a page or /Annots.
  int GetAnnotations(List<GAnnotationInfo*>& out);
  int IsOpen();
  // Renders page n onto another device (printing) at the zoom; a zoom that is
  // not a number above 0 fits the page to the device. 1 done, -7 the page
  // cannot be had or has no size.
  int RenderTo(int n, double zoom, GDC* device);
  // 1 shown (or nothing to do), 0 refused or the page is missing. The
  // render's own answer is kept in LastRenderResult().
  int GoToPage(int n, std::int16_t force);
  int LastPage();
  int PreviousPage();
  int NextPage();
  int IsEncrypted();
  // -1 when the password opened the document, 0 otherwise.
  int AuthenticateUser(const String& password);
  // The password handler's answer (user or owner password passed); 0
  // without an encrypted file. The document is not made again.
  int AuthenticateOwner(const String& password);
  int PageCount();
  // -1 a link under the point was followed, 0 none.
  int LinkAt(int x, int y);
  // Non-zero when the zoom changed; 0 when it was equal or is not a number
  // above 0 (which is ignored). Renders nothing.
  int SetZoom(double zoom);
  double GetZoom() const { return zoom_; }
  // Renders when the zoom changed since the last render; 1 otherwise.
  int Rerender();
  int CurrentPage() const { return pageNumber_; }
  // 1 opened; 0 failed or waiting for a password (GetErrorText and
  // GetOpenResult tell which).
  int Open(const String& path);
  // The current page's size in points, rounded, turned by its /Rotate.
  int GetPageRect(Point& out);
  int GetPageNumber() const { return pageNumber_; }
  const String& GetErrorText() const { return lastError_; }
  // New reader and writer of the application data in the open file; the
  // caller deletes them. Null without a file.
  AppDataReader* OpenBookmarkReader();
  AppDataWriter* OpenBookmarkWriter();

  // ---- The controller's own ----

  // 1 found (or empty text), -7 nothing found or nothing to search.
  int Find(const String& text, int mode);
  // 1 words selected, -7 none or nothing to select from.
  int SelectText(int x1, int y1, int x2, int y2);
  int SetScroll(const Point& position);
  // 1 and the page-to-bitmap matrix of the page at the zoom; 0 (out
  // untouched) without a page or a box.
  int GetPageMatrix(Matrix& out, PdfPage* page, double zoom);
  PdfOutlineNode* GetOutlineRoot(int ignored);
  int SetRotation(int degrees);

  // 1 rendered, 0 no current page, -7 memory was not there (the previous
  // page and zoom are back).
  int RenderPage();
  int FollowAction(PdfAction* action);
  int FollowDestination(PdfObject* destination);
  int ClearHighlights();

  // ---- Wiring and state the view reads ----

  void SetProgressIndicator(ProgressCallback* callback, toolkit_pending::IndicatorWindow* window);
  void SetSelectionChangedCallback(void* target, toolkit_pending::SelectionChangedOp op);

  OpenResult GetOpenResult() const { return openResult_; }
  int LastRenderResult() const { return lastRender_; }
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
  void SetLastError(const String& text);
  // The document exists and is valid.
  bool HasValidDocument() const;
  PdfDict* EncryptDict() const;

  // The bitmap size of the current page at the zoom; false without a page,
  // a box or a size that fits.
  bool CurrentBitmapSize(std::int64_t* width, std::int64_t* height);
  void RunLadderStep(int step);
  // The previous page and zoom come back after a render that failed.
  void RestoreAfterFailure();
  void RenderWithProgress(PdfPage& page, GDC* device, const Matrix& matrix);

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

  String lastError_;
  List<Rect*> highlights_;
  Vector<TextHit*> foundWords_;
  int rotation_ = 0;
  String selectedText_;
  void* selectionTarget_ = nullptr;
  toolkit_pending::SelectionChangedOp selectionOp_ = nullptr;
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
  toolkit_pending::View* view_ = nullptr;
  double zoom_ = 0.0;
  double previousZoom_ = 0.0;
  Point scroll_;
  Rect bitmapRect_;
  ProgressCallback* progress_ = nullptr;
  toolkit_pending::IndicatorWindow* indicatorWindow_ = nullptr;
  String documentPath_;

  OpenResult openResult_ = OpenResult::kNone;
  int lastRender_ = 0;
  // Set by a restore, so that the caller that changed the page number puts
  // it back.
  bool restoredPrevious_ = false;
};
