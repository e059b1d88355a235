/*
 * Keeps each object's cached active flag equal to its own switch combined with its parent's flag,
 * tells the scene about each change, and hands component registration on to it.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName)
    : transform_(*this), name(std::move(objectName)), scene_(&scene) {}

GameObject::~GameObject() = default;

void GameObject::RegisterComponent(Component& component, unsigned callbacks) {
  scene_->Register(component, callbacks);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() { RefreshActiveInHierarchy(); }

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.GetParent();
  const bool now = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy());
  // An unchanged flag ends the walk: descendants depend on it, not on activeSelf_. Switching on a
  // child of an inactive parent stops here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now)
    scene_->OnActivated(*this);
  else
    scene_->OnDeactivated(*this);
  // Copy: a callback above may re-parent a child.
  const std::vector<Transform*> children = transform_.GetChildren();
  for (Transform* child : children) child->gameObject().RefreshActiveInHierarchy();
}

}  // namespace engine
