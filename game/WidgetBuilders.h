#pragma once
// The calls the game's screen canvases are put together with: a rectangle on a new
// object, and an image or a label on one. The HUD and the ad overlay both build from
// these, so an anchor, a size and a label mean the same on either canvas. Every call
// creates its object under the parent at once: the order of the calls is the order of
// drawing and of hit-testing.
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {
class Image;
class RectTransform;
class Scene;
class Text;
class Transform;
}  // namespace engine

namespace widgets {

// Where a rectangle hangs in its parent: both corners as fractions of the parent's size.
struct Anchor {
  glm::vec2 min{0.5f};
  glm::vec2 max{0.5f};
};
inline constexpr Anchor kCentre{{0.5f, 0.5f}, {0.5f, 0.5f}};
inline constexpr Anchor kTop{{0.5f, 1.0f}, {0.5f, 1.0f}};
inline constexpr Anchor kTopLeft{{0.0f, 1.0f}, {0.0f, 1.0f}};
inline constexpr Anchor kTopRight{{1.0f, 1.0f}, {1.0f, 1.0f}};
inline constexpr Anchor kBottom{{0.5f, 0.0f}, {0.5f, 0.0f}};
inline constexpr Anchor kBottomRight{{1.0f, 0.0f}, {1.0f, 0.0f}};
inline constexpr Anchor kLeft{{0.0f, 0.5f}, {0.0f, 0.5f}};
inline constexpr Anchor kRight{{1.0f, 0.5f}, {1.0f, 0.5f}};
inline constexpr Anchor kStretch{{0.0f, 0.0f}, {1.0f, 1.0f}};
inline constexpr Anchor kFullWidth{{0.0f, 0.5f}, {1.0f, 0.5f}};

inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The pivot is set before the position, which is measured from it.
engine::RectTransform& MakeRect(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                                glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});

// The image catches touches, as a button's face must; pictures that only show turn it off.
engine::Image& AddImage(engine::RectTransform& rect, std::string sprite, glm::vec4 color);
engine::Image& MakeImage(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                         glm::vec2 position, glm::vec2 size, std::string sprite, glm::vec4 color = kWhite);

// A bold label that never catches touches: a touch on a button's caption is a touch on
// the button.
engine::Text& MakeText(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                       glm::vec2 position, glm::vec2 size, std::string_view text, float fontSize,
                       glm::vec4 color = kWhite);

}  // namespace widgets
