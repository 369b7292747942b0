// GCEdit: the single-line text field (page and zoom fields, the dialogs'
// text fields, the tree's label editor). It keeps the text twice - as typed,
// and as shown after the case mode - draws it itself, scrolls it sideways so
// that the caret stays visible, selects with the stylus or Shift and the
// arrows, filters typed and pasted characters, can mask the text as a
// password, and copies, cuts and pastes through the clipboard. Owners hear of
// changes through callbacks:
//
//   edit->SetOnChange(GCallback::Of<&MyDialog::OnNameChanged>(dialog));
//   edit->SetOnEnter(GCallback::Of<&MyDialog::OnNameEntered>(dialog));
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "fonts/font_manager.h"
#include "foundation/string.h"
#include "toolkit/callback.h"

class FontRenderer;

class GCEdit : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Case modes.
  static constexpr std::int16_t kCaseLower = 0;
  static constexpr std::int16_t kCaseAsTyped = 1;
  static constexpr std::int16_t kCaseUpper = 2;
  // Frame styles.
  static constexpr std::int32_t kFrameSunken = 0;
  static constexpr std::int32_t kFrameFlat = 1;
  // Typing and pasting keep characters of these classes above code 25.
  static constexpr WORD kTypedClasses = 0x157;
  static constexpr char16_t kLastControlCode = 25;
  static constexpr char16_t kPasswordChar = u'*';

  // The colour word becomes the foreground colour, the frame style the
  // background until Create reads the scheme.
  GCEdit(int x, int y, int width, int height, GWindow* parent, COLORREF colorWord,
         std::int32_t frameStyle);
  ~GCEdit() override;

  int Create(GScheme* scheme) override;
  int EraseBackground() override;
  int Paint() override;
  int EnableInput(int flag) override;

  // On: the text shows as stars, and its buffers clear each block they give
  // back to the heap.
  virtual int SetPasswordMode(int flag);
  // Null: the application's font of the user interface. A reference is held.
  virtual int SetFont(FontHandle* font);
  // 0 (lower), 1 (as typed), 2 (upper); any other mode is recorded and 0
  // answered with nothing else done.
  virtual int SetCaseMode(int mode);
  virtual int GetCaseMode() { return caseMode_; }
  virtual int SetText(const String& text);
  // The shown text.
  virtual const String& GetText() { return shown_; }
  virtual int SetReadOnly(int flag);
  virtual int IsReadOnly() { return readOnly_; }
  virtual int SetFrameStyle(int style);
  virtual int GetFrameStyle() { return frameStyle_; }
  virtual int SetBackColor(COLORREF c);
  virtual int SetOuterTopLeftColor(COLORREF c);
  virtual int SetOuterBottomRightColor(COLORREF c);
  virtual int SetInnerTopLeftColor(COLORREF c);
  virtual int SetInnerBottomRightColor(COLORREF c);
  virtual int SetTextColor(COLORREF c);
  virtual COLORREF GetBackColor() { return backColor_; }
  virtual COLORREF GetOuterTopLeftColor() { return outerTopLeft_; }
  virtual COLORREF GetOuterBottomRightColor() { return outerBottomRight_; }
  virtual COLORREF GetInnerTopLeftColor() { return innerTopLeft_; }
  virtual COLORREF GetInnerBottomRightColor() { return innerBottomRight_; }
  virtual COLORREF GetTextColor() { return textColor_; }

  // Called after Enter (before the key goes on to the parent).
  void SetOnEnter(const GCallback& c) { onEnter_ = c; }
  // Called after every change of the text or of the case mode.
  void SetOnChange(const GCallback& c) { onChange_ = c; }
  // Offered every key first as (0, virtual key, key data); 1 consumes it.
  void SetOnKey(const GCallback& c) { onKey_ = c; }
  void SetOnFocusLost(const GCallback& c) { onFocusLost_ = c; }

  // Clipboard commands; each answers 1.
  int Copy();
  int Cut();
  int Paste();

  // The string's pixel width in the field's font at its text height; 0
  // without a font.
  int TextWidth(const String& text);
  // Client width less both frames on each side and the text margin.
  int TextAreaWidth();
  // Paints at once (outside WM_PAINT); falls back on invalidating when the
  // device is busy.
  int Redraw();

  // Handlers.
  int OnLButtonDown(WPARAM flags, LPARAM position);
  int OnLButtonUp(WPARAM flags, LPARAM position);
  int OnLButtonDblClk(WPARAM flags, LPARAM position);
  int OnMouseMove(WPARAM flags, LPARAM position);
  int OnSetFocus(WPARAM wparam, LPARAM lparam);
  int OnKillFocus(WPARAM wparam, LPARAM lparam);
  int OnKeyDown(WPARAM key, LPARAM keyData);
  int OnKeyUp(WPARAM key, LPARAM keyData);
  int OnChar(WPARAM character, LPARAM keyData);

  // State, for owners and tests.
  const String& TypedText() const { return typed_; }
  std::int32_t Caret() const { return caret_; }
  std::int32_t FirstVisible() const { return firstVisible_; }
  std::int32_t EndOfVisible() const { return endOfVisible_; }
  std::int32_t SelectionAnchor() const { return anchor_; }
  std::int32_t SelectionEnd() const { return selectionEnd_; }
  bool HasSelection() const { return anchor_ != -1; }
  int IsPasswordMode() const { return passwordMode_; }
  int HasFocusMark() const { return focusMark_; }
  std::int32_t CharCount() const { return shown_.CharCount(); }

  // Whether typing or pasting keeps the character (of the Basic
  // Multilingual Plane; a surrogate pair is kept whole).
  static bool IsTypeable(char16_t c);
  // The units of the text that typing or pasting keeps.
  static String Typeable(const char16_t* text, std::int32_t length);

 protected:
  void ResetCaret();
  void UpdateSelection(bool extend);
  void DeleteSelection();
  void SelectAll();
  // With a selection whose caret stands at its anchor, the other end
  // becomes the anchor, so that the selection changes at the caret.
  void TakeEndAtCaret();
  // The index falls between the two units of a surrogate pair.
  bool InsidePair(std::int32_t index) const;
  // The caret's index one character back or on, over a pair at once.
  std::int32_t StepBack(std::int32_t index) const;
  std::int32_t StepOn(std::int32_t index) const;
  // The shown text from the typed one by the case mode.
  void ApplyCase();
  void Changed() { onChange_.Call(); }
  void PassToParent();

  // Binds the font's renderer to the window's device in the text colour at
  // the text height: -1, or 0 without a font or device.
  int PrepareFont();
  void ReleaseFont();
  int CharWidth(std::int32_t index);
  std::int32_t CharIndexAtX(int x);
  void ComputeVisibleText();
  int DrawFrame();
  int DrawText();
  int DrawCaret();
  int FrameWidth() const { return outerFrame_ + innerFrame_; }
  int ClientWidth() const;
  int ClientHeight() const;
  int TextHeight() const;
  COLORREF CurrentBackground() const;
  void DrawPart(const String& part, int* x, int y, COLORREF text, COLORREF back);

  GCallback onEnter_;
  GCallback onChange_;
  GCallback onKey_;
  GCallback onFocusLost_;
  String shown_;
  String typed_;
  FontHandle* fontInUse_ = nullptr;  // borrowed while painting
  FontHandle* font_ = nullptr;       // one reference held
  FontRenderer* renderer_ = nullptr;  // bound between PrepareFont and ReleaseFont
  std::int16_t caseMode_ = kCaseAsTyped;
  std::int16_t passwordMode_ = 0;
  std::int16_t focusMark_ = 0;
  std::int16_t readOnly_ = 0;
  std::int16_t shiftHeld_ = 0;
  std::int16_t buttonDown_ = 0;
  std::int16_t dragging_ = 0;
  // The first half of a surrogate pair typed, waiting for the second.
  char16_t pendingHigh_ = 0;
  std::int32_t caret_ = 0;
  std::int32_t firstVisible_ = 0;
  std::int32_t anchor_ = -1;
  std::int32_t selectionEnd_ = -1;
  std::int32_t endOfVisible_ = 0;
  std::int32_t outerFrame_ = 1;
  std::int32_t innerFrame_ = 1;
  std::int32_t textMargin_ = 1;
  std::int32_t caretMargin_ = 1;
  std::int32_t frameStyle_;
  COLORREF textColor_ = 0;
  COLORREF backColor_ = 0xFFFFFF;
  COLORREF readOnlyBack_ = 0xC0C0C0;
  COLORREF outerTopLeft_ = 0x808080;
  COLORREF outerBottomRight_ = 0xFFFFFF;
  COLORREF innerTopLeft_ = 0;
  COLORREF innerBottomRight_ = 0xC0C0C0;
  COLORREF selectionBack_ = 0x800000;
  COLORREF selectionText_ = 0xFFFFFF;
  COLORREF disabledText_ = 0x808080;
  COLORREF disabledBack_ = 0xC0C0C0;
  // The shown slice of the last paint and its width.
  String visible_;
  int visibleWidth_ = 0;
  // The last stylus position this field saw move (client coordinates).
  LPARAM lastMove_ = -1;
};
