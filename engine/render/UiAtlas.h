#pragma once
// The one texture every label and icon is drawn from: glyph distance fields of the two
// faces and the icons, packed in shelves into a square RGBA image that is uploaded once.
// One texture means the whole HUD is one draw call. 1024 x 512 holds both faces and the
// icons with room to spare.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct AtlasRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Texture coordinates of the region's corners (v grows downwards, as rows are stored).
  glm::vec2 uv0{0.0f};
  glm::vec2 uv1{0.0f};
};

class UiAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 512;

  UiAtlas();

  // Reserves a free rectangle with a gap around it so filtering never bleeds between
  // neighbours; false when the atlas is full.
  bool Allocate(int width, int height, AtlasRegion& out);

  // Pixels are RGBA, rows from the top. The image is made blank on the first call: an
  // atlas read back from baked art never paints, so it never pays for 2 MB of white.
  std::uint8_t* Pixel(int x, int y) {
    if (pixels_.empty()) Blank();
    return &pixels_[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
  }
  // The image at half the size (colour weighted by coverage, so icons keep clean edges).
  static std::vector<std::uint8_t> HalfSize(const std::vector<std::uint8_t>& rgba, int width, int height);
  // Hands the image over (to be uploaded); regions stay valid.
  std::vector<std::uint8_t> TakePixels() {
    if (pixels_.empty()) Blank();
    return std::move(pixels_);
  }

  // A small opaque white patch for plain colour quads.
  const AtlasRegion& White() const { return white_; }

  // Where the next rectangle goes and the white patch: with the pixels, all an atlas is
  // (UiArtFile writes and reads it).
  struct Packing {
    int shelfX = 0;
    int shelfY = 0;
    int shelfHeight = 0;
    AtlasRegion white;
  };
  Packing GetPacking() const { return {shelfX_, shelfY_, shelfHeight_, white_}; }
  void SetPacking(const Packing& packing);

 private:
  // Wide enough that the first mip levels of neighbours never mix.
  static constexpr int kGap = 4;
  // Transparent white everywhere, with the opaque white patch.
  void Blank();
  std::vector<std::uint8_t> pixels_;
  int shelfX_ = kGap;
  int shelfY_ = kGap;
  int shelfHeight_ = 0;
  AtlasRegion white_;
};

}  // namespace engine
