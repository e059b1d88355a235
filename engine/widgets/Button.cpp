/*
 * Clicks reach the onClick hook only while interactable is set and IsActive holds.
 */
#include "engine/widgets/Button.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && IsActive(); }

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
