#pragma once
// A scene object: name, tag, layer, active flag, parent and transform, and the
// components that give it behaviour. Objects are never destroyed during play, so
// other parts may keep plain pointers to them.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

class GameObject {
  // Declared first so the pose, the active flags and the layer, which passes over many
  // objects read every frame, lie together at the front of the object.
  Transform transform_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;

 public:
  GameObject(Scene& scene, std::string objectName);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  int layer = 0;
  std::string name;
  std::string tag = "Untagged";

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivating stops every frame task of the object and its children for good.
  void SetActive(bool active);

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& GetComponents() const { return components_; }
  // Counts every component added to any object on this thread (components are never
  // removed), so a cache of what an object carries can tell it is still good without
  // reading the object.
  static std::uint64_t ComponentsAdded() { return componentsAdded_; }

 private:
  friend class Transform;
  friend class Scene;
  void OnParentChanged();
  void RefreshActiveInHierarchy();
  void RegisterComponent(Component& component, unsigned callbacks);

  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  static inline thread_local std::uint64_t componentsAdded_ = 0;
};

// Which callbacks a component type overrides, so the scene lists it only where needed.
enum ComponentCallback : unsigned {
  kCallbackUpdate = 1u << 0,
  kCallbackFixedUpdate = 1u << 1,
  kCallbackLateUpdate = 1u << 2,
};

template <class T>
constexpr unsigned OverriddenCallbacks() {
  unsigned mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kCallbackUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kCallbackFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kCallbackLateUpdate;
  return mask;
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& component = *owned;
  component.owner_ = this;
  components_.push_back(std::move(owned));
  ++componentsAdded_;
  RegisterComponent(component, OverriddenCallbacks<T>());
  return component;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (Transform* child : transform_.GetChildren())
    if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_)
    if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
  for (Transform* child : transform_.GetChildren())
    child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
