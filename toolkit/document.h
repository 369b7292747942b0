// GDocument: the interface through which the toolkit's views show a document
// they know nothing about, and through which the viewer's commands reach the
// open document. The toolkit declares it; the viewer's document controller
// implements it. The views call only GetSize, Draw, SetView and
// GetAnnotations. Every operation answers its "nothing" value (0, null, or 0
// and an all-zero output) while no document is open.
#pragma once

#include "foundation/geometry.h"
#include "foundation/list.h"
#include "foundation/string.h"
#include "toolkit/message_target.h"

class AppDataReader;
class AppDataWriter;
class GAnnotationInfo;
class GDC;
class GWindow;
class PdfDict;

class GDocument : public GMessageTarget {
 public:
  GDocument() = default;
  ~GDocument() override = default;

  // The document information dictionary; null here.
  virtual PdfDict* GetInfoDict() { return nullptr; }
  virtual int Reserved1() = 0;
  // out w, h: the current page's size in device pixels at the current zoom
  // and rotation; out x, y: the scroll position last handed over. 0 and an
  // all-zero out when nothing can be shown.
  virtual int GetSize(Rect* out, GDC* device) = 0;
  // Copies the destination's width x height block of the rendered page, from
  // the source's x, y, to the device at the destination's x, y.
  virtual int Draw(GDC* device, const Rect& source, const Rect& destination) = 0;
  virtual int SetView(GWindow* view) = 0;
  // Appends one record per annotation window of the current page (owned by
  // the caller); 1 on success.
  virtual int GetAnnotations(List<GAnnotationInfo*>* out) = 0;
  virtual int IsOpen() = 0;
  // A zoom of 0 or less fits the page to the device.
  virtual int RenderTo(int page, double zoom, GDC* device) = 0;
  virtual int GoToPage(int page, int force) = 0;
  virtual int LastPage() = 0;
  virtual int PreviousPage() = 0;
  virtual int NextPage() = 0;
  virtual int IsEncrypted() = 0;
  virtual int AuthenticateUser(const String& password) = 0;
  virtual int AuthenticateOwner(const String& password) = 0;
  virtual int PageCount() = 0;
  virtual int LinkAt(int x, int y) = 0;
  virtual void SetZoom(double zoom) = 0;
  virtual double GetZoom() = 0;
  virtual int Rerender() = 0;
  virtual int CurrentPage() = 0;
  virtual int Reserved2() = 0;
  // 0 with the reason in the error text (none while a password is needed).
  virtual int Open(const String& path) = 0;
  // The current page's width (x) and height (y) in points.
  virtual int GetPageRect(Point* out) = 0;
  virtual int GetPageNumber() = 0;
  // The last error's text; empty while nothing has failed.
  virtual const String& GetErrorText() { return errorText_; }
  virtual AppDataReader* OpenBookmarkReader() = 0;
  virtual AppDataWriter* OpenBookmarkWriter() = 0;

 protected:
  String errorText_;
};
