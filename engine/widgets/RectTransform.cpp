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

const RectTransform* RectTransform::GetParentRect() const {
  const Transform* parent = transform().GetParent();
  return parent != nullptr ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::GetParentLocalRect() const {
  const Transform* parent = transform().GetParent();
  if (parent == nullptr) return Rect{};
  // A screen canvas's rectangle is the screen, whatever its own RectTransform says.
  const Canvas* canvas = parent->gameObject().GetComponent<Canvas>();
  if (canvas != nullptr && canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
    const glm::vec2 half = ScreenInCanvasUnits(*canvas) * 0.5f;
    return Rect{-half, half};
  }
  const RectTransform* parentRect = GetParentRect();
  return parentRect != nullptr ? parentRect->GetRect() : Rect{};
}

glm::vec2 RectTransform::GetSize() const { return (anchorMax - anchorMin) * GetParentLocalRect().Size() + sizeDelta; }

Rect RectTransform::GetRect() const {
  const glm::vec2 size = GetSize();
  return Rect{-pivot * size, (glm::vec2(1.0f) - pivot) * size};
}

glm::vec2 RectTransform::GetAnchorReference() const {
  const Rect parent = GetParentLocalRect();
  const glm::vec2 low = glm::mix(parent.min, parent.max, anchorMin);
  const glm::vec2 high = glm::mix(parent.min, parent.max, anchorMax);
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
