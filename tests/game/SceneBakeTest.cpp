/*
 * Checks that a scene survives being baked to bytes and read back, and that damaged or invalid
 * bytes are refused with a fitting reason. Both tests start from the default scene, bake it with
 * BakeScene and hand the bytes to ReadBakedScene.
 */
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/JsonSerializer.h"
#include "game/SceneLoader.h"

namespace {

SceneConfig BuiltIn() {
  std::string error;
  const std::optional<SceneConfig> scene = LoadDefaultScene(&error);
  EXPECT_TRUE(scene.has_value()) << error;
  return scene.value_or(SceneConfig{});
}

TEST(SceneBake, TheBakedBuiltInSceneReadsBackAsTheParsedOne) {
  const SceneConfig parsed = BuiltIn();
  std::string error;
  const std::optional<SceneConfig> read = ReadBakedScene(BakeScene(parsed), &error);
  ASSERT_TRUE(read.has_value()) << error;
  // Compared as JSON text, so a member counts only if the serializer writes it.
  EXPECT_EQ(engine::ToJsonText(*read), engine::ToJsonText(parsed));
}

TEST(SceneBake, RefusesAForeignCutOrInvalidForm) {
  const std::vector<std::uint8_t> good = BakeScene(BuiltIn());
  std::vector<std::uint8_t> foreign = good;
  foreign[0] = 'X';
  SceneConfig unsafe = BuiltIn();
  // BakeScene still writes this scene; the refusal comes from the reader.
  unsafe.saveName = "../elsewhere.json";
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string reasonStart;
  };
  const Case cases[] = {
      {"nothing", {}, "the baked scene is not of this format"},
      {"another magic", foreign, "the baked scene is not of this format"},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "the baked scene is broken: "},
      {"a scene no file may hold", BakeScene(unsafe), "saveName must be a plain file name"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadBakedScene(c.bytes, &error).has_value()) << c.what;
    // rfind from position 0 matches only at the start, so the reason may go on after the prefix.
    EXPECT_EQ(error.rfind(c.reasonStart, 0), 0u) << c.what << ": " << error;
  }
  // Samples cut lengths 8, 69, 130 and so on; a null error pointer is allowed.
  for (std::size_t size = 8; size < good.size(); size += 61)
    EXPECT_FALSE(ReadBakedScene(std::span(good).first(size), nullptr).has_value()) << size << " bytes";
}

}  // namespace
