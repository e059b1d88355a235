#pragma once
// A scene with a physics world for the collider tests: balls (Rigidbody and a solid
// sphere, as the game's), pins (capsule triggers) and a log of who heard whose enter.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace physics_test {

// Writes "Listener>Other" into the log for every enter it hears, then runs onEnter.
class EnterLog : public engine::Component {
 public:
  explicit EnterLog(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter(engine::Collider& other) override {
    log_->push_back(gameObject().name + ">" + other.gameObject().name);
    if (onEnter) onEnter(other);
  }
  std::function<void(engine::Collider&)> onEnter;

 private:
  std::vector<std::string>* log_;
};

class PhysicsScene {
 public:
  engine::Scene scene;
  engine::PhysicsWorld& world = scene.AddService<engine::PhysicsWorld>();
  std::vector<std::string> log;

  engine::GameObject& Object(const std::string& name, glm::vec3 at) {
    engine::GameObject& object = scene.CreateObject(name);
    object.transform().SetPosition(at);
    object.AddComponent<EnterLog>(&log);
    return object;
  }

  engine::GameObject& Ball(const std::string& name, glm::vec3 at) {
    engine::GameObject& ball = Object(name, at);
    ball.AddComponent<engine::Rigidbody>();
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.35f);
    return ball;
  }

  engine::GameObject& Pin(const std::string& name, glm::vec3 at) {
    engine::GameObject& pin = Object(name, at);
    auto& capsule = pin.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.45f);
    capsule.SetHeight(2.0f);
    capsule.SetTrigger(true);
    return pin;
  }

  // A frame of exactly one physics step.
  void Step() { scene.Tick(0.02); }

  // Moves the object in equal steps, one physics step each, ending on `to`.
  void Walk(engine::GameObject& object, glm::vec3 from, glm::vec3 to, int steps) {
    for (int i = 1; i <= steps; ++i) {
      object.transform().SetPosition(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Step();
    }
  }
};

inline engine::Collider& ColliderOf(engine::GameObject& object) { return *object.GetComponent<engine::Collider>(); }

}  // namespace physics_test
