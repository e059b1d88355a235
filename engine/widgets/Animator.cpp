#include "engine/widgets/Animator.h"

#include <utility>

#include "engine/base/Assert.h"
#include "engine/scene/Time.h"

namespace engine {

Animator::State* Animator::FindState(std::string_view name) const {
  for (const auto& state : states_)
    if (state->name == name) return state.get();
  return nullptr;
}

bool Animator::HasState(std::string_view name) const { return FindState(name) != nullptr; }

void Animator::AddState(std::string name, Pose pose) {
  if (State* existing = FindState(name)) {
    PINSPIRAL_ASSERT(existing != posing_, "a pose replaced itself while it ran");
    existing->pose = std::move(pose);
    return;
  }
  states_.push_back(std::make_unique<State>(State{std::move(name), std::move(pose)}));
  // A state named after the one already recorded takes over from now on.
  if (playing_ == nullptr && !current_.empty() && states_.back()->name == current_) playing_ = states_.back().get();
}

void Animator::Play(std::string_view state) {
  // assign keeps the capacity, so switching between known states allocates nothing
  // once the longest name has been seen.
  current_.assign(state.data(), state.size());
  playing_ = FindState(state);
  stateTime_ = 0.0f;
}

void Animator::Update() {
  stateTime_ += speedUnscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  if (playing_ == nullptr || !playing_->pose) return;
  posing_ = playing_;
  posing_->pose(*this, stateTime_);
  posing_ = nullptr;
}

}  // namespace engine
