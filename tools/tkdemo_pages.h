// The gallery's pages, in the order Ctrl+N walks them; the first is shown
// when no --page is given. One line per page: PAGE(the page's DemoPage),
// defined in the file named beside it.
#pragma once

#define LUMENO_TKDEMO_PAGES(PAGE)                   \
  PAGE(kElementsPage)   /* tkdemo_elements.cpp */   \
  PAGE(kIndicatorsPage) /* tkdemo_indicators.cpp */ \
  PAGE(kProgressPage)   /* tkdemo_progress.cpp */   \
  PAGE(kPanelsPage)     /* tkdemo_panels.cpp */     \
  PAGE(kBarsPage)       /* tkdemo_barspage.cpp */   \
  PAGE(kViewPage)       /* tkdemo_view.cpp */       \
  PAGE(kMenuPage)       /* tkdemo_menu.cpp */       \
  PAGE(kTabsPage)       /* tkdemo_tabs.cpp */       \
  PAGE(kDialogPage)     /* tkdemo_dialogpage.cpp */ \
  PAGE(kTreePage)       /* tkdemo_tree.cpp */
