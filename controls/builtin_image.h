// The built-in pictures: 41 small pictures (scroll arrows, the menu check
// mark, the toolbar buttons, note and font-kind icons) and two larger ones (the
// start-up splash and the About logo), compiled into the program as constant
// data.
//
// Each picture is a pair of input streams, a text header "width,height,3,8>"
// and the pixel rows, that any image object loads itself from:
//
//   std::unique_ptr<ImageRenderer> image(dc.NewImage());
//   image->LoadFrom(GetBuiltinImage(BuiltinImage::kArrowUp));
//
// The raw pictures' rows are read straight from their bytes; the splash and
// the logo are JPEG files whose rows come from a DctDecodeStream over them.
// The streams are made the first time their picture is asked for (nothing is
// decoded before the program runs) and live until exit. Every load starts them
// again, so a picture can be loaded any number of times, by one consumer at a
// time, on the main thread.
#pragma once

#include "device/raster_image.h"

struct BuiltinImage : StreamPair {
  static constexpr int kCount = 41;

  // Indexes and roles. A toolbar button's second picture is its disabled look.
  static constexpr int kArrowUp = 0;     // scroll direction 1
  static constexpr int kArrowDown = 1;   // direction 8
  static constexpr int kArrowLeft = 2;   // direction 2
  static constexpr int kArrowRight = 3;  // direction 4
  static constexpr int kCheckMark = 4;   // 3 x 3, popup-menu items
  static constexpr int kResizeGrip = 5;  // resizing memo
  static constexpr int kNoteIcon = 6;    // 15 x 15, icon annotation
  static constexpr int kClose = 7;       // view and note close buttons
  static constexpr int kTabForward = 8;  // tab strip's second scroll button
  static constexpr int kTabForwardDisabled = 9;
  static constexpr int kTabBack = 10;  // tab strip's first scroll button
  static constexpr int kTabBackDisabled = 11;
  static constexpr int kHelpMenu = 12;
  static constexpr int kInfoMenu = 13;
  static constexpr int kInfoMenuDisabled = 14;
  static constexpr int kFileMenu = 15;
  static constexpr int kSidePane = 16;
  static constexpr int kSidePaneDisabled = 17;
  static constexpr int kOptionsMenu = 18;
  static constexpr int kFirstPage = 19;
  static constexpr int kFirstPageDisabled = 20;
  static constexpr int kLastPage = 21;
  static constexpr int kLastPageDisabled = 22;
  static constexpr int kNextPage = 23;
  static constexpr int kNextPageDisabled = 24;
  static constexpr int kPreviousPage = 25;
  static constexpr int kPreviousPageDisabled = 26;
  static constexpr int kZoomMenu = 27;
  static constexpr int kZoomMenuDisabled = 28;
  static constexpr int kToolsMenu = 29;
  static constexpr int kToolsMenuDisabled = 30;
  static constexpr int kBookmark = 31;  // not drawn by anything
  static constexpr int kOptionsMenuDisabled = 32;
  static constexpr int kPage = 33;          // not drawn by anything
  static constexpr int kFind = 34;          // not drawn by anything
  static constexpr int kFontTrueType = 35;  // 13 x 13, font list
  static constexpr int kFontType1 = 36;
  static constexpr int kFontCff = 37;
  static constexpr int kFontType3 = 38;
  static constexpr int kSplash = 39;  // 200 x 200 JPEG
  static constexpr int kLogo = 40;    // 84 x 40 JPEG
};

// The picture at the index (0 to BuiltinImage::kCount - 1), its streams made
// on first use; null for any other index. The pair stays at its address until
// exit. Should the JPEG decoder of the splash or the logo not be had, its data
// stream stays null (loading fails) and the next call tries again.
BuiltinImage* GetBuiltinImage(int index);
