// The toolkit's own message numbers and the status answers that handlers,
// the dispatcher and the window procedure share.
#pragma once

#include <cstdint>

#include "platform/win_user.h"

// Messages above WM_USER; all of them are delivered through the maps.
constexpr UINT GM_PAGESCROLL = 0x46F;      // wparam: direction (kScroll*)
constexpr UINT GM_PIXELSCROLL = 0x470;     // wparam: direction, lparam: distance
constexpr UINT GM_RECREATE = 0x473;        // run Create again, re-read the scheme
constexpr UINT GM_ACCELERATOR = 0x474;     // wparam: modifier key, lparam: key
constexpr UINT GM_HANDOVER = 0x4B1;        // a second copy hands over its file
constexpr UINT GM_PAINTNOW = 0x4EB;        // paint at once, outside WM_PAINT
constexpr UINT GM_CHILDACTIVATED = 0x58F;  // lparam: the control that got the focus

// Scroll directions of GM_PAGESCROLL and GM_PIXELSCROLL.
constexpr WPARAM kScrollUp = 1;
constexpr WPARAM kScrollLeft = 2;
constexpr WPARAM kScrollRight = 4;
constexpr WPARAM kScrollDown = 8;

// Status answers. Predicates answer non-zero (mostly -1) for true.
constexpr int kStatusOk = 1;           // handled / success; the platform gets 0
constexpr int kStatusReturnOne = 2;    // handled; the platform gets 1
constexpr int kStatusReturnMinus = 3;  // handled; the platform gets -1
constexpr int kStatusNoTranslate = 4;  // handled, and no TranslateMessage for this key
constexpr int kStatusFailed = 0;
constexpr int kStatusNoClassInfo = -1;
constexpr int kStatusNotHandled = -2;
constexpr int kStatusNoTarget = -4;
constexpr int kStatusOutOfMemory = -5;
constexpr int kStatusNotReady = -6;
constexpr int kStatusInvalid = -7;
