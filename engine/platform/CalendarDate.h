#pragma once
// A day of the calendar, and the scene's idea of today. Dates are written and read as
// ISO 8601 (YYYY-MM-DD): the same text on every device and in every language, so a
// date written on one run always reads back as the same day on the next.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct CalendarDate {
  int year = 1970;
  int month = 1;
  int day = 1;

  // Ordered by year, then month, then day.
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;

  // A real day of the proleptic Gregorian calendar (years 1 to 9999).
  bool IsValid() const;
  std::string ToIso() const;
  // Exactly YYYY-MM-DD with a real day; anything else (other separators, signs, spaces,
  // missing zeros, 2023-02-29) gives nothing.
  static std::optional<CalendarDate> ParseIso(std::string_view text);
  // Today's date in the device's local time zone.
  static CalendarDate LocalToday();
};

// The scene's calendar: the device's today unless a fixed day is set (a run started with
// --today, tests of the day-by-day reports).
class Calendar {
 public:
  CalendarDate Today() const { return fixed_ ? *fixed_ : CalendarDate::LocalToday(); }
  void SetToday(std::optional<CalendarDate> day) { fixed_ = day; }
  bool IsFixed() const { return fixed_.has_value(); }

 private:
  std::optional<CalendarDate> fixed_;
};

}  // namespace engine
