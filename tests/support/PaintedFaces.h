#pragma once
// The two embedded faces and the painted sprites in one atlas, as the window makes them:
// what the render tests lay labels and icons out with.
#include <string>

#include <gtest/gtest.h>

#include "engine/render/EmbeddedFonts.h"
#include "engine/render/FontFace.h"
#include "engine/render/SpriteArt.h"
#include "engine/render/UiAtlas.h"

namespace testing_support {

struct PaintedFaces {
  engine::UiAtlas atlas;
  engine::FontFace regular;
  engine::FontFace bold;
  engine::SpriteArt art;

  PaintedFaces() {
    std::string error;
    EXPECT_TRUE(regular.Load(engine::RegularFontFile(), atlas, &error)) << error;
    EXPECT_TRUE(bold.Load(engine::BoldFontFile(), atlas, &error)) << error;
    EXPECT_TRUE(engine::PaintSprites(atlas, bold, art));
  }
};

}  // namespace testing_support
