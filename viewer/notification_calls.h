// The platform's user-notification calls that flash the device's LED, reached
// through a table so that tests can watch them; the defaults are the
// platform's functions.
#pragma once

#include "platform/win_notify.h"
#include "platform/win_types.h"

namespace notification_calls {

struct NotificationCalls {
  void (*getSystemTime)(SYSTEMTIME* now);
  HANDLE (*setUserNotification)(HANDLE existing, LPCWSTR application, const SYSTEMTIME* start,
                                const CE_USER_NOTIFICATION* notification);
  BOOL (*handleAppNotifications)(LPCWSTR application);
};

// The calls in use; tests replace them and put the previous ones back.
NotificationCalls& CurrentNotificationCalls();
NotificationCalls DefaultNotificationCalls();

}  // namespace notification_calls
