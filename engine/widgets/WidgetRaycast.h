#pragma once
// Which widget lies under a screen point. Shared by the widget events (who gets a touch)
// and the hit tester (is a touch on the UI), so the two never disagree.
//
// An object catches touches when it is active, lies under a screen canvas (world canvases,
// the labels above the pins, never do) and its rectangle holds the point, and it carries
// a raycast-target Graphic or an interactable Button, Toggle or Slider, or a
// PointerDownArea. A widget on the canvas's own object covers the whole screen. Of the
// objects that catch a point the top-most wins: the higher Canvas::sortingOrder, then the
// later object in the scene's order (drawn later, so on top).
//
// The widget that acts on a caught touch is the nearest Button, Toggle, Slider or
// PointerDownArea on the caught object or above it, up to its canvas: a button's label
// passes the touch on to its button. A graphic with no widget above it only blocks, and so
// does a non-interactable button's own image.
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/widgets/RectTransform.h"

namespace engine {

class Canvas;
class Component;
class GameObject;
class Scene;

enum class WidgetKind : std::uint8_t { None, Button, Toggle, Slider, PointerDownArea };

struct WidgetTarget {
  Component* widget = nullptr;
  WidgetKind kind = WidgetKind::None;
};

// The nearest canvas at or above the object.
const Canvas* FindCanvas(const GameObject& object);
// The object's rectangle in screen pixels (origin lower left), or false without a
// RectTransform. Parents' positions and scales count; a rotated rectangle is taken by its
// bounding box.
bool ScreenRectOf(const GameObject& object, const Canvas& canvas, Rect& out);
// The top-most object that catches a touch at the point, or null over the play area.
GameObject* RaycastWidgets(const Scene& scene, glm::vec2 screenPosition);
// The widget that acts on a touch caught by the object (kind None when it only blocks).
WidgetTarget FindWidgetFor(const GameObject& caught);

}  // namespace engine
