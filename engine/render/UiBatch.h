#pragma once
// Turns widgets into one list of quads, drawn in order in runs of one kind: labels laid
// out from the baked faces and shrunk to fit their rectangles, icons from the atlas,
// panels and button faces as rounded boxes the shader shapes (their plain middles as
// plain quads). The vertex lists keep their capacity, so a frame
// allocates nothing once the busiest HUD has been drawn.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/FontFace.h"
#include "engine/render/SpriteArt.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

class Image;
class Text;

struct UiVertex {
  glm::vec3 position{0.0f};
  // Atlas coordinates, or for a rounded box the point in the box's own units from its centre.
  glm::vec2 uv{0.0f};
  std::uint8_t color[4] = {255, 255, 255, 255};
  // x: how the fragment is made (UiShape); the rest depends on it (see the UI shader).
  glm::vec4 shape{0.0f};
};

enum class UiShape : int { Sprite = 0, Text = 1, Panel = 2, Button = 3, Plain = 4 };

class UiBatch {
 public:
  UiBatch(const FontFace& regular, const FontFace& bold, const SpriteArt& art, const UiAtlas& atlas);

  void Clear() { vertices_.clear(); }
  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  std::size_t QuadCount() const { return vertices_.size() / 4; }

  // toOutput maps the widget's own units to the output space (screen pixels, or the world);
  // pixelsPerUnit is how many screen pixels one of its units covers there.
  // A box with pixelsPerUnit known is cut into its border, shaped by the shader, and a
  // plain middle: the middle is most of its area and needs no shaping.
  void AddImage(const Rect& rect, const SpriteLook& look, glm::vec4 colour, float fillAmount, bool preserveAspect,
                const glm::mat4& toOutput, float pixelsPerUnit = 0.0f);
  void AddText(const Text& text, const Rect& rect, glm::vec4 colour, float outlineAlpha, float pixelsPerUnit,
               const glm::mat4& toOutput);
  // A plain quad with a colour per corner (the sky's bands, a trail's segments), corners
  // in order round the quad.
  void AddColoured(const glm::vec3 (&corners)[4], const glm::vec4 (&colours)[4]);
  // A quad made elsewhere, corners in order round it.
  void AddQuad(const UiVertex (&corners)[4]) { vertices_.insert(vertices_.end(), corners, corners + 4); }

 private:
  void Quad(const glm::mat4& m, glm::vec2 min, glm::vec2 max, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 colour,
            glm::vec4 shape);
  const AtlasRegion& IconRegion(SpriteIcon icon) const;
  void AddBox(glm::vec2 min, glm::vec2 max, glm::vec4 colour, UiShape shape, float radius, float pixelsPerUnit,
              const glm::mat4& toOutput);

  const FontFace& regular_;
  const FontFace& bold_;
  const SpriteArt& art_;
  const UiAtlas& atlas_;
  std::vector<UiVertex> vertices_;
};

}  // namespace engine
