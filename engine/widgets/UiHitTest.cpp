#include "engine/widgets/UiHitTest.h"


#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"

namespace engine {
namespace {

// The nearest canvas at or above the object.
const Canvas* FindCanvas(const GameObject& object) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->GetParent())
    if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) return canvas;
  return nullptr;
}

// The graphic's rectangle in screen pixels: its corners are taken into the canvas's
// space (so parents' positions and scales count, a punched button included), then the
// canvas's origin sits at the screen centre and one canvas unit is scaleFactor pixels.
// A rotated rectangle is taken by its bounding box.
Rect ScreenRect(const RectTransform& rect, const Canvas& canvas, const Scene& scene) {
  const glm::vec2 screen(static_cast<float>(scene.screenWidth), static_cast<float>(scene.screenHeight));
  const float scale = canvas.scaleFactor > 0.0f ? canvas.scaleFactor : 1.0f;
  const glm::mat4 toCanvas =
      glm::inverse(canvas.transform().LocalToWorldMatrix()) * rect.transform().LocalToWorldMatrix();
  const Rect own = rect.GetRect();
  const glm::vec2 corners[4] = {own.min, {own.max.x, own.min.y}, own.max, {own.min.x, own.max.y}};
  Rect out{glm::vec2(1e30f), glm::vec2(-1e30f)};
  for (const glm::vec2& corner : corners) {
    const glm::vec4 p = toCanvas * glm::vec4(corner, 0.0f, 1.0f);
    const glm::vec2 pixel = screen * 0.5f + glm::vec2(p.x, p.y) * scale;
    out.min = glm::min(out.min, pixel);
    out.max = glm::max(out.max, pixel);
  }
  return out;
}

}  // namespace

bool WidgetHitTester::IsOverInteractable(glm::vec2 screenPosition) const {
  for (const auto& object : scene_->Objects()) {
    if (!object->activeInHierarchy()) continue;
    const Graphic* graphic = object->GetComponent<Graphic>();
    if (graphic == nullptr || !graphic->raycastTarget) continue;
    const Canvas* canvas = FindCanvas(*object);
    if (canvas == nullptr || canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) continue;
    // A graphic on the canvas itself covers the whole screen.
    if (&canvas->gameObject() == object.get()) return true;
    const RectTransform* rect = object->GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    const Rect screen = ScreenRect(*rect, *canvas, *scene_);
    // A rectangle shrunk to nothing (a panel scaled away) catches no touch.
    if (!(screen.min.x < screen.max.x && screen.min.y < screen.max.y)) continue;
    if (screen.Contains(screenPosition)) return true;
  }
  return false;
}

}  // namespace engine
