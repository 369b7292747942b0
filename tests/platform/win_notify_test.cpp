// System time and user notifications: the calendar both ways, the headless
// back end's virtual UTC clock, and the notification calls it records.
#include "platform/win_notify.h"

#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

// A date is built field by field, turned into milliseconds since 1970 or handed to the clock or a
// notification, and read back as one line of text for comparison. The first tests need no running
// layer and exercise the conversion alone. The others run on the window fixture, whose clock moves
// by explicit steps, so exact times can be expected. Notification tests make calls first and then
// read the host's log, where each accepted call has left one entry in call order.
SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  SYSTEMTIME t = {};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

// Puts the eight fields into one string, so a single comparison covers them and a failure prints
// the whole date. The weekday after the "w" counts from Sunday as 0.
std::string Text(const SYSTEMTIME& t) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%04u-%02u-%02u %02u:%02u:%02u.%03u w%u", t.wYear, t.wMonth,
                t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
  return buf;
}

TEST(SystemTimeTest, CalendarBothWaysWithCarries) {
  struct Case {
    SYSTEMTIME in;
    std::int64_t utc;
    const char* normalised;
  };
  // The third column is what converting the count back must give. January 32 at 00:00:01 becomes
  // 1675209601000, which reads back as February 1, a Wednesday. The inputs leave the weekday at 0,
  // so the expected weekday has to come from the conversion. The 1960 row checks a count below
  // zero.
  const Case cases[] = {
      {Time(1970, 1, 1, 0, 0, 0), 0, "1970-01-01 00:00:00.000 w4"},
      {Time(2024, 1, 1, 0, 0, 0), 1704067200000, "2024-01-01 00:00:00.000 w1"},
      {Time(2024, 2, 29, 23, 59, 59, 999), 1709251199999, "2024-02-29 23:59:59.999 w4"},
      {Time(2000, 12, 31, 12, 0, 0), 978264000000, "2000-12-31 12:00:00.000 w0"},
      // Fields past their ranges carry: what adding two seconds field by
      // field to 23:59:59 on the last day of a month gives.
      {Time(2023, 1, 32, 0, 0, 1), 1675209601000, "2023-02-01 00:00:01.000 w3"},
      {Time(2023, 12, 31, 24, 0, 1), 1704067201000, "2024-01-01 00:00:01.000 w1"},
      {Time(2023, 2, 29, 0, 0, 0), 1677628800000, "2023-03-01 00:00:00.000 w3"},
      {Time(1960, 6, 15, 8, 30, 0), -301246200000, "1960-06-15 08:30:00.000 w3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.in));
    std::int64_t utc = 0;
    ASSERT_TRUE(winhost::SystemTimeToUtc(c.in, &utc));
    EXPECT_EQ(utc, c.utc);
    SYSTEMTIME back = {};
    winhost::UtcToSystemTime(utc, &back);
    EXPECT_EQ(Text(back), c.normalised);
  }
  // Carrying has limits: a day above the month's length is accepted, but day 0 and months 0 and 13
  // are refused, as is the year 1600. The null result pointer is part of the check.
  for (const SYSTEMTIME& bad :
       {Time(2024, 0, 1, 0, 0, 0), Time(2024, 13, 1, 0, 0, 0), Time(2024, 5, 0, 0, 0, 0),
        Time(1600, 1, 1, 0, 0, 0)}) {
    SCOPED_TRACE(Text(bad));
    EXPECT_FALSE(winhost::SystemTimeToUtc(bad, nullptr));
  }
}

TEST(SystemTimeTest, WithoutTheLayerTheHostClockAnswers) {
  // The host's clock answers only while no layer runs, so this precondition is checked first. The
  // result is then the real time, and only ranges can be tested.
  ASSERT_FALSE(winhost::IsRunning());
  SYSTEMTIME t = {};
  GetSystemTime(&t);
  EXPECT_GE(t.wYear, 2024);
  EXPECT_GE(t.wMonth, 1);
  EXPECT_LE(t.wMonth, 12);
  GetSystemTime(nullptr);  // no crash
}

using Notify = WindowTest;

TEST_F(Notify, VirtualClockRunsWithTheTicks) {
  SYSTEMTIME t = {};
  GetSystemTime(&t);
  EXPECT_EQ(Text(t), "2024-01-01 00:00:00.000 w1");
  // Ticks are milliseconds: 1500 of them move the clock by 1.5 seconds.
  Host().Advance(1500);
  GetSystemTime(&t);
  EXPECT_EQ(Text(t), "2024-01-01 00:00:01.500 w1");
  // Setting the time moves the base, and later ticks count on from it. Two seconds after 23:59:59
  // crosses the minute, hour, day, month and year at once.
  Host().SetSystemTime(Time(2023, 12, 31, 23, 59, 59));
  GetSystemTime(&t);
  EXPECT_EQ(Text(t), "2023-12-31 23:59:59.000 w0");
  Host().Advance(2000);
  GetSystemTime(&t);
  EXPECT_EQ(Text(t), "2024-01-01 00:00:01.000 w1");
}

TEST_F(Notify, NotificationsAreRecordedAndHandledPerApplication) {
  // The LED record of a render: everything but the action flags empty.
  CE_USER_NOTIFICATION led = {};
  led.ActionFlags = PUN_LED;
  const char16_t app[] = u"/opt/lumeno/lumeno";
  SYSTEMTIME start = Time(2024, 1, 31, 23, 59, 61);  // carried to the next day
  HANDLE first = CeSetUserNotification(nullptr, app, &start, &led);
  ASSERT_NE(first, nullptr);
  // Another application's notification stays when this one's are handled.
  HANDLE other = CeSetUserNotification(nullptr, u"other", &start, &led);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  // Given its handle, a notification is replaced, not added.
  SYSTEMTIME later = Time(2024, 2, 1, 0, 0, 5);
  EXPECT_EQ(CeSetUserNotification(first, app, &later, &led), first);
  EXPECT_TRUE(CeHandleAppNotifications(app));
  EXPECT_TRUE(CeHandleAppNotifications(app));  // nothing left: still fine
  EXPECT_TRUE(CeHandleAppNotifications(u"other"));

  const auto& log = Host().Notifications();
  // Three set calls and three handling calls, in the order made. The replacement has its own entry
  // although it returned an old handle.
  ASSERT_EQ(log.size(), 6u);
  using Kind = winhost::NotificationRecord::Kind;
  EXPECT_EQ(log[0].kind, Kind::Set);
  EXPECT_EQ(log[0].application, app);
  EXPECT_EQ(log[0].given, nullptr);
  EXPECT_EQ(log[0].handle, first);
  EXPECT_EQ(Text(log[0].start), "2024-02-01 00:00:01.000 w4");
  EXPECT_EQ(log[0].actionFlags, PUN_LED);
  EXPECT_TRUE(log[0].dialogTitle.empty() && log[0].dialogText.empty() && log[0].sound.empty());
  EXPECT_EQ(log[2].given, first);
  EXPECT_EQ(log[2].handle, first);
  EXPECT_EQ(Text(log[2].start), "2024-02-01 00:00:05.000 w4");
  EXPECT_EQ(log[3].kind, Kind::HandleApp);
  // One, not two: the second set call replaced the first notification. The repeated call then
  // finds 0, and the other application's notification is still there to be handled.
  EXPECT_EQ(log[3].handled, 1);
  EXPECT_EQ(log[4].handled, 0);
  EXPECT_EQ(log[5].handled, 1);
}

TEST_F(Notify, BadNotificationsAreRefused) {
  CE_USER_NOTIFICATION led = {PUN_LED, nullptr, nullptr, nullptr, 0, 0};
  const SYSTEMTIME good = Time(2024, 3, 1, 0, 0, 0);
  const SYSTEMTIME noMonth = Time(2024, 0, 1, 0, 0, 0);
  struct Case {
    LPCWSTR app;
    const SYSTEMTIME* time;
    const CE_USER_NOTIFICATION* record;
  };
  // Each row spoils one argument and keeps the others good, so a refusal can be put down to that
  // argument.
  const Case cases[] = {
      {nullptr, &good, &led}, {u"", &good, &led}, {u"a", nullptr, &led},
      {u"a", &good, nullptr}, {u"a", &noMonth, &led},
  };
  for (const Case& c : cases) {
    // Cleared for each row, or the error left by the row before would satisfy the check.
    SetLastError(0);
    EXPECT_EQ(CeSetUserNotification(nullptr, c.app, c.time, c.record), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(CeHandleAppNotifications(nullptr));
  // A refused call leaves no entry in the log, and neither does the handling call with a null
  // name.
  EXPECT_TRUE(Host().Notifications().empty());
}

}  // namespace
}  // namespace wintest
