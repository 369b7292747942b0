/*
 * Starts and ends a flashing LED through the platform's user notifications. Starting reads the
 * clock, adds two seconds field by field and registers the sum as the start time; stopping names
 * the application again. Both read that name from the settings, so it must not change in between.
 * The platform is reached through one shared table of function pointers.
 */
#include "viewer/led_notification.h"

#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string.h"

namespace notification_calls {

NotificationCalls DefaultNotificationCalls() {
  return NotificationCalls{GetSystemTime, CeSetUserNotification, CeHandleAppNotifications};
}

// Answers a reference, so an entry replaced by a caller holds for later starts and stops.
NotificationCalls& CurrentNotificationCalls() {
  static NotificationCalls calls = DefaultNotificationCalls();
  return calls;
}

}  // namespace notification_calls

namespace {

// Adds two 16-bit fields and the carry in; wraps at `limit` (0: no limit)
// and answers the carry out.
WORD AddField(WORD a, WORD b, WORD carryIn, unsigned limit, WORD* carryOut) {
  unsigned sum = unsigned(a) + unsigned(b) + unsigned(carryIn);
  WORD carry = 0;
  // One subtraction is enough for fields within their range: 59 + 59 + 1 = 119 gives 59, carry 1.
  if (limit != 0 && sum >= limit) {
    sum -= limit;
    carry = 1;
  }
  if (carryOut != nullptr) *carryOut = carry;
  return static_cast<WORD>(sum);
}

// The application's name as the notification knows it.
void ApplicationName(String& out) {
  static const String kDefaultName(String::kBorrow, u"Lumeno");
  GlobalSettings.GetText(SectionSystem, KeyFullApplicationRunName, out, kDefaultName);
}

}  // namespace

void SystemTimeAdd(SYSTEMTIME* out, const SYSTEMTIME* a, const SYSTEMTIME* b) {
  // Built apart from out, so out may be the same record as a or b.
  SYSTEMTIME sum{};
  WORD carry = 0;
  sum.wMilliseconds = AddField(a->wMilliseconds, b->wMilliseconds, 0, 1000, &carry);
  // The carry runs upwards, so the order matters: 23:59:59 plus 2 seconds gives 00:00:01 and a
  // carry into the day.
  sum.wSecond = AddField(a->wSecond, b->wSecond, carry, 60, &carry);
  sum.wMinute = AddField(a->wMinute, b->wMinute, carry, 60, &carry);
  sum.wHour = AddField(a->wHour, b->wHour, carry, 24, &carry);
  sum.wDay = AddField(a->wDay, b->wDay, carry, 0, nullptr);
  sum.wMonth = AddField(a->wMonth, b->wMonth, 0, 0, nullptr);
  sum.wYear = AddField(a->wYear, b->wYear, 0, 0, nullptr);
  sum.wDayOfWeek = 0;
  *out = sum;
}

void StartLedNotification() {
  String name;
  ApplicationName(name);
  notification_calls::NotificationCalls& calls = notification_calls::CurrentNotificationCalls();
  SYSTEMTIME now{};
  calls.getSystemTime(&now);
  SYSTEMTIME delay{};
  delay.wSecond = 2;
  SYSTEMTIME start{};
  SystemTimeAdd(&start, &now, &delay);
  CE_USER_NOTIFICATION led{};
  led.ActionFlags = PUN_LED;
  calls.setUserNotification(nullptr, name.Text(), &start, &led);
}

void StopLedNotification() {
  String name;
  ApplicationName(name);
  notification_calls::CurrentNotificationCalls().handleAppNotifications(name.Text());
}
