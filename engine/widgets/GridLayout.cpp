#include "engine/widgets/GridLayout.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

int GridLayout::CountActiveChildren() const {
  int count = 0;
  for (const Transform* child : transform().GetChildren())
    if (child->gameObject().activeSelf()) ++count;
  return count;
}

void GridLayout::Layout() {
  const int perRow = std::max(columns, 1);
  const glm::vec2 step = cellSize + spacing;
  int index = 0;
  for (Transform* child : transform().GetChildren()) {
    GameObject& object = child->gameObject();
    if (!object.activeSelf()) continue;
    RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    const int column = index % perRow;
    const int row = index / perRow;
    ++index;
    // A cell's contents keep their places in it: their anchored positions are measured
    // in the cell's rectangle, which moves when the cell is re-pivoted and resized.
    keep_.clear();
    for (Transform* inner : child->GetChildren())
      if (RectTransform* innerRect = inner->gameObject().GetComponent<RectTransform>())
        keep_.push_back({innerRect, innerRect->GetAnchoredPosition()});
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.0f, 1.0f};
    rect->sizeDelta = cellSize;
    for (const Kept& kept : keep_) kept.rect->SetAnchoredPosition(kept.anchored);
    // Rows run downwards, so y goes negative from the top edge.
    rect->SetAnchoredPosition({padding.x + static_cast<float>(column) * step.x,
                               -(padding.y + static_cast<float>(row) * step.y)});
  }
  laidOutCount_ = CountActiveChildren();
}

void GridLayout::LateUpdate() {
  if (CountActiveChildren() != laidOutCount_) Layout();
}

}  // namespace engine
