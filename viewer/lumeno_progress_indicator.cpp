/*
 * Derives the viewer's progress indicator from the toolkit's, adding a window class name of its
 * own and other margins; the rest is inherited.
 */
#include "viewer/lumeno_progress_indicator.h"

constinit const String kClassNameLumenoProgressIndicator(String::kBorrow,
                                                         u"_classLumenoProgressIndicator");

// Both indicator classes have empty maps: messages go on to the panel's.
LUMENO_EMPTY_MESSAGE_MAP(LumenoProgressIndicator, GCPanel)
LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoProgressIndicator, kClassNameLumenoProgressIndicator)

LumenoProgressIndicator::LumenoProgressIndicator(int x, int y, int width, int height,
                                                 GWindow* parent, std::int32_t styleFlags)
    : GCProgressIndicator(x, y, width, height, parent, styleFlags) {
  // Replaces the base's margins; a width of 200 leaves 200 - 2 - 37 = 161 pixels for the bars.
  SetMargins(kMargins);
}
