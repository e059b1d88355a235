#pragma once
// The one scene of a run: owns every object, runs the frame loop and the frame
// tasks, and binds itself (with its storage) as the current scene of its thread
// while it builds and ticks, which is what the static Time and PlayerPrefs read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

  Camera* mainCamera = nullptr;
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
  struct CallbackList {
    std::vector<Component*> items;
    bool dirty = false;
  };

  void Register(Component& component, unsigned callbacks);
  void OnActivated(GameObject& object);
  void OnDeactivated(GameObject& object);
  void RunStarts();
  void RunList(CallbackList& list, void (Component::*callback)());
  static void SortList(CallbackList& list);

  Storage* storage_ = nullptr;
  TimeState time_;
  TaskScheduler tasks_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> allComponents_;
  std::vector<Component*> awakeQueue_;
  std::vector<Component*> startQueue_;
  std::vector<Component*> startScratch_;
  CallbackList update_;
  CallbackList fixedUpdate_;
  CallbackList lateUpdate_;
  std::vector<SceneSystem*> systems_;
  double physicsAccumulator_ = 0.0;
  std::uint64_t nextCreationId_ = 1;
  // Set when a component may have become ready to start, so idle frames skip the scan.
  bool startsPending_ = false;
  bool quitting_ = false;
};

}  // namespace engine
