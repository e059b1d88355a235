/*
 * Reads timed touches from text, one event a line such as "0.5 down 0 120 300" (time, action,
 * finger, x, y), and plays them into an Input. Parse runs each line through ParseLine, and the
 * first bad one ends it with a numbered error and no script. FeedUntil then queues the events that
 * have come due, with next_ marking where the following call goes on, so it relies on the time
 * order that parsing enforces.
 */
#include "engine/input/TouchScript.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <type_traits>

#include "engine/input/Input.h"

namespace engine {
namespace {

// The carriage return counts as space, so text with Windows line ends parses too. Newlines are
// missing because Parse has already split on them.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits one line into words, left to right.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}
  // The word is a view into the parsed text, not a copy. Once only spaces are left it answers
  // false and leaves *word as it was.
  bool Next(std::string_view* word) {
    std::size_t begin = 0;
    while (begin < rest_.size() && IsSpace(rest_[begin])) ++begin;
    if (begin == rest_.size()) return false;
    std::size_t end = begin;
    while (end < rest_.size() && !IsSpace(rest_[end])) ++end;
    *word = rest_.substr(begin, end - begin);
    rest_ = rest_.substr(end);
    return true;
  }

 private:
  std::string_view rest_;
};

// The whole word must be the number, and a finite one.
template <class T>
bool ParseNumber(std::string_view word, T* out) {
  T value{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first character that does not fit, so "12x" reads as 12 with the x
  // left over; the end check rejects it.
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars accepts "inf" and "nan" for floating types, so they are turned away here.
    if (!std::isfinite(value)) return false;
  }
  *out = value;
  return true;
}

bool Fail(std::string* error, std::size_t line, const std::string& why) {
  if (error != nullptr) *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

bool ParseLine(std::string_view line, std::size_t number, double previousTime, bool* empty,
               TouchScript::Event* event, std::string* error) {
  // Cut before splitting, so a note may follow an event directly, and a line with nothing but a
  // note counts as empty.
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  Words words(line);
  std::string_view word;
  *empty = !words.Next(&word);
  if (*empty) return true;

  if (!ParseNumber(word, &event->time)) return Fail(error, number, "time '" + std::string(word) + "' is not a finite number");
  if (event->time < 0.0) return Fail(error, number, "time is negative");
  // Equal times pass, so two fingers can go down at the same moment.
  if (event->time < previousTime) return Fail(error, number, "time goes back (events must be in time order)");

  if (!words.Next(&word)) return Fail(error, number, "missing action (down, move or up)");
  if (word == "down")
    event->action = TouchScript::Action::Down;
  else if (word == "move")
    event->action = TouchScript::Action::Move;
  else if (word == "up")
    event->action = TouchScript::Action::Up;
  else
    return Fail(error, number, "unknown action '" + std::string(word) + "'");

  if (!words.Next(&word)) return Fail(error, number, "missing finger id");
  if (!ParseNumber(word, &event->fingerId)) return Fail(error, number, "finger id '" + std::string(word) + "' is not an integer");
  // -1 names the pointer in Input::IsPointerOverUI, so fingers are 0 and up.
  if (event->fingerId < 0) return Fail(error, number, "finger id is negative");

  const char* axes[2] = {"x", "y"};
  for (int axis = 0; axis < 2; ++axis) {
    if (!words.Next(&word)) return Fail(error, number, std::string("missing ") + axes[axis]);
    if (!ParseNumber(word, &event->position[axis]))
      return Fail(error, number, std::string(axes[axis]) + " '" + std::string(word) + "' is not a finite number");
  }
  // The leftover check catches a line with one value too many, which would otherwise lose it
  // unnoticed.
  if (words.Next(&word)) return Fail(error, number, "unexpected '" + std::string(word) + "' after the position");
  return true;
}

}  // namespace

std::optional<TouchScript> TouchScript::Parse(std::string_view text, std::string* error) {
  TouchScript script;
  double previousTime = 0.0;
  std::size_t lineNumber = 0;
  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // A newline at the very end leaves the text empty and ends the loop, so no extra line is
    // counted.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    bool empty = true;
    Event event;
    if (!ParseLine(line, lineNumber, previousTime, &empty, &event, error)) return std::nullopt;
    if (empty) continue;
    // Reached only by lines with an event, so blank lines and notes do not disturb the order
    // check.
    previousTime = event.time;
    script.events_.push_back(event);
  }
  return script;
}

void TouchScript::FeedUntil(double realTime, Input& input) {
  // An event due exactly at realTime is included: with events at 0.1, 0.2 and 0.5, a call with 0.2
  // feeds two and leaves next_ at the third.
  for (; next_ < events_.size() && events_[next_].time <= realTime; ++next_) {
    const Event& event = events_[next_];
    switch (event.action) {
      case Action::Down: input.PressFinger(event.fingerId, event.position); break;
      case Action::Move: input.MoveFinger(event.fingerId, event.position); break;
      case Action::Up: input.ReleaseFinger(event.fingerId, event.position); break;
    }
    // The pointer follows each event, releases included, so it rests where the last finger acted.
    input.SetPointer(event.position);
  }
}

}  // namespace engine
