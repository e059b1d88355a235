#pragma once
// Named states played one at a time (a hand that bobs, a button that pulses, an icon
// that punches). Each state may have a pose: a callback the animator runs every Update
// with the seconds since the state was played, which moves whatever it likes. The
// states are set up once; playing and posing allocate nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class Animator : public Component {
 public:
  using Pose = std::function<void(Animator&, float)>;

  // Real time instead of scaled time, for animations that must not speed up with the game.
  bool speedUnscaled = false;

  // Adding a name again replaces its pose (never from inside that pose).
  void AddState(std::string name, Pose pose = {});
  bool HasState(std::string_view name) const;

  // Makes the state current and restarts its time, also when it is already playing. An
  // unknown name is still recorded (the game reads it back) but poses nothing. A pose
  // may play another state; the new one poses from the next Update.
  void Play(std::string_view state);
  const std::string& CurrentState() const { return current_; }
  float StateTime() const { return stateTime_; }

  void Update() override;

 private:
  struct State {
    std::string name;
    Pose pose;
  };

  State* FindState(std::string_view name) const;

  // Boxed so a pose stays where it is even if it adds a state while it runs.
  std::vector<std::unique_ptr<State>> states_;
  State* playing_ = nullptr;
  State* posing_ = nullptr;
  std::string current_;
  float stateTime_ = 0.0f;
};

}  // namespace engine
