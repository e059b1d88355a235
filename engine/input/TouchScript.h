#pragma once
// A recorded list of touch events replayed into Input at their times, for headless
// runs and tests. Text form, one event per line, '#' starts a comment:
//
//   <seconds of real time> <down|move|up> <finger id> <x> <y>
//
// Times must not decrease. Parse refuses the whole text on the first bad line and says
// which line and why.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class Input;

class TouchScript {
 public:
  enum class Action { Down, Move, Up };
  struct Event {
    double time = 0.0;
    Action action = Action::Down;
    int fingerId = 0;
    glm::vec2 position{0.0f};
  };

  static std::optional<TouchScript> Parse(std::string_view text, std::string* error);

  void Add(const Event& event) { events_.push_back(event); }
  // Feeds every event due at or before realTime that was not fed yet.
  void FeedUntil(double realTime, Input& input);
  bool Finished() const { return next_ >= events_.size(); }
  const std::vector<Event>& Events() const { return events_; }

 private:
  std::vector<Event> events_;
  std::size_t next_ = 0;
};

}  // namespace engine
