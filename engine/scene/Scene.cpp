#include "engine/scene/Scene.h"

#include <algorithm>
#include <bit>

#include "engine/base/Assert.h"
#include "engine/base/Prefetch.h"
#include "engine/store/Storage.h"

namespace engine {
namespace {

thread_local Scene* tCurrentScene = nullptr;

bool RunsBefore(const Component* a, const Component* b) {
  if (a->executionOrder != b->executionOrder) return a->executionOrder < b->executionOrder;
  return false;
}

}  // namespace

Scene::Bind::Bind(Scene& scene) : previousScene_(tCurrentScene), previousStorage_(Storage::Current()) {
  tCurrentScene = &scene;
  if (scene.storage_ != nullptr) Storage::SetCurrent(scene.storage_);
}

Scene::Bind::~Bind() {
  tCurrentScene = previousScene_;
  Storage::SetCurrent(previousStorage_);
}

Scene::Scene(Storage* storage) : storage_(storage) {
  if (tCurrentScene == nullptr) {
    tCurrentScene = this;
    if (storage_ != nullptr) Storage::SetCurrent(storage_);
  }
}

Scene::~Scene() {
  {
    const Bind bound(*this);
    // Stop every task first: a task's locals may point at components.
    for (Component* component : allComponents_) tasks_.StopOwner(component);
    for (auto it = allComponents_.rbegin(); it != allComponents_.rend(); ++it) (*it)->OnDestroy();
    objects_.clear();
  }
  if (tCurrentScene == this) tCurrentScene = nullptr;
  if (storage_ != nullptr && Storage::Current() == storage_) Storage::SetCurrent(nullptr);
}

Scene* Scene::Current() { return tCurrentScene; }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& object = *objects_.back();
  if (parent != nullptr) object.transform().SetParent(parent, false);
  return object;
}

GameObject* Scene::Find(std::string_view name) const {
  for (const auto& object : objects_)
    if (object->name == name) return object.get();
  return nullptr;
}

void Scene::Register(Component& component, unsigned callbacks) {
  component.creationId_ = nextCreationId_++;
  allComponents_.push_back(&component);
  awakeQueue_.push_back(&component);
  startQueue_.push_back(&component);
  startsPending_ = true;
  auto add = [&component](CallbackList& list) {
    component.listSlots_[list.slot] = static_cast<std::uint32_t>(list.items.size());
    list.items.push_back(&component);
    // Not started yet: a new word starts clear, and a bit of a word in use is clear past
    // the last entry.
    if (list.runs.size() * 64 < list.items.size()) list.runs.push_back(0);
    list.dirty = true;
  };
  if (callbacks & kCallbackUpdate) add(update_);
  if (callbacks & kCallbackFixedUpdate) add(fixedUpdate_);
  if (callbacks & kCallbackLateUpdate) add(lateUpdate_);
}

void Scene::FlushAwake() {
  const Bind bound(*this);
  // Awake may create further components; they join the queue and run in this loop.
  for (std::size_t i = 0; i < awakeQueue_.size(); ++i) {
    Component* component = awakeQueue_[i];
    component->awoken_ = true;
    component->Awake();
    if (component->IsActive()) component->OnEnable();
  }
  awakeQueue_.clear();
}

bool Scene::Runs(const Component& component, const CallbackList& list) {
  return component.started_ && component.IsActive() && (component.pausedCallbacks_ & list.callback) == 0;
}

void Scene::RefreshRuns(Component& component) {
  for (CallbackList* list : {&update_, &fixedUpdate_, &lateUpdate_}) {
    const std::uint32_t at = component.listSlots_[list->slot];
    if (at != Component::kNotListed) list->SetRuns(at, Runs(component, *list));
  }
}

void Scene::OnActivated(GameObject& object) {
  startsPending_ = true;
  for (const auto& component : object.GetComponents()) {
    RefreshRuns(*component);
    if (component->awoken_) component->OnEnable();
  }
}

void Scene::OnDeactivated(GameObject& object) {
  for (const auto& component : object.GetComponents()) {
    RefreshRuns(*component);
    tasks_.StopOwner(component.get());
    if (component->awoken_) component->OnDisable();
  }
}

void Scene::SortList(CallbackList& list) {
  if (!list.dirty) return;
  std::stable_sort(list.items.begin(), list.items.end(), [](const Component* a, const Component* b) {
    if (a->executionOrder != b->executionOrder) return a->executionOrder < b->executionOrder;
    return a->creationId_ < b->creationId_;
  });
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    Component& component = *list.items[i];
    component.listSlots_[list.slot] = static_cast<std::uint32_t>(i);
    list.SetRuns(i, Runs(component, list));
  }
  list.dirty = false;
}

void Scene::RunStarts() {
  if (!startsPending_ || startQueue_.empty()) return;
  startsPending_ = false;
  // Only components that are active now start; the rest wait for a later frame.
  startScratch_.clear();
  auto waiting = std::stable_partition(startQueue_.begin(), startQueue_.end(),
                                       [](const Component* c) { return !(c->awoken_ && c->IsActive()); });
  startScratch_.assign(waiting, startQueue_.end());
  startQueue_.erase(waiting, startQueue_.end());
  std::stable_sort(startScratch_.begin(), startScratch_.end(), RunsBefore);
  for (Component* component : startScratch_) {
    if (component->started_ || !component->IsActive()) continue;
    component->started_ = true;
    RefreshRuns(*component);
    component->Start();
  }
}

void Scene::RunList(CallbackList& list, void (Component::*callback)()) {
  SortList(list);
  // Components added during the pass join at the next one: iterate the size seen now.
  const std::size_t count = list.items.size();
  std::size_t i = 0;
  while (i < count) {
    // A callback may switch objects (and so entries) on and off: the word is read again
    // after each call, so each entry is read as the pass reaches it, the same as asking
    // the component then.
    std::uint64_t bits = list.runs[i >> 6] >> (i & 63u);
    if (bits == 0) {
      i = ((i >> 6) + 1) << 6;
      continue;
    }
    const int skip = std::countr_zero(bits);
    i += static_cast<std::size_t>(skip);
    if (i >= count) break;
    bits >>= skip;
    // The next entry of this word that runs, on its way while this one is called.
    if (const std::uint64_t later = bits >> 1; later != 0) {
      const std::size_t next = i + 1 + static_cast<std::size_t>(std::countr_zero(later));
      if (next < count) PINSPIRAL_PREFETCH(list.items[next]);
    }
    (list.items[i]->*callback)();
    ++i;
  }
}

void Scene::Tick(double realDt) {
  const Bind bound(*this);
  if (!(realDt >= 0.0)) realDt = 0.0;
  time_.unscaledDeltaTime = static_cast<float>(realDt);
  time_.deltaTime = static_cast<float>(std::min(realDt, TimeState::kMaxDeltaTime) * time_.timeScale);
  time_.time += time_.deltaTime;
  time_.realtimeSinceStartup += realDt;
  time_.frameCount += 1;
  tasks_.SetClock(time_.time, time_.realtimeSinceStartup);

  FlushAwake();
  RunStarts();
  for (SceneSystem* system : systems_) system->BeginFrame();

  // Physics steps consume scaled time in fixed slices, so a faster game takes more steps.
  physicsAccumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  while (step > 0.0 && physicsAccumulator_ >= step) {
    physicsAccumulator_ -= step;
    time_.inFixedStep = true;
    RunList(fixedUpdate_, &Component::FixedUpdate);
    for (SceneSystem* system : systems_) system->PhysicsStep();
    tasks_.ResumePhysicsStep();
    time_.inFixedStep = false;
  }

  RunList(update_, &Component::Update);
  tasks_.ResumeFrame();
  for (SceneSystem* system : systems_) system->AfterTasks();
  RunList(lateUpdate_, &Component::LateUpdate);
  for (SceneSystem* system : systems_) system->Render();
  tasks_.ResumeEndOfFrame();
  if (storage_ != nullptr) {
    storage_->Prefs().Tick(storeClock != nullptr ? storeClock() : time_.realtimeSinceStartup);
    // Without threads the file writer works here, a file a frame (a no-op otherwise).
    if (!FilesHeld()) storage_->Writer().Pump();
  }
}

void Scene::Quit() {
  if (quitting_) return;
  quitting_ = true;
  const Bind bound(*this);
  for (Component* component : allComponents_)
    if (component->awoken_) component->OnApplicationQuit();
  if (storage_ != nullptr) storage_->Prefs().Flush();
}

void Scene::Pause(bool paused) {
  const Bind bound(*this);
  for (Component* component : allComponents_)
    if (component->awoken_) component->OnApplicationPause(paused);
  if (paused && storage_ != nullptr) storage_->Prefs().Flush();
}

}  // namespace engine
