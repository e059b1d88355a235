#pragma once
// A UI rectangle on a scene object: anchors in its parent rectangle, a pivot and a size.
// The object's Transform still holds the position; the anchored position is that local
// position measured from the anchor reference point in the parent rectangle (the parent
// RectTransform, or the canvas's), so with centred anchors it is simply the local x, y.
// Units are canvas units (pixels of a screen canvas, world units of a world canvas).
#include <cstddef>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Canvas;

struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  // Size beyond the anchors' span (the whole size when both anchors are equal).
  glm::vec2 sizeDelta{100.0f, 100.0f};

  glm::vec2 GetAnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 position);
  // The rectangle in the parent's local space (pivot at the local position).
  Rect GetLocalRect() const;
  glm::vec2 GetSize() const;
  // The parent rectangle: the parent object's RectTransform, else an empty one.
  const RectTransform* GetParentRect() const;

  // The rectangle in this object's own local space (pivot at the origin).
  Rect GetRect() const;
  // The rectangle the anchors refer to, in the parent's local space: the screen in canvas
  // units, centred on the canvas's origin, when the parent holds a screen canvas; else
  // the parent RectTransform's own rectangle; else a zero-size rectangle at the origin.
  Rect GetParentLocalRect() const;
  // The point the anchored position is measured from, in the parent's local space. Each
  // anchor names a point of the parent rectangle; the reference lies between the two at
  // the pivot's fraction (the anchors' centre for a centred pivot, the anchor itself when
  // both are equal), so a stretched rectangle with no size delta and no anchored offset
  // fills the anchors' span exactly, whatever its pivot.
  glm::vec2 GetAnchorReference() const;

 private:
  // The parent's canvas and RectTransform as last looked up, kept while the parent is the
  // same and holds as many components (components are only ever added): a HUD rectangle
  // asks its parents at every hit test and every animated move.
  struct ParentLookup {
    const Transform* parent = nullptr;
    std::size_t components = 0;
    const Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;
  };
  const ParentLookup& LookUpParent() const;
  mutable ParentLookup parentLookup_;
};

}  // namespace engine
