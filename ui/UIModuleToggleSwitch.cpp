/*
 * Reads a toggle's state and mirrors it onto two objects; a missing toggle counts as off and
 * leaves both untouched.
 */
#include "ui/UIModuleToggleSwitch.h"

#include "engine/scene/GameObject.h"
#include "engine/widgets/Toggle.h"

bool UIModuleToggleSwitch::IsOn() const { return toggleSwich != nullptr && toggleSwich->GetIsOn(); }

void UIModuleToggleSwitch::ToggleSwtichImage() {
  if (toggleSwich == nullptr) return;
  const bool on = toggleSwich->GetIsOn();
  if (onSwitch != nullptr) onSwitch->SetActive(on);
  if (offSwitch != nullptr) offSwitch->SetActive(!on);
}
