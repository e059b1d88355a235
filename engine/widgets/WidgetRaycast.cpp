/*
 * Finds the top-most object under a screen point, and the widget that acts for it. RaycastWidgets
 * narrows a cached list of widget holders by activity, flags, canvas mode and sorting order before
 * the costlier rectangle test; FindWidgetFor then climbs from the winner towards its canvas. Both
 * rest on RoleOf, whose stored answer is what makes the casts by role valid. The caches sit on the
 * components and the scene and are written through const references, so even a const raycast
 * changes them.
 */
#include "engine/widgets/WidgetRaycast.h"

#include <cstddef>
#include <vector>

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

// What a component is to the hit test. Found by its type once and kept on the component.
enum Role : std::uint8_t { kUnknown = 0, kOther, kGraphic, kButton, kToggle, kSlider, kPointerDownArea, kCanvas, kRectTransform };

inline Role RoleOf(const Component& c) {
  // The chain of casts runs once per component. Derived types take their base's role, so an Image
  // or a Text is a kGraphic. Unrelated types store kOther, which differs from kUnknown, so they
  // are not probed again.
  if (c.widgetRole == kUnknown) [[unlikely]] {
    Role role = kOther;
    if (dynamic_cast<const Graphic*>(&c) != nullptr) role = kGraphic;
    else if (dynamic_cast<const Button*>(&c) != nullptr) role = kButton;
    else if (dynamic_cast<const Toggle*>(&c) != nullptr) role = kToggle;
    else if (dynamic_cast<const Slider*>(&c) != nullptr) role = kSlider;
    else if (dynamic_cast<const PointerDownArea*>(&c) != nullptr) role = kPointerDownArea;
    else if (dynamic_cast<const Canvas*>(&c) != nullptr) role = kCanvas;
    else if (dynamic_cast<const RectTransform*>(&c) != nullptr) role = kRectTransform;
    c.widgetRole = role;
  }
  return static_cast<Role>(c.widgetRole);
}

// The caller has checked that the object is active, so the flags alone decide.
bool CatchesTouches(const GameObject& object) {
  // One qualifying component is enough: a button that is not interactable still catches touches
  // through a raycast-target image on the same object.
  for (const auto& owned : object.GetComponents()) {
    const Component& c = *owned;
    switch (RoleOf(c)) {
      case kGraphic: {
        const auto& graphic = static_cast<const Graphic&>(c);
        if (graphic.enabled && graphic.raycastTarget) return true;
        break;
      }
      case kButton:
        if (static_cast<const Button&>(c).interactable) return true;
        break;
      case kToggle:
        if (static_cast<const Toggle&>(c).interactable) return true;
        break;
      case kSlider:
        if (static_cast<const Slider&>(c).interactable) return true;
        break;
      case kPointerDownArea:
        return true;
      default:
        break;
    }
  }
  return false;
}

// Takes the first widget in component order and does not ask whether it is interactable. A
// disabled button is therefore returned and stops the search, instead of letting the touch act on
// a widget above it; the caller checks the state.
WidgetTarget WidgetOn(const GameObject& object) {
  for (const auto& owned : object.GetComponents()) {
    Component* c = owned.get();
    switch (RoleOf(*c)) {
      case kButton: return {c, WidgetKind::Button};
      case kToggle: return {c, WidgetKind::Toggle};
      case kSlider: return {c, WidgetKind::Slider};
      case kPointerDownArea: return {c, WidgetKind::PointerDownArea};
      default: break;
    }
  }
  return {};
}

const Canvas* CanvasOn(const GameObject& object) {
  for (const auto& owned : object.GetComponents())
    if (RoleOf(*owned) == kCanvas) return static_cast<const Canvas*>(owned.get());
  return nullptr;
}

// Looks at types and ignores flags, because the result is cached: a button that becomes
// interactable later must already be in the list.
bool HoldsWidget(const GameObject& object) {
  for (const auto& owned : object.GetComponents()) {
    const Role role = RoleOf(*owned);
    if (role == kGraphic || role == kButton || role == kToggle || role == kSlider || role == kPointerDownArea)
      return true;
  }
  return false;
}

const std::vector<GameObject*>& Candidates(const Scene& scene) {
  Scene::WidgetCandidates& cache = scene.HitTestCandidates();
  // The list is rebuilt when the scene's component count differs from the one it was built with.
  // It keeps the order of Objects(), on which the tie-break in RaycastWidgets depends.
  if (cache.componentCount != scene.ComponentCount()) {
    cache.objects.clear();
    for (const auto& owned : scene.Objects())
      if (HoldsWidget(*owned)) cache.objects.push_back(owned.get());
    cache.componentCount = scene.ComponentCount();
  }
  return cache.objects;
}

const RectTransform* RectOn(const GameObject& object) {
  for (const auto& owned : object.GetComponents())
    if (RoleOf(*owned) == kRectTransform) return static_cast<const RectTransform*>(owned.get());
  return nullptr;
}

// ScreenRectOf with the inverse of the canvas's matrix already at hand.
bool ScreenRectIn(const GameObject& object, const Canvas& canvas, const glm::mat4& fromWorldToCanvas, Rect& out) {
  const RectTransform* rect = RectOn(object);
  if (rect == nullptr) return false;
  const Scene& scene = object.scene();
  const glm::vec2 screen(static_cast<float>(scene.screenWidth), static_cast<float>(scene.screenHeight));
  const float scale = canvas.scaleFactor > 0.0f ? canvas.scaleFactor : 1.0f;
  // Applied right to left: object space to world, then world to canvas.
  const glm::mat4 toCanvas = fromWorldToCanvas * object.transform().LocalToWorldMatrix();
  const Rect own = rect->GetRect();
  const glm::vec2 corners[4] = {own.min, {own.max.x, own.min.y}, own.max, {own.min.x, own.max.y}};
  // Starts inside out, so the first corner sets both ends.
  out = Rect{glm::vec2(1e30f), glm::vec2(-1e30f)};
  // All four corners are needed: under rotation or a negative scale, min and max alone would not
  // give the bounding box.
  for (const glm::vec2& corner : corners) {
    const glm::vec4 p = toCanvas * glm::vec4(corner, 0.0f, 1.0f);
    // On a 1080 by 1920 screen at scale 2, the canvas point (100, -50) lands on pixel (740, 860).
    const glm::vec2 pixel = screen * 0.5f + glm::vec2(p.x, p.y) * scale;
    out.min = glm::min(out.min, pixel);
    out.max = glm::max(out.max, pixel);
  }
  return true;
}

}  // namespace

const Canvas* FindCanvas(const GameObject& object) {
  // Starts at the object itself, so a canvas nested in another one governs its own object and all
  // below it.
  for (const Transform* t = &object.transform(); t != nullptr; t = t->GetParent())
    if (const Canvas* canvas = CanvasOn(t->gameObject())) return canvas;
  return nullptr;
}

// The corners are taken into the canvas's space (so a punched button counts at its
// punched size), then the canvas's origin sits at the screen centre and one canvas unit
// is scaleFactor pixels.
bool ScreenRectOf(const GameObject& object, const Canvas& canvas, Rect& out) {
  // Checked here too, so that an object without a rectangle does not cost a matrix inverse.
  if (RectOn(object) == nullptr) return false;
  return ScreenRectIn(object, canvas, glm::inverse(canvas.transform().LocalToWorldMatrix()), out);
}

GameObject* RaycastWidgets(const Scene& scene, glm::vec2 screenPosition) {
  GameObject* best = nullptr;
  int bestOrder = 0;
  // Most touch-catching objects share a few canvases: each canvas's inverse is made once.
  const Canvas* lastCanvas = nullptr;
  glm::mat4 lastInverse(1.0f);
  for (GameObject* candidate : Candidates(scene)) {
    GameObject& object = *candidate;
    // The activity test comes first because CatchesTouches reads only the components' own flags.
    if (!object.activeInHierarchy() || !CatchesTouches(object)) continue;
    const Canvas* canvas = FindCanvas(object);
    if (canvas == nullptr || canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) continue;
    // Later objects of the same order replace earlier ones: they are drawn over them.
    if (best != nullptr && canvas->sortingOrder < bestOrder) continue;
    // An object that holds the canvas itself skips the rectangle test and catches every point.
    if (&canvas->gameObject() != &object) {
      Rect screen;
      if (RectOn(object) == nullptr) continue;
      // Only the last canvas is remembered; alternating between canvases costs more inverses but
      // gives the same result.
      if (canvas != lastCanvas) {
        lastInverse = glm::inverse(canvas->transform().LocalToWorldMatrix());
        lastCanvas = canvas;
      }
      if (!ScreenRectIn(object, *canvas, lastInverse, screen)) continue;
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
    // The widget is looked for before the canvas test, so one on the canvas's own object is still
    // found.
    if (const WidgetTarget target = WidgetOn(object); target.widget != nullptr) return target;
    // A touch never passes out of its canvas.
    if (CanvasOn(object) != nullptr) break;
  }
  return {};
}

}  // namespace engine
