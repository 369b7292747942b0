// The side pane's "TOC" tab: the open document's outline (its table of
// contents) as a tree, built lazily: an item reads the children of its
// outline dictionary (/First, then /Next) the first time it is expanded.
// Activating an entry takes the view to its destination (/Dest before /A).
//
// The outline comes from the file and may be malformed: a /Next chain that
// comes back, or a /First that leads to an ancestor. Every walk remembers
// the items it met (the item's ancestors included) and stops at a repeat and
// at kMaxChildren siblings; an item whose /First is itself or an ancestor
// shows as a leaf.
//
// Titles are PDF text strings: PDFDocEncoding bytes are drawn as they are
// through the tree's own PDFDocEncoding font; UTF-16 titles are decoded and
// drawn through the same font, which passes characters above U+00FF through
// as Unicode.
#pragma once

#include <cstdint>

#include "controls/tree_view.h"
#include "foundation/ref.h"
#include "foundation/string.h"

class FontHandle;
class GTextElement;
class LumenoView;
class PdfAction;
class PdfDict;
class PdfObject;
class PdfString;

// The label codes of an outline title for a PDFDocEncoding font: the bytes of
// a PDFDocEncoding string as they are; a UTF-16 string's characters decoded,
// each one that the encoding has under a byte of its own as that byte, and
// characters above U+00FF as themselves. A character below U+0100 that the
// encoding lacks becomes a space (no-break space) or is dropped (controls).
String OutlineLabelCodes(const PdfString& title);

class OutlineItem : public GTreeNode {
 public:
  // Siblings read at most below one item.
  static constexpr int kMaxChildren = 8192;

  // The item dictionary (one reference taken) with its object number (-1
  // for a direct dictionary), shown in the font (not owned) under the parent.
  // The label is the /Title, or `label` when given (the root's file name).
  OutlineItem(PdfDict* item, std::int32_t number, FontHandle* font, OutlineItem* parent,
              int parentLevel, const String* label = nullptr);
  ~OutlineItem() override;

  // The flag comes from /Next: the base's answer, nothing stored.
  int SetLastChild(std::int16_t) override { return 1; }
  GElement* GetElement() override;
  // Reads the children along /First and /Next: 1, or -7 when the first
  // child could not be made.
  int LoadChildren() override;
  std::int16_t IsLeaf() override { return leaf_; }
  std::int16_t IsLastChild() override { return lastChild_; }

  // /Dest as stored (not resolved), or null.
  PdfObject* GetDest() const;
  // The /A action, or null; *created tells whether it was made for the
  // call (the caller releases it then).
  PdfAction* GetAction(std::int16_t* created) const;

  PdfDict* Dict() const { return item_.get(); }
  std::int32_t Number() const { return number_; }
  // The label's text (empty without a label element).
  String Label() const;
  // Outline items made so far in this process (tests count the reads).
  static std::int64_t MadeCount() { return made_; }

 private:
  // True when the object number is this item's or an ancestor's.
  bool IsOnPath(std::int32_t number) const;

  String fallbackLabel_;
  Ref<PdfDict> item_;
  std::int32_t number_;
  std::int16_t leaf_ = -1;
  std::int16_t lastChild_ = -1;
  FontHandle* font_;               // not owned: the tree's
  GTextElement* label_ = nullptr;  // owned

  static inline std::int64_t made_ = 0;
};

class OutlineTree : public GCTreeView {
 public:
  // Makes the tree's own label font ("Tahoma" in PDFDocEncoding); without
  // one the tree draws with the UI font.
  OutlineTree(int x, int y, int width, int height, GWindow* parent);
  ~OutlineTree() override;

  // The view whose document the tree shows (set when a document opens).
  void SetView(LumenoView* view) { view_ = view; }
  LumenoView* View() const { return view_; }
  // The selected item followed: its /Dest, else its /A; then the page is
  // rendered again and the fields refreshed. Nothing without a view.
  int OnActivate() override;
  // The tree's label font (null when none was found).
  FontHandle* LabelFont() const { return font_; }
  // The font the items are made with: the label font, else the UI font the
  // tree falls back to.
  FontHandle* ItemFont() const;

 private:
  LumenoView* view_ = nullptr;  // not owned
};
