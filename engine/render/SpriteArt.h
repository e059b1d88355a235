#pragma once
// The icons the HUD names by sprite, painted in code into the UI atlas at start (the
// game ships no image files). Icons meant to be tinted by their Image's colour (coin,
// ball, dots) are painted in greys; the padlock, the hand and the special balls carry
// their own colours.
#include "engine/render/FontFace.h"
#include "engine/render/UiAtlas.h"

namespace engine {

// The special ball's icon, one per map ("special_0" ... "special_2").
inline constexpr int kSpecialIcons = 3;

struct SpriteArt {
  AtlasRegion coin;
  AtlasRegion lock;
  AtlasRegion hand;
  AtlasRegion ball;
  AtlasRegion dotOn;
  AtlasRegion dotOff;
  AtlasRegion special[kSpecialIcons];
};

// False when the atlas has no room left.
bool PaintSprites(UiAtlas& atlas, const FontFace& bold, SpriteArt& out);

}  // namespace engine
