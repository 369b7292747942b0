// System time and user notifications. The notifications are records kept by
// the layer; the back end is told of every call (the headless one logs them).
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/win_notify.h"
#include "platform/window/window_internal.h"

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// The years SystemTimeToUtc accepts, 1601 to 30827, the documented span of SYSTEMTIME. The upper
// end also fits the WORD that holds the year.
constexpr std::int64_t kMinYear = 1601;
constexpr std::int64_t kMaxYear = 30827;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February count as months 10 and 11 of the year before, so a leap day falls at the
  // end of the counted year and shifts no later month.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days since 1 March: that day gives 0 and 1 January gives 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 moves the origin from 1 March of year 0 to 1970-01-01.
  // For that date era is 4, yoe 369 and doe 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, built on the same years that start in March.
void CivilFromDays(std::int64_t z, std::int64_t* y, std::int64_t* m, std::int64_t* d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365, so the last day of a leap year does not count
  // into the next one.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp + (mp < 10 ? 3 : -9);
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

std::u16string Copy(LPCWSTR text) {
  std::u16string s;
  if (text)
    for (; *text; ++text) s.push_back(*text);
  return s;
}

struct Active {
  HANDLE handle;
  std::u16string application;
};

// The notifications not yet handled; they outlive a restart of the layer, as
// the device keeps them outside the program.
struct NotificationTable {
  std::mutex lock;
  std::vector<Active> active;
  // Starts at 1 because a null handle is CeSetUserNotification's failure answer.
  std::uintptr_t next = 1;
};

// Made on first use and not deleted, so it stays usable while other statics are destroyed at exit.
NotificationTable& Table() {
  static auto* table = new NotificationTable;
  return *table;
}

void Tell(const winhost::NotificationRecord& record) {
  if (winsys::g && winsys::g->backend) winsys::g->backend->Notification(record);
}

}  // namespace

namespace winhost {

std::int64_t Backend::UtcMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool SystemTimeToUtc(const SYSTEMTIME& t, std::int64_t* milliseconds) {
  if (t.wMonth < 1 || t.wMonth > 12 || t.wDay == 0 || t.wYear < kMinYear || t.wYear > kMaxYear)
    return false;
  // The first of the month plus the days: a day past the month's end carries.
  const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, 1) + (t.wDay - 1);
  // The time fields are not range-checked and carry like the day: hour 24 becomes 00:00 of the
  // next day.
  const std::int64_t ms = ((std::int64_t(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 +
                          t.wMilliseconds;
  // A null `milliseconds` makes this a check of the date alone.
  if (milliseconds) *milliseconds = days * kMsPerDay + ms;
  return true;
}

void UtcToSystemTime(std::int64_t ms, SYSTEMTIME* t) {
  if (!t) return;
  std::int64_t days = ms / kMsPerDay;
  std::int64_t rest = ms % kMsPerDay;
  // Division rounds toward zero, so times before 1970 leave a negative rest. For -1 ms, day 0 and
  // rest -1 become day -1 and 86399999, which is 23:59:59.999 on 1969-12-31.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  std::int64_t y = 0, m = 0, d = 0;
  CivilFromDays(days, &y, &m, &d);
  t->wYear = static_cast<WORD>(y);
  t->wMonth = static_cast<WORD>(m);
  t->wDay = static_cast<WORD>(d);
  // 1970-01-01 was a Thursday.
  t->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
  t->wHour = static_cast<WORD>(rest / 3600000);
  t->wMinute = static_cast<WORD>(rest / 60000 % 60);
  t->wSecond = static_cast<WORD>(rest / 1000 % 60);
  t->wMilliseconds = static_cast<WORD>(rest % 1000);
}

}  // namespace winhost

void GetSystemTime(LPSYSTEMTIME time) {
  if (!time) return;
  std::int64_t now = 0;
  if (winsys::g && winsys::g->backend) {
    now = winsys::g->backend->UtcMilliseconds();
  } else {
    using namespace std::chrono;
    now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  winhost::UtcToSystemTime(now, time);
}

HANDLE CeSetUserNotification(HANDLE notification, LPCWSTR applicationName,
                             const SYSTEMTIME* time, const CE_USER_NOTIFICATION* record) {
  std::int64_t start = 0;
  if (!applicationName || !applicationName[0] || !time || !record ||
      !winhost::SystemTimeToUtc(*time, &start)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  winhost::NotificationRecord r;
  r.kind = winhost::NotificationRecord::Kind::Set;
  r.application = Copy(applicationName);
  r.given = notification;
  // Converted back rather than copied: carried fields arrive normalised, and the day of the week
  // is computed instead of taken from the caller.
  winhost::UtcToSystemTime(start, &r.start);
  r.actionFlags = record->ActionFlags;
  r.dialogTitle = Copy(record->pwszDialogTitle);
  r.dialogText = Copy(record->pwszDialogText);
  r.sound = Copy(record->pwszSound);
  r.maxSound = record->nMaxSound;
  {
    NotificationTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Active* found = nullptr;
    for (Active& a : table.active)
      if (notification && a.handle == notification) found = &a;
    // A known handle keeps its entry and takes the new application. A null or unknown handle gets
    // a new entry and a new number instead of an error.
    if (found) {
      found->application = r.application;
      r.handle = found->handle;
    } else {
      r.handle = reinterpret_cast<HANDLE>(table.next++);
      table.active.push_back(Active{r.handle, r.application});
    }
  }
  // Told after the table's lock is released: the mutex is not recursive, so a back end that came
  // back into these calls would otherwise block on it.
  Tell(r);
  return r.handle;
}

BOOL CeHandleAppNotifications(LPCWSTR applicationName) {
  if (!applicationName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  winhost::NotificationRecord r;
  r.kind = winhost::NotificationRecord::Kind::HandleApp;
  r.application = Copy(applicationName);
  {
    NotificationTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (auto it = table.active.begin(); it != table.active.end();) {
      // The names must match exactly, including case. One call drops every entry of the
      // application.
      if (it->application == r.application) {
        it = table.active.erase(it);
        ++r.handled;
      } else {
        ++it;
      }
    }
  }
  Tell(r);
  // Having had nothing to handle is a success too.
  return TRUE;
}
