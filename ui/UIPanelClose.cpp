/*
 * Ties a pointer-down listener to the component's lifetime and turns each press into hiding the
 * parent object.
 */
#include "ui/UIPanelClose.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/PointerDownArea.h"

void UIPanelClose::Awake() {
  if (auto* area = gameObject().GetComponent<engine::PointerDownArea>())
    area->onPointerDown.Add(this, [this] { OnPointerDown(); });
}

void UIPanelClose::OnDestroy() {
  if (auto* area = gameObject().GetComponent<engine::PointerDownArea>()) area->onPointerDown.RemoveAll(this);
}

// On an object without a parent a press does nothing.
void UIPanelClose::OnPointerDown() {
  if (engine::Transform* parent = transform().GetParent()) parent->gameObject().SetActive(false);
}
