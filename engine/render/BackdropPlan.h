#pragma once
// What the kept backdrop holds. On a grown map the camera, the sky, the road and the pins
// stand still for minutes while only the balls move, yet every frame would shade them all
// again. So the renderer keeps the sky and the opaque meshes that have stood still for a
// while drawn in a colour and depth buffer of the window's size, copies it into the frame
// (a memory copy, even on a software rasteriser) and draws only what moves over it.
//
// This part holds no GL. Each frame it is told the view (the camera's matrices, the sky,
// the window) and the pose of every opaque mesh shown (mesh, version, matrix, colour), and
// says whether the frame draws everything itself, draws the backdrop again with the meshes
// that have settled, or copies the backdrop as it is. A mesh settles once its pose has
// been the same for kSettleFrames frames in a row; one that moves, hides or changes leaves
// the backdrop at once (it is drawn again without it), and one that settles joins it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct Mesh;

class BackdropPlan {
 public:
  // Frames a pose must stay the same before it is drawn into the backdrop.
  static constexpr std::uint32_t kSettleFrames = 30;
  // Frames the view must stay the same before a backdrop is kept at all: a camera that
  // moves every frame would have it drawn again every frame for nothing.
  static constexpr std::uint32_t kViewSettleFrames = 2;

  // Everything the backdrop's picture depends on besides its meshes.
  struct View {
    glm::mat4 viewProj{1.0f};
    glm::vec3 sky{0.0f};    // the sky's tint
    unsigned leftOut = 0;   // the backdrop's parts of the frame left out (a benchmark's)
    int width = 0;
    int height = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    bool operator==(const View&) const = default;
  };
  struct Pose {
    const Mesh* mesh = nullptr;
    std::uint64_t version = 0;
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
    bool operator==(const Pose&) const = default;
  };
  enum class Mode {
    kDirect,   // no backdrop: the frame draws the sky and every mesh itself
    kRedraw,   // draw the sky and the settled meshes into the backdrop, then copy it
    kCopy,     // the backdrop is current: copy it and draw only the unsettled meshes
  };

  // The items are numbered 0..count-1 by the caller; a new numbering forgets every pose.
  void Reset(std::size_t count);
  // Starts a frame seen through this view.
  void BeginFrame(const View& view);
  // Item `item` is shown this frame, opaque, in this pose; true if it has settled.
  bool Note(std::size_t item, const Pose& pose);
  // Ends the frame's notes and says how to draw it. In kRedraw and kCopy the settled
  // meshes are the backdrop's; in kDirect every mesh is drawn as usual.
  Mode Decide();
  // The backdrop could not be made or copied: draw directly from now on.
  void Disable() { disabled_ = true; kept_ = false; }
  // Forget the backdrop's picture (its buffers were lost or made again).
  void Invalidate() { kept_ = false; }

 private:
  struct Item {
    Pose pose;
    std::uint64_t seenFrame = 0;  // the frame it was last noted in
    std::uint32_t still = 0;      // frames in a row its pose stayed the same
    bool inBackdrop = false;      // drawn into the backdrop as it stands
  };

  std::vector<Item> items_;
  View view_;
  std::uint64_t frame_ = 0;
  std::uint32_t viewStill_ = 0;
  std::size_t settled_ = 0;      // settled items noted this frame
  std::size_t members_ = 0;      // items in the backdrop as it stands
  bool changed_ = false;         // a noted item joins or leaves the backdrop
  bool kept_ = false;            // the backdrop holds a current picture
  bool disabled_ = false;
};

}  // namespace engine
