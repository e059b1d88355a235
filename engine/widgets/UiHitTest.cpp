/*
 * Counts a touch on a graphic that merely blocks as over the UI.
 */
#include "engine/widgets/UiHitTest.h"

#include "engine/widgets/WidgetRaycast.h"

namespace engine {

bool WidgetHitTester::IsOverInteractable(glm::vec2 screenPosition) const {
  return RaycastWidgets(*scene_, screenPosition) != nullptr;
}

}  // namespace engine
