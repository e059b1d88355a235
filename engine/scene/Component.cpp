#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
bool Component::IsActive() const { return owner_->activeInHierarchy(); }

void Component::PauseCallbacks(unsigned mask) {
  pausedCallbacks_ |= mask;
  if (owner_ != nullptr) scene().RefreshRuns(*this);
}

void Component::ResumeCallbacks(unsigned mask) {
  pausedCallbacks_ &= ~mask;
  if (owner_ != nullptr) scene().RefreshRuns(*this);
}

TaskHandle Component::StartTask(Task task) {
  // A task started on an inactive object would never be stopped by a deactivation.
  if (!IsActive()) return {};
  return scene().Tasks().Start(std::move(task), this);
}

void Component::StopTask(TaskHandle handle) { scene().Tasks().Stop(handle); }
void Component::StopAllTasks() { scene().Tasks().StopOwner(this); }

}  // namespace engine
