#include "viewer/outline_tree.h"

#include <optional>

#include "controls/element.h"
#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/document/pdf_action.h"
#include "pdf/document/pdf_text_string.h"
#include "pdf/security/pdf_security.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"
#include "pdf/syntax/pdf_visited.h"
#include "toolkit/application.h"
#include "toolkit/gui_fonts.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

constinit const String kLabelFace(String::kBorrow, u"Tahoma");
constexpr std::int32_t kLabelWeight = 400;
constexpr char16_t kNoBreakSpace = 0xA0;

// The number a walk knows an entry's object by: a reference's own, -1 for a
// direct object.
std::int32_t EntryNumber(const PdfObject* entry) {
  return entry != nullptr && entry->Kind() == kPdfKindReference ? entry->ObjectNumber() : -1;
}

bool StartsWithByteOrderMark(const String& s) {
  return s.CharCount() >= 2 && s[0] == 0xFE && s[1] == 0xFF;
}

}  // namespace

String OutlineLabelCodes(const PdfString& title) {
  if (!title.IsUtf16() && !StartsWithByteOrderMark(title.Str())) return title.Str();
  const String text = PdfTextString(title);
  String codes(text.CharCount() + 1);
  for (std::int32_t i = 0; i < text.CharCount(); ++i) {
    const char16_t c = text[i];
    std::uint8_t byte = 0;
    // The encoding's own byte first: the dashes, quotes, bullet and euro
    // above U+00FF have one, and the label font draws them through it.
    if (c < 0x20 || c == kNoBreakSpace) {
      codes.AppendChar(u' ');
    } else if (PdfDocEncodeChar(c, &byte)) {
      codes.AppendChar(byte);
    } else if (c >= 0x100) {
      codes.AppendChar(c);
    }
    // Anything else below U+0100 (DEL, the C1 controls, the soft hyphen) has
    // nothing to show.
  }
  return codes;
}

// ---- OutlineItem ----

OutlineItem::OutlineItem(PdfDict* item, std::int32_t number, FontHandle* font,
                         OutlineItem* parent, int parentLevel, const String* label)
    : GTreeNode(parent, parentLevel),
      item_(Ref<PdfDict>::Share(item)),
      number_(number),
      font_(font) {
  ++made_;
  String text(fallbackLabel_);
  if (item_) {
    // A /First that is the item itself or an ancestor would nest for ever:
    // the item shows as a leaf.
    PdfObject* first = item_->Get(&kNameFirst);
    if (PdfObject::ResolveAsDict(first) != nullptr && !IsOnPath(EntryNumber(first))) leaf_ = 0;
    if (PdfObject::ResolveAsDict(item_->Get(&kNameNext)) != nullptr) lastChild_ = 0;
    if (label == nullptr)
      if (PdfString* title = PdfObject::ResolveAsString(item_->Get(&kNameTitle)))
        text = OutlineLabelCodes(*title);
  }
  if (label != nullptr) text.Assign(*label);
  label_ = new GTextElement(text, font, -1);
}

OutlineItem::~OutlineItem() { delete label_; }

GElement* OutlineItem::GetElement() { return label_; }

String OutlineItem::Label() const {
  if (label_ == nullptr) return String();
  return *label_->GetText();
}

bool OutlineItem::IsOnPath(std::int32_t number) const {
  if (number < 0) return false;
  for (const GTreeNode* n = this; n != nullptr; n = n->Parent())
    if (static_cast<const OutlineItem*>(n)->number_ == number) return true;
  return false;
}

int OutlineItem::LoadChildren() {
  if (!item_ || leaf_ != 0) return 1;
  // The walk stops at an item it met before, this item and its ancestors
  // included, so that a chain coming back ends.
  PdfVisited visited;
  for (const GTreeNode* n = this; n != nullptr; n = n->Parent())
    visited.Enter(static_cast<const OutlineItem*>(n)->number_);
  // The dictionary whose /Next is followed is held until the next one is.
  Ref<PdfDict> current;
  PdfObject* entry = item_->Get(&kNameFirst);
  int read = 0;
  while (entry != nullptr && read < kMaxChildren) {
    const std::int32_t number = EntryNumber(entry);
    PdfDict* child = PdfObject::ResolveAsDict(entry);
    if (child == nullptr || !visited.Enter(number)) break;
    Ref<PdfDict> held = Ref<PdfDict>::Share(child);
    auto* node = new OutlineItem(child, number, font_, this, level_);
    // An item that cannot be made leaves its entry out; the walk goes on.
    if (node != nullptr && AppendChild(node) != 1) delete node;
    ++read;
    entry = child->Get(&kNameNext);
    current = std::move(held);
  }
  return 1;
}

PdfObject* OutlineItem::GetDest() const { return item_ ? item_->Get(&kNameDest) : nullptr; }

PdfAction* OutlineItem::GetAction(std::int16_t* created) const {
  if (created != nullptr) *created = 0;
  if (!item_) return nullptr;
  PdfObject* entry = item_->Get(&kNameA);
  if (entry == nullptr) return nullptr;
  return PdfAction::FromObject(entry, created);
}

// ---- OutlineTree ----

OutlineTree::OutlineTree(int x, int y, int width, int height, GWindow* parent)
    : GCTreeView(x, y, width, height, parent) {
  auto* description = new GuiFontDescription(kLabelFace, kEncodingPdfDoc, kLabelWeight, false, false);
  if (description == nullptr) return;
  // Three font-system keys are false while the font is made; they come back
  // in the order: glyph cache, own Type 1 fonts, exact widths.
  std::optional<SettingOverride> cache, exact, ownT1;
  const SettingValue off = SettingValue::OfBoolean(false);
  cache.emplace(SectionFontSystem, KeyUseTTCache, off);
  exact.emplace(SectionFontSystem, KeyCalculateTTExactWidth, off);
  ownT1.emplace(SectionFontSystem, KeyUseOwnT1, off);
  FontHandle* font = GlobalFontManager.FindFont(kFontEngineTrueType, GuiSourceKind,
                                                description->AsDescription(), nullptr, true);
  description->Release();
  cache.reset();
  ownT1.reset();
  exact.reset();
  if (font != nullptr) {
    // The tree holds the reference the manager gave.
    SetFont(font);
    font->Release();
  }
}

OutlineTree::~OutlineTree() = default;

FontHandle* OutlineTree::ItemFont() const {
  if (font_ != nullptr) return font_;
  GApplication* app = GetApplication();
  return app != nullptr ? app->GetUiFont() : nullptr;
}

int OutlineTree::OnActivate() {
  if (view_ == nullptr) return 1;
  DocumentController* controller = view_->Controller();
  auto* item = static_cast<OutlineItem*>(Selection());
  if (controller != nullptr && item != nullptr) {
    if (PdfObject* dest = item->GetDest()) {
      controller->FollowDestination(dest);
    } else {
      std::int16_t created = 0;
      if (PdfAction* action = item->GetAction(&created)) {
        controller->FollowAction(action);
        if (created != 0) action->Release();
      }
    }
  }
  if (controller != nullptr) controller->Rerender();
  view_->UpdateLayout();
  return 1;
}
