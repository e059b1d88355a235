/*
 * Forwards a press to the listeners, but only while active.
 */
#include "engine/widgets/PointerDownArea.h"

namespace engine {

void PointerDownArea::PointerDown() {
  if (IsActive()) onPointerDown.Invoke();
}

}  // namespace engine
