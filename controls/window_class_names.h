// The window-class names of the toolkit's windows: every window class is
// registered with the platform as "_class" followed by its class name. A class
// that registers its own names its constant in LUMENO_DEFINE_WINDOW_CLASS_NAME
// (toolkit/window.h); a class without one shares its base's name and atom.
// The window core's names (GWindow, GFrame, GDialog) live beside their
// classes in toolkit/; the table below lists every name of both folders.
#pragma once

#include "foundation/string.h"
#include "toolkit/dialog.h"
#include "toolkit/frame.h"
#include "toolkit/window.h"

extern const String kClassNameGAnnotView;
extern const String kClassNameGBaseView;
extern const String kClassNameGLayerView;
extern const String kClassNameGScrollView;
extern const String kClassNameGView;
extern const String kClassNameGBevelControl;
extern const String kClassNameGCAnnotation;
extern const String kClassNameGCIconAnnotation;
extern const String kClassNameGCTextAnnotation;
extern const String kClassNameGCButton;
extern const String kClassNameGCCheckbox;
extern const String kClassNameGCEdit;
extern const String kClassNameGCListBox;
extern const String kClassNameGCMemo;
extern const String kClassNameGCBaseMemo;
extern const String kClassNameGCResizeMemo;
extern const String kClassNameGCScrollMemo;
extern const String kClassNameGCSlider;
extern const String kClassNameGControl;
extern const String kClassNameGCPanel;
extern const String kClassNameGCIndicator;
extern const String kClassNameGCBaseScrollBar;
extern const String kClassNameGCScrollBar;
extern const String kClassNameGCScrollButton;
extern const String kClassNameGCSpeedButton;
extern const String kClassNameGCBaselSlider;
extern const String kClassNameGCScrollSlider;
extern const String kClassNameGCStatic;
extern const String kClassNameGCTreeView;
extern const String kClassNameGSplash;
extern const String kClassNameGImageSplash;
extern const String kClassNameGPopup;
extern const String kClassNameGTabPanel;
extern const String kClassNameGCTab;
extern const String kClassNameGCProgressIndicator;

// The whole table, in the order above, for lookups and tests.
struct WindowClassNameEntry {
  const char* className;
  const String* name;
};
extern const WindowClassNameEntry kWindowClassNameTable[];
extern const int kWindowClassNameCount;
