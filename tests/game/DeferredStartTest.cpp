// A window's start-up leaves the sounds' samples and the ball meshes of the skins map 0
// does not show for the frames after the first; nothing may notice but the clock.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/GameManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Mesh.h"
#include "game/DeferredStart.h"
#include "game/GameFixture.h"
#include "road/BallVisualModel.h"
#include "road/PoolManager.h"

namespace {

using testing_support::TempDir;

BuildOptions Deferred() {
  BuildOptions options;
  options.deferUnseen = true;
  return options;
}

// The mesh look `look` (map × 8 + level) shows.
const engine::Mesh& LookMesh(const GameWorld& world, std::size_t look) {
  return *world.pool->ballsModelPrefab[look]->_mesh->sharedMesh;
}

// Everything a deferred start may leave for later, as the game built at once has it.
struct Made {
  std::vector<std::vector<std::int16_t>> clips;
  std::vector<std::vector<glm::vec3>> positions;
  std::vector<std::vector<std::uint32_t>> indices;
};

Made WhatIsMade(const GameWorld& world) {
  Made made;
  for (const auto& clip : world.sound->Clips()) made.clips.push_back(clip->samples);
  for (std::size_t look = 0; look < world.pool->ballsModelPrefab.size(); ++look) {
    made.positions.push_back(LookMesh(world, look).positions);
    made.indices.push_back(LookMesh(world, look).indices);
  }
  return made;
}

TEST(DeferredStart, TheFramesAfterTheFirstMakeWhatItLeftAsTheGameMakesItAtOnce) {
  TempDir atOnceDir;
  Made atOnce;
  {
    GameRun run{atOnceDir.Str()};
    EXPECT_EQ(run.scene->GetService<DeferredStart>(), nullptr);
    atOnce = WhatIsMade(run.world);
  }
  TempDir dir;
  GameRun run{dir.Str(), std::nullopt, {}, Deferred()};
  auto* later = run.scene->GetService<DeferredStart>();
  ASSERT_NE(later, nullptr);
  // After the first frame: the start ball's mesh is there, no sound and no other mesh.
  const std::size_t pieces = later->Left();
  EXPECT_EQ(pieces, run.world.sound->Clips().size() + 23);  // seven clips, three sets of eight meshes but one
  for (const auto& clip : run.world.sound->Clips()) EXPECT_TRUE(clip->samples.empty()) << clip->name;
  EXPECT_EQ(LookMesh(run.world, 0).positions, atOnce.positions[0]);
  for (std::size_t look = 1; look < 24; ++look) EXPECT_TRUE(LookMesh(run.world, look).indices.empty()) << look;
  // One piece a frame.
  run.Frames(1);
  EXPECT_EQ(later->Left(), pieces - 1);
  run.Frames(static_cast<int>(pieces));
  EXPECT_EQ(later->Left(), 0u);
  const Made made = WhatIsMade(run.world);
  EXPECT_EQ(made.clips, atOnce.clips);
  EXPECT_EQ(made.positions, atOnce.positions);
  EXPECT_EQ(made.indices, atOnce.indices);
  // Filled in place with a new version, so a renderer that saw the empty mesh uploads it.
  for (std::size_t look = 1; look < 24; ++look) EXPECT_GT(LookMesh(run.world, look).version, 1u) << look;
}

// A ball of a level not yet seen (a merge, a restored road) is drawn with its mesh the
// first frame it is shown, whatever the pieces' turn.
TEST(DeferredStart, AMeshShownBeforeItsTurnIsMadeBeforeThatFrameIsDrawn) {
  TempDir atOnceDir;
  std::vector<glm::vec3> atOnce;
  {
    GameRun run{atOnceDir.Str()};
    atOnce = LookMesh(run.world, 5).positions;
  }
  TempDir dir;
  GameRun run{dir.Str(), std::nullopt, {}, Deferred()};
  auto& later = *run.scene->GetService<DeferredStart>();
  const engine::Mesh& waiting = LookMesh(run.world, 5);
  ASSERT_TRUE(waiting.indices.empty());
  engine::GameObject& shown = run.scene->CreateObject("Shown");
  shown.AddComponent<engine::MeshFilter>().sharedMesh = &waiting;
  shown.AddComponent<engine::MeshRenderer>();
  const std::size_t left = later.Left();
  run.Frames(1);
  EXPECT_EQ(waiting.positions, atOnce);
  EXPECT_EQ(later.Left(), left - 2);  // that mesh and the piece of the frame's turn, a clip
  // Its own turn comes and passes: nothing is made twice.
  run.Frames(static_cast<int>(left));
  EXPECT_EQ(later.Left(), 0u);
  EXPECT_EQ(waiting.positions, atOnce);
}

TEST(DeferredStart, AnotherMapShownBeforeItsTurnHasItsBallsInTheFrameItIsDrawn) {
  TempDir dir;
  GameRun run{dir.Str(), std::nullopt, {}, Deferred()};
  auto& later = *run.scene->GetService<DeferredStart>();
  GameManager& game = *run.world.gameManager;
  game.ChangeMap(+1);  // unlocks map 1
  run.Frames(1);
  ASSERT_GT(later.Left(), 0u);
  game.ChangeMap(+1);
  ASSERT_EQ(game.currentMapId, 1);
  // Drawn at the end of this tick: by then nothing is left.
  run.Frames(1);
  EXPECT_EQ(later.Left(), 0u);
  for (std::size_t look = 8; look < 16; ++look) EXPECT_FALSE(LookMesh(run.world, look).indices.empty()) << look;
}

}  // namespace
