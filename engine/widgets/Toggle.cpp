/*
 * Routes both Awake and SetIsOn through ShowCheckmark, so the checkmark follows isOn.
 */
#include "engine/widgets/Toggle.h"

#include "engine/scene/GameObject.h"
#include "engine/widgets/Graphic.h"

namespace engine {

void Toggle::Awake() { ShowCheckmark(); }

void Toggle::ShowCheckmark() {
  if (checkmark != nullptr) checkmark->gameObject().SetActive(isOn);
}

void Toggle::SetIsOn(bool on) {
  const bool changed = on != isOn;
  isOn = on;
  ShowCheckmark();
  // Runs last, so listeners already see the new value and checkmark.
  if (changed) onValueChanged.Invoke();
}

bool Toggle::IsInteractable() const { return interactable && IsActive(); }

void Toggle::Click() {
  if (IsInteractable()) SetIsOn(!isOn);
}

}  // namespace engine
