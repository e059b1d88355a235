/*
 * MakeRect creates the object under its parent and lays out its rectangle; AddImage puts a picture
 * on a rectangle that already exists. MakeImage chains the two, and MakeText adds a label to a
 * fresh rectangle. Each returns a reference to the new component, so the caller can go on
 * adjusting it, and no state is kept between calls.
 */
#include "game/WidgetBuilders.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace widgets {

engine::RectTransform& MakeRect(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                                glm::vec2 position, glm::vec2 size, glm::vec2 pivot) {
  engine::GameObject& object = scene.CreateObject(std::move(name), &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.anchorMin = anchor.min;
  rect.anchorMax = anchor.max;
  rect.pivot = pivot;
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return rect;
}

engine::Image& AddImage(engine::RectTransform& rect, std::string sprite, glm::vec4 color) {
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  // The name and sprite strings travel by value and are moved at each step, so a temporary passed
  // to MakeImage reaches this field uncopied.
  image.sprite = std::move(sprite);
  image.color = color;
  return image;
}

engine::Image& MakeImage(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                         glm::vec2 position, glm::vec2 size, std::string sprite, glm::vec4 color) {
  // No pivot is passed, so the rectangle takes the default middle one; an image with another pivot
  // needs MakeRect and AddImage called separately.
  return AddImage(MakeRect(scene, std::move(name), parent, anchor, position, size), std::move(sprite), color);
}

engine::Text& MakeText(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                       glm::vec2 position, glm::vec2 size, std::string_view text, float fontSize, glm::vec4 color) {
  engine::RectTransform& rect = MakeRect(scene, std::move(name), parent, anchor, position, size);
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  label.SetText(text);
  label.fontSize = fontSize;
  label.color = color;
  label.bold = true;
  label.raycastTarget = false;
  return label;
}

}  // namespace widgets
