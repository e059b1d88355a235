#pragma once
// What a sprite name looks like. Sprites are only names in the scene ("coin", "lock",
// "button_gold", "ball_1_3"); here each name gets a look: a painted icon tinted by the
// Image's colour, a rounded button face in the colour its name says, or a rounded panel
// in the Image's colour (every name not listed, "panel" and "cell" among them).
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/vec4.hpp>

#include "engine/render/SpriteArt.h"

namespace engine {

enum class SpriteKind : std::uint8_t { Panel, Button, Icon };
enum class SpriteIcon : std::uint8_t { Coin, Lock, Hand, Ball, DotOn, DotOff, Special0, Special1, Special2 };

struct SpriteLook {
  SpriteKind kind = SpriteKind::Panel;
  SpriteIcon icon = SpriteIcon::Coin;
  // Multiplied into the Image's colour; a button face takes its rgb from here alone, since
  // its name already says its colour.
  glm::vec4 tint{1.0f};
  // Corner radius of a panel or face as a share of its shorter side.
  float corner = 0.2f;
};

class SpriteLibrary {
 public:
  SpriteLibrary();

  void Define(std::string name, const SpriteLook& look);
  // An Animator state that shows a sprite, as the catalogue and the popup play "Ball1_3":
  // an Image whose object plays that state shows the sprite instead of its own.
  void DefineState(std::string state, std::string sprite);

  const SpriteLook& Find(std::string_view name) const;
  // The sprite an Animator state shows, or null.
  const std::string* SpriteForState(std::string_view state) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, SpriteLook, Hash, std::equal_to<>> looks_;
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> states_;
  SpriteLook panel_;
  // A ball sprite nobody defined: its level's colour from a fixed palette.
  mutable SpriteLook ballFallback_;
};

}  // namespace engine
