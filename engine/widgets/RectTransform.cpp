/*
 * Works out size, edges and anchored position on demand from the anchors, pivot, size delta and
 * parent rectangle; only the parent lookup is cached. Sizes resolve upwards: GetRect asks GetSize,
 * which asks GetParentLocalRect, which asks the parent's GetRect, until a screen canvas or a
 * parent without a RectTransform ends the chain. The position lives in Transform alone, so
 * changing anchors or pivot leaves it as it is and shifts what GetAnchoredPosition reports.
 */
#include "engine/widgets/RectTransform.h"

#include <glm/common.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/Canvas.h"

namespace engine {
namespace {

glm::vec2 ScreenInCanvasUnits(const Canvas& canvas) {
  const Scene& scene = canvas.scene();
  const float scale = canvas.scaleFactor > 0.0f ? canvas.scaleFactor : 1.0f;
  return glm::vec2(static_cast<float>(scene.screenWidth), static_cast<float>(scene.screenHeight)) / scale;
}

}  // namespace

const RectTransform::ParentLookup& RectTransform::LookUpParent() const {
  const Transform* parent = transform().GetParent();
  // A root object gives null and 0, which match a fresh cache whose null pointers are already the
  // right answer.
  const std::size_t components = parent != nullptr ? parent->gameObject().GetComponents().size() : 0;
  if (parent != parentLookup_.parent || components != parentLookup_.components) {
    parentLookup_.parent = parent;
    parentLookup_.components = components;
    parentLookup_.canvas = parent != nullptr ? parent->gameObject().GetComponent<Canvas>() : nullptr;
    parentLookup_.rect = parent != nullptr ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
  }
  return parentLookup_;
}

const RectTransform* RectTransform::GetParentRect() const { return LookUpParent().rect; }

Rect RectTransform::GetParentLocalRect() const {
  const ParentLookup& parent = LookUpParent();
  if (parent.parent == nullptr) return Rect{};
  // A screen canvas's rectangle is the screen, whatever its own RectTransform says.
  const Canvas* canvas = parent.canvas;
  if (canvas != nullptr && canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
    const glm::vec2 half = ScreenInCanvasUnits(*canvas) * 0.5f;
    return Rect{-half, half};
  }
  return parent.rect != nullptr ? parent.rect->GetRect() : Rect{};
}

// Anchors 0 and 1 in a parent 400 wide with a delta of -20 give 380.
glm::vec2 RectTransform::GetSize() const { return (anchorMax - anchorMin) * GetParentLocalRect().Size() + sizeDelta; }

Rect RectTransform::GetRect() const {
  const glm::vec2 size = GetSize();
  // Pivot (0, 1) and size 100 by 50 give min (0, -50) and max (100, 0).
  return Rect{-pivot * size, (glm::vec2(1.0f) - pivot) * size};
}

glm::vec2 RectTransform::GetAnchorReference() const {
  const Rect parent = GetParentLocalRect();
  const glm::vec2 low = glm::mix(parent.min, parent.max, anchorMin);
  const glm::vec2 high = glm::mix(parent.min, parent.max, anchorMax);
  // With a parent from -200 to 200, anchors 0.25 and 0.75 and pivot 0, the reference is -100.
  return glm::mix(low, high, pivot);
}

glm::vec2 RectTransform::GetAnchoredPosition() const {
  const glm::vec3 local = transform().GetLocalPosition();
  return glm::vec2(local.x, local.y) - GetAnchorReference();
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  Transform& t = transform();
  const glm::vec2 xy = GetAnchorReference() + position;
  t.SetLocalPosition(glm::vec3(xy, t.GetLocalPosition().z));
}

Rect RectTransform::GetLocalRect() const {
  const glm::vec3 local = transform().GetLocalPosition();
  const Rect own = GetRect();
  const glm::vec2 at(local.x, local.y);
  return Rect{at + own.min, at + own.max};
}

}  // namespace engine
