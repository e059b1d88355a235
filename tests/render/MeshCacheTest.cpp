// Vertex colours on the GPU: a mesh's own colours replace its material's colour by their
// alpha, in the full copy and in the coarse copy drawn for small balls alike, and a mesh
// with none (or too few) shows its material's colour.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/RenderWindow.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshShapes.h"
#include "engine/scene/Scene.h"

namespace {

struct PixelRgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

enum class Expect { Material, Own, Both };

struct ColourCase {
  const char* what;
  // Own colour of every vertex; no colours at all when count is 0.
  glm::vec4 own;
  std::size_t count;
  Expect expect;
};

// Blue material everywhere; the own colour is red.
constexpr ColourCase kCases[] = {
    {"no colours", glm::vec4(0.0f), 0, Expect::Material},
    {"own colour, alpha 1", {1.0f, 0.0f, 0.0f, 1.0f}, SIZE_MAX, Expect::Own},
    {"own colour, alpha 0", {1.0f, 0.0f, 0.0f, 0.0f}, SIZE_MAX, Expect::Material},
    {"own colour, alpha 0.5", {1.0f, 0.0f, 0.0f, 0.5f}, SIZE_MAX, Expect::Both},
    {"fewer colours than vertices", {1.0f, 0.0f, 0.0f, 1.0f}, 1, Expect::Material},
};

constexpr int kWidth = 640;
constexpr int kHeight = 320;
constexpr float kBallRadius = 0.3f;
// Drawn this much larger the ball covers over a hundred pixels and shows its full copy.
constexpr float kLargeScale = 2.5f;

// A hidden window of the tests' size, without vsync.
bool OpenTestWindow(engine::RenderWindow& window, std::string* error) {
  engine::RenderWindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.vsync = false;
  options.hidden = true;
  return window.Open(options, error);
}

class MeshColours : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenTestWindow(window, &error)) GTEST_SKIP() << "no window can be opened here: " << error;
    renderer = std::make_unique<engine::SceneRenderer>(window);
    ASSERT_TRUE(renderer->Init(&error)) << error;
    scene.screenWidth = window.Width();
    scene.screenHeight = window.Height();
    engine::GameObject& eye = scene.CreateObject("Camera");
    eye.transform().SetPosition({0.0f, 0.0f, -10.0f});
    camera = &eye.AddComponent<engine::Camera>();
    camera->orthographicSize = 2.5f;
    scene.mainCamera = camera;
    material.SetColor("_Color", {0.0f, 0.0f, 1.0f, 1.0f});
  }

  // A ball showing c's colours at place, scale times its size.
  engine::GameObject& AddBall(const ColourCase& c, glm::vec3 place, float scale) {
    engine::Mesh& mesh = meshes.emplace_back(engine::MakeUvSphere(kBallRadius, 16, 24));
    mesh.colors.assign(std::min(c.count, mesh.positions.size()), c.own);
    engine::GameObject& object = scene.CreateObject(c.what);
    object.transform().SetPosition(place);
    object.transform().SetLocalScale(glm::vec3(scale));
    object.AddComponent<engine::MeshFilter>().sharedMesh = &mesh;
    object.AddComponent<engine::MeshRenderer>().SetMaterial(&material);
    return object;
  }

  PixelRgb PixelAt(const std::vector<std::uint8_t>& rgba, glm::vec3 world) const {
    const glm::vec3 view = camera->WorldToViewportPoint(world);
    const int x = static_cast<int>(view.x * static_cast<float>(window.Width()));
    const int yFromTop = window.Height() - 1 - static_cast<int>(view.y * static_cast<float>(window.Height()));
    const std::size_t i = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(window.Width()) + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  engine::RenderWindow window;
  std::unique_ptr<engine::SceneRenderer> renderer;
  engine::Scene scene;
  engine::Camera* camera = nullptr;
  engine::Material material{"Blue"};
  std::deque<engine::Mesh> meshes;
};

TEST_F(MeshColours, OwnColoursReplaceTheMaterialByTheirAlphaInBothCopies) {
  struct Placed {
    const ColourCase* c;
    glm::vec3 large;
    glm::vec3 small;
  };
  std::vector<Placed> placed;
  float x = -4.0f;
  for (const ColourCase& c : kCases) {
    placed.push_back({&c, {x, 1.2f, 0.0f}, {x, -1.2f, 0.0f}});
    AddBall(c, placed.back().large, kLargeScale);
    AddBall(c, placed.back().small, 1.0f);
    x += 2.0f;
  }
  scene.FlushAwake();
  renderer->Attach(scene);
  renderer->Draw();
  std::vector<std::uint8_t> rgba;
  window.ReadPixels(rgba);

  // Every small ball really went through its coarse copy.
  for (std::size_t k = 1; k < meshes.size(); k += 2) {
    const engine::GpuMesh* gpu = renderer->Meshes().Find(meshes[k]);
    ASSERT_NE(gpu, nullptr);
    EXPECT_GT(gpu->lowIndexCount, 0) << "the small ball has no coarse copy to show";
    // The slivers at the sphere's poles say nothing about its winding: the far side of a
    // ball is skipped, and the pixels below show that neither copy lost its near side.
    EXPECT_NE(gpu->facingWinding, 0);
  }
  for (const Placed& p : placed) {
    for (const glm::vec3 at : {p.large, p.small}) {
      const PixelRgb c = PixelAt(rgba, at);
      const bool large = at.y > 0.0f;
      const std::string where = std::string(p.c->what) + (large ? ", full copy" : ", coarse copy");
      switch (p.c->expect) {
        case Expect::Material: EXPECT_GT(c.b, c.r + 60) << where; break;
        case Expect::Own: EXPECT_GT(c.r, c.b + 60) << where; break;
        case Expect::Both:
          EXPECT_GT(c.r, c.g + 40) << where;
          EXPECT_GT(c.b, c.g + 40) << where;
          EXPECT_LT(std::abs(c.r - c.b), 40) << where;
          break;
      }
    }
  }
}

// Starting over builds a new scene whose meshes may land where the old scene's stood; the
// renderer then draws each new mesh, not the GPU copy of the one that stood there before.
TEST(MeshCacheNewScene, AMeshWhereAnOldSceneHadOneIsDrawnAsItIs) {
  engine::RenderWindow window;
  std::string error;
  if (!OpenTestWindow(window, &error)) GTEST_SKIP() << "no window can be opened here: " << error;
  engine::SceneRenderer renderer(window);
  ASSERT_TRUE(renderer.Init(&error)) << error;
  engine::Material material{"Blue"};
  material.SetColor("_Color", {0.0f, 0.0f, 1.0f, 1.0f});
  // One place for the mesh of both scenes: a large ball first, then a small one.
  std::optional<engine::Mesh> slot;
  for (const float radius : {2.0f, 0.3f}) {
    slot.emplace(engine::MakeUvSphere(radius, 16, 24));
    engine::Scene scene;
    scene.screenWidth = window.Width();
    scene.screenHeight = window.Height();
    engine::GameObject& eye = scene.CreateObject("Camera");
    eye.transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.orthographicSize = 2.5f;
    scene.mainCamera = &camera;
    engine::GameObject& ball = scene.CreateObject("Ball");
    ball.AddComponent<engine::MeshFilter>().sharedMesh = &*slot;
    ball.AddComponent<engine::MeshRenderer>().SetMaterial(&material);
    scene.FlushAwake();
    renderer.Attach(scene);
    renderer.Draw();
    std::vector<std::uint8_t> rgba;
    window.ReadPixels(rgba);
    // Inside the large ball, outside the small one: the blue ball has no red, the view's
    // empty background has.
    const glm::vec3 view = camera.WorldToViewportPoint({1.0f, 0.0f, 0.0f});
    const int x = static_cast<int>(view.x * static_cast<float>(window.Width()));
    const int yFromTop = window.Height() - 1 - static_cast<int>(view.y * static_cast<float>(window.Height()));
    const int red = rgba[(static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(window.Width()) + x) * 4];
    if (radius > 1.0f)
      EXPECT_LT(red, 20) << "the large ball covers the place";
    else
      EXPECT_GT(red, 40) << "the small ball of the new scene leaves the place empty";
    slot.reset();
  }
}

}  // namespace
