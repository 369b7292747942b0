// The gallery's pages, in the order Ctrl+N walks them; the first is shown
// when no --page is given. One line per page: PAGE(the page's DemoPage),
// defined in the file named beside it.
//
// Pages still to come, each in a file of its own: a toolbar of speed buttons
// (tkdemo_toolbar.cpp), both scroll bars on a scrolled area
// (tkdemo_scrollbars.cpp), a scroll memo with wrapped text (tkdemo_memo.cpp),
// a note with its icon (tkdemo_note.cpp).
#pragma once

#define LUMENO_TKDEMO_PAGES(PAGE)                   \
  PAGE(kElementsPage)   /* tkdemo_elements.cpp */   \
  PAGE(kIndicatorsPage) /* tkdemo_indicators.cpp */ \
  PAGE(kProgressPage)   /* tkdemo_progress.cpp */   \
  PAGE(kPanelsPage)     /* tkdemo_panels.cpp */
