#pragma once
// The one scene of a run: owns every object, runs the frame loop and the frame
// tasks, and binds itself (with its storage) as the current scene of its thread
// while it builds and ticks, which is what the static Time and PlayerPrefs read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/scene/Time.h"

namespace engine {

class Camera;
class Storage;

// A subsystem that plugs into fixed moments of the frame (input, collision pass,
// tweens, rendering). Systems are owned elsewhere and must outlive the scene's ticks.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void BeginFrame() {}
  virtual void PhysicsStep() {}
  virtual void AfterTasks() {}
  virtual void Render() {}
};

class Scene {
 public:
  explicit Scene(Storage* storage = nullptr);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // The scene bound to this thread, or null.
  static Scene* Current();

  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  GameObject* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  // Kept by the widget hit test: the objects, in scene order, that hold a widget. Objects
  // and components are only ever added, so the list stands until the component count grows.
  struct WidgetCandidates {
    std::size_t componentCount = static_cast<std::size_t>(-1);
    std::vector<GameObject*> objects;
  };
  std::size_t ComponentCount() const { return allComponents_.size(); }
  WidgetCandidates& HitTestCandidates() const { return hitTestCandidates_; }

  // Runs the creation callback of every component created since the last call.
  void FlushAwake();
  // Runs exactly one frame of realDt seconds of real time.
  void Tick(double realDt);
  // Application life cycle: quit callbacks then a flush of the stores; pause flushes too.
  void Quit();
  void Pause(bool paused);

  TaskScheduler& Tasks() { return tasks_; }
  TimeState& GetTime() { return time_; }
  const TimeState& GetTime() const { return time_; }
  Storage* GetStorage() const { return storage_; }
  void AddSystem(SceneSystem* system) { systems_.push_back(system); }

  // Services are the scene's shared engine parts (physics, tweens, input, audio), one
  // per type, owned by the scene and destroyed after every object. A service that is
  // also a SceneSystem joins the frame's system slots in the order services are added.
  template <class T, class... Args>
  T& AddService(Args&&... args);
  template <class T>
  T* GetService() const;

  Camera* mainCamera = nullptr;
  // False where nothing is ever drawn (a headless run): the work that only serves the
  // picture (a ball's facing and its skins' spin, money labels turned to the camera, a
  // slime's wobble) is skipped. None of it is game state, so a run plays the same either
  // way; tests and windows keep the default.
  bool drawn = true;
  // The clock the preferences' save delay is counted on, in seconds. Unset, it is the
  // scene's real time, which a headless run's virtual clock makes as fast as the game:
  // such a run sets the wall clock here, so the preferences are not rewritten for every
  // second of play (the files at the end are the same; quit writes them).
  double (*storeClock)() = nullptr;
  // Built without threads, the file writer and the analytics lines work on the game's
  // thread, at the end of each frame and at its start: in the first this many frames they
  // leave it to the frames after (a window's first picture comes before its first files).
  // Nothing waits longer than that: a pause or a flush writes everything at once.
  std::int64_t filesAfterFrame = 0;
  bool FilesHeld() const { return time_.frameCount <= filesAfterFrame; }
  int screenWidth = 540;
  int screenHeight = 960;

  // Makes this scene (and its storage) current on this thread until destroyed.
  class Bind {
   public:
    explicit Bind(Scene& scene);
    Bind(const Bind&) = delete;
    Bind& operator=(const Bind&) = delete;
    ~Bind();

   private:
    Scene* previousScene_ = nullptr;
    Storage* previousStorage_ = nullptr;
  };

 private:
  friend class GameObject;
  friend class Component;
  struct CallbackList {
    CallbackList(int listSlot, unsigned listCallback) : slot(listSlot), callback(listCallback) {}
    std::vector<Component*> items;
    // One bit per entry of items (entry i is bit i % 64 of word i / 64): set where the
    // component's callback runs in a pass now (it has started and its object is active).
    // Kept as components start and objects switch, so a pass goes by the others without
    // reading them, a word of entries at a time: most entries (the pooled balls, the
    // hidden maps) stand still.
    std::vector<std::uint64_t> runs;
    void SetRuns(std::size_t at, bool on) {
      const std::uint64_t bit = std::uint64_t{1} << (at & 63u);
      if (on)
        runs[at >> 6] |= bit;
      else
        runs[at >> 6] &= ~bit;
    }
    // Which of Component::listSlots_ holds a component's place in this list, and the
    // list's ComponentCallback.
    int slot = 0;
    unsigned callback = 0;
    bool dirty = false;
  };

  void Register(Component& component, unsigned callbacks);
  void OnActivated(GameObject& object);
  void OnDeactivated(GameObject& object);
  void RunStarts();
  // Whether the component's callback runs in a pass of list now.
  static bool Runs(const Component& component, const CallbackList& list);
  // Brings the component's entries in the callback lists up to date.
  void RefreshRuns(Component& component);
  void RunList(CallbackList& list, void (Component::*callback)());
  static void SortList(CallbackList& list);

  template <class T>
  static const void* ServiceKey() {
    static const char key = 0;
    return &key;
  }
  struct ServiceSlot {
    const void* key = nullptr;
    std::shared_ptr<void> service;
  };

  Storage* storage_ = nullptr;
  // Declared first so it is destroyed last, after the objects that use the services.
  std::vector<ServiceSlot> services_;
  TimeState time_;
  TaskScheduler tasks_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> allComponents_;
  std::vector<Component*> awakeQueue_;
  std::vector<Component*> startQueue_;
  std::vector<Component*> startScratch_;
  CallbackList update_{0, kCallbackUpdate};
  CallbackList fixedUpdate_{1, kCallbackFixedUpdate};
  CallbackList lateUpdate_{2, kCallbackLateUpdate};
  std::vector<SceneSystem*> systems_;
  double physicsAccumulator_ = 0.0;
  std::uint64_t nextCreationId_ = 1;
  // Set when a component may have become ready to start, so idle frames skip the scan.
  bool startsPending_ = false;
  bool quitting_ = false;
  mutable WidgetCandidates hitTestCandidates_;
};

template <class T, class... Args>
T& Scene::AddService(Args&&... args) {
  auto service = std::make_shared<T>(std::forward<Args>(args)...);
  T& added = *service;
  services_.push_back(ServiceSlot{ServiceKey<T>(), std::move(service)});
  if constexpr (std::is_base_of_v<SceneSystem, T>) AddSystem(&added);
  return added;
}

template <class T>
T* Scene::GetService() const {
  for (const ServiceSlot& slot : services_)
    if (slot.key == ServiceKey<T>()) return static_cast<T*>(slot.service.get());
  return nullptr;
}

}  // namespace engine
