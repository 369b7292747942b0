// System time and user notifications in the shape of the handheld system's
// API. The time is UTC: the host's clock, or the headless back end's virtual
// clock while it runs (platform/win_headless.h). User notifications light the
// device's LED, play sounds or show dialogs at a given time; nothing of that
// exists on a desktop, so the layer keeps the notifications as records and
// hands each call to the back end, which may show or log it.
#pragma once

#include "platform/win_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;  // 1 to 12
  WORD wDayOfWeek;  // 0 Sunday to 6 Saturday
  WORD wDay;  // 1 to 31
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// What a notification does when its time comes (ActionFlags).
constexpr DWORD PUN_LED = 0x00000001;
constexpr DWORD PUN_VIBRATE = 0x00000002;
constexpr DWORD PUN_DIALOG = 0x00000004;
constexpr DWORD PUN_SOUND = 0x00000008;
constexpr DWORD PUN_REPEAT = 0x00000010;
constexpr DWORD PUN_PRIVATE = 0x00000020;

struct CE_USER_NOTIFICATION {
  DWORD ActionFlags;
  LPWSTR pwszDialogTitle;
  LPWSTR pwszDialogText;
  LPWSTR pwszSound;
  DWORD nMaxSound;
  DWORD dwReserved;
};
using PCE_USER_NOTIFICATION = CE_USER_NOTIFICATION*;

// The current time in UTC.
void GetSystemTime(LPSYSTEMTIME time);

// Sets (or, given the handle of an earlier one, replaces) a notification of an
// application that starts at `time` (UTC). A time whose fields run past their
// ranges (the 32nd of a month, 24 hours) is carried into the next month, day
// or hour. Answers the notification's handle, or null with
// ERROR_INVALID_PARAMETER when the application, the time or the record is
// missing or the time cannot be read (month 0 or above 12, day 0).
HANDLE CeSetUserNotification(HANDLE notification, LPCWSTR applicationName,
                             const SYSTEMTIME* time, const CE_USER_NOTIFICATION* record);
// Marks every notification of the application handled: its LED goes out.
// FALSE with ERROR_INVALID_PARAMETER for a missing name.
BOOL CeHandleAppNotifications(LPCWSTR applicationName);
