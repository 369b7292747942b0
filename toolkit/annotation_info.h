// GAnnotationInfo: one annotation window that a document hands to the
// annotation view. A PDF text annotation becomes two records that point to
// each other: its icon (kind 1) and its text note (kind 2). Deleting a record
// never deletes its window or its partner.
#pragma once

#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"
#include "platform/win_types.h"

class GWindow;

class GAnnotationInfo {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  static constexpr std::int32_t kKindIcon = 1;
  static constexpr std::int32_t kKindNote = 2;
  static constexpr std::int32_t kShown = 4;
  static constexpr std::int32_t kHidden = 3;

  GAnnotationInfo() = default;
  GAnnotationInfo(const GAnnotationInfo&) = delete;
  GAnnotationInfo& operator=(const GAnnotationInfo&) = delete;
  virtual ~GAnnotationInfo() = default;

  GWindow* window = nullptr;            // made by the view; not owned
  Rect rectangle;                       // in the view's page coordinates
  GAnnotationInfo* partner = nullptr;   // the other record of the pair; not owned
  String title;                         // the note's title
  String contents;                      // the annotation's text
  std::int32_t kind = 0;                // kKindIcon or kKindNote
  std::int32_t iconState = 0;           // 1, or 2 when the annotation has a note
  std::int32_t visibility = 0;          // kShown or kHidden when made
  COLORREF color = 0x000000FF;          // the note's colour (red)
};
