/*
 * Checks a calendar-day value and the Calendar that supplies today's: ISO text must survive a
 * round trip, malformed or impossible dates must be refused, and comparison must follow the
 * calendar. The round trip relies on IsValid to pick out real days, so validity itself is judged
 * by the number of days left at the end. Only the last test depends on the device's clock.
 */
#include "engine/platform/CalendarDate.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using engine::CalendarDate;

TEST(CalendarDate, EveryDayOfFourYearsWritesAndReadsBackAsItself) {
  // 2023 to 2026 crosses a leap day and every month length.
  int days = 0;
  for (int year = 2023; year <= 2026; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= 31; ++day) {
        // Day runs to 31 in every month, so impossible dates such as 30 February reach IsValid and
        // must drop out here.
        const CalendarDate date{year, month, day};
        if (!date.IsValid()) continue;
        ++days;
        const std::string text = date.ToIso();
        const auto back = CalendarDate::ParseIso(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, date) << text;
      }
  // This catches a wrong month length or leap rule, which the round trip would miss: 1095 + 366 =
  // 1461 days, with 2024 the leap year.
  EXPECT_EQ(days, 365 * 3 + 366);
  EXPECT_EQ((CalendarDate{987, 3, 4}.ToIso()), "0987-03-04");
}

TEST(CalendarDate, ParsingRefusesAnythingButARealIsoDay) {
  // 2100 is divisible by 100 but not by 400, so it has no 29 February; 2000, accepted below, has
  // one.
  const char* refused[] = {
      "",            "2024-1-05",   "2024-01-5",  "24-01-05",    "2024/01/05", "2024-01-05 ",
      " 2024-01-05", "2024-01-05Z", "+024-01-05", "2024-0a-05",  "2024-13-01", "2024-00-10",
      "2024-01-00",  "2024-01-32",  "2023-02-29", "2100-02-29",  "2024-04-31", "0000-01-01",
      "05/01/2024",  "1/5/2024",    "2024-01--5", "2024-01-05\n",
  };
  for (const char* text : refused) EXPECT_FALSE(CalendarDate::ParseIso(text).has_value()) << '"' << text << '"';
  const struct {
    const char* text;
    CalendarDate date;
  } accepted[] = {{"2024-02-29", {2024, 2, 29}}, {"2000-02-29", {2000, 2, 29}}, {"0001-01-01", {1, 1, 1}},
                  {"9999-12-31", {9999, 12, 31}}};
  for (const auto& c : accepted) EXPECT_EQ(CalendarDate::ParseIso(c.text), c.date) << c.text;
}

TEST(CalendarDate, OrdersByYearThenMonthThenDay) {
  EXPECT_LT((CalendarDate{2024, 12, 31}), (CalendarDate{2025, 1, 1}));
  EXPECT_LT((CalendarDate{2025, 1, 31}), (CalendarDate{2025, 2, 1}));
  EXPECT_LT((CalendarDate{2025, 2, 1}), (CalendarDate{2025, 2, 2}));
  EXPECT_EQ((CalendarDate{2025, 2, 2}), (CalendarDate{2025, 2, 2}));
}

TEST(Calendar, TodayIsTheDevicesUnlessFixed) {
  engine::Calendar calendar;
  EXPECT_FALSE(calendar.IsFixed());
  EXPECT_TRUE(calendar.Today().IsValid());
  calendar.SetToday(CalendarDate{2030, 6, 15});
  EXPECT_EQ(calendar.Today(), (CalendarDate{2030, 6, 15}));
  calendar.SetToday(std::nullopt);
  EXPECT_EQ(calendar.Today(), CalendarDate::LocalToday());
}

}  // namespace
