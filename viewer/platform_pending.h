// TEMPORARY: the platform's user-notification calls that flash the device's
// LED, declared as the platform layer will give them. Until they are there
// the controller reaches them through this seam, whose defaults do nothing
// (no clock, nothing lights); at merge the seam's defaults become the
// platform's functions.
#pragma once

#include "platform/win_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

constexpr DWORD PUN_LED = 1;

struct CE_USER_NOTIFICATION {
  DWORD ActionFlags;
  LPWSTR pwszDialogTitle;
  LPWSTR pwszDialogText;
  LPWSTR pwszSound;
  DWORD nMaxSound;
  DWORD dwReserved;
};

namespace platform_pending {

struct NotificationCalls {
  void (*getSystemTime)(SYSTEMTIME* now);
  HANDLE (*setUserNotification)(HANDLE existing, LPCWSTR application, const SYSTEMTIME* start,
                                const CE_USER_NOTIFICATION* notification);
  BOOL (*handleAppNotifications)(LPCWSTR application);
};

// The calls in use; tests replace them and put the previous ones back.
NotificationCalls& CurrentNotificationCalls();
NotificationCalls DefaultNotificationCalls();

}  // namespace platform_pending
