#include "engine/widgets/WidgetRaycast.h"

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/PointerDownArea.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

namespace engine {
namespace {

// The caller has checked that the object is active, so the flags alone decide.
bool CatchesTouches(const GameObject& object) {
  for (const auto& owned : object.GetComponents()) {
    Component* c = owned.get();
    if (const auto* graphic = dynamic_cast<const Graphic*>(c)) {
      if (graphic->enabled && graphic->raycastTarget) return true;
    } else if (const auto* button = dynamic_cast<const Button*>(c)) {
      if (button->interactable) return true;
    } else if (const auto* toggle = dynamic_cast<const Toggle*>(c)) {
      if (toggle->interactable) return true;
    } else if (const auto* slider = dynamic_cast<const Slider*>(c)) {
      if (slider->interactable) return true;
    } else if (dynamic_cast<const PointerDownArea*>(c) != nullptr) {
      return true;
    }
  }
  return false;
}

WidgetTarget WidgetOn(const GameObject& object) {
  for (const auto& owned : object.GetComponents()) {
    Component* c = owned.get();
    if (dynamic_cast<Button*>(c) != nullptr) return {c, WidgetKind::Button};
    if (dynamic_cast<Toggle*>(c) != nullptr) return {c, WidgetKind::Toggle};
    if (dynamic_cast<Slider*>(c) != nullptr) return {c, WidgetKind::Slider};
    if (dynamic_cast<PointerDownArea*>(c) != nullptr) return {c, WidgetKind::PointerDownArea};
  }
  return {};
}

}  // namespace

const Canvas* FindCanvas(const GameObject& object) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->GetParent())
    if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) return canvas;
  return nullptr;
}

// The corners are taken into the canvas's space (so a punched button counts at its
// punched size), then the canvas's origin sits at the screen centre and one canvas unit
// is scaleFactor pixels.
bool ScreenRectOf(const GameObject& object, const Canvas& canvas, Rect& out) {
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (rect == nullptr) return false;
  const Scene& scene = object.scene();
  const glm::vec2 screen(static_cast<float>(scene.screenWidth), static_cast<float>(scene.screenHeight));
  const float scale = canvas.scaleFactor > 0.0f ? canvas.scaleFactor : 1.0f;
  const glm::mat4 toCanvas =
      glm::inverse(canvas.transform().LocalToWorldMatrix()) * object.transform().LocalToWorldMatrix();
  const Rect own = rect->GetRect();
  const glm::vec2 corners[4] = {own.min, {own.max.x, own.min.y}, own.max, {own.min.x, own.max.y}};
  out = Rect{glm::vec2(1e30f), glm::vec2(-1e30f)};
  for (const glm::vec2& corner : corners) {
    const glm::vec4 p = toCanvas * glm::vec4(corner, 0.0f, 1.0f);
    const glm::vec2 pixel = screen * 0.5f + glm::vec2(p.x, p.y) * scale;
    out.min = glm::min(out.min, pixel);
    out.max = glm::max(out.max, pixel);
  }
  return true;
}

GameObject* RaycastWidgets(const Scene& scene, glm::vec2 screenPosition) {
  GameObject* best = nullptr;
  int bestOrder = 0;
  for (const auto& owned : scene.Objects()) {
    GameObject& object = *owned;
    if (!object.activeInHierarchy() || !CatchesTouches(object)) continue;
    const Canvas* canvas = FindCanvas(object);
    if (canvas == nullptr || canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) continue;
    // Later objects of the same order replace earlier ones: they are drawn over them.
    if (best != nullptr && canvas->sortingOrder < bestOrder) continue;
    if (&canvas->gameObject() != &object) {
      Rect screen;
      if (!ScreenRectOf(object, *canvas, screen)) continue;
      // A rectangle shrunk to nothing (a panel scaled away) catches no touch.
      if (!(screen.min.x < screen.max.x && screen.min.y < screen.max.y)) continue;
      if (!screen.Contains(screenPosition)) continue;
    }
    best = &object;
    bestOrder = canvas->sortingOrder;
  }
  return best;
}

WidgetTarget FindWidgetFor(const GameObject& caught) {
  for (const Transform* t = &caught.transform(); t != nullptr; t = t->GetParent()) {
    const GameObject& object = t->gameObject();
    if (const WidgetTarget target = WidgetOn(object); target.widget != nullptr) return target;
    // A touch never passes out of its canvas.
    if (object.GetComponent<Canvas>() != nullptr) break;
  }
  return {};
}

}  // namespace engine
