#include "engine/store/JsonSerializer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/PlayerData.h"

namespace {

PlayerData OneRoadOneBall() {
  auto ball = std::make_shared<BallModel>();
  ball->BType = BallModelType::LEVEL3;
  ball->Income = 25;
  auto road = std::make_shared<RoadControlData>();
  road->expendTimes = 2;
  road->addBallTimes = 3;
  road->addPinTimes = 4;
  road->mergeBallTimes = 1;
  road->ballLevelUnlock = 2;
  road->balls = {ball};
  road->numOfPin = 4;
  road->roadModelPoints = {{1.0f, 2.5f, -3.0f}};
  road->roadTubeNormal = {{0.0f, 1.0f, 0.0f}};
  road->roadRoutePoints = {{0.1f, 0.0f, 0.0f}};
  PlayerData player;
  player.soundOn = true;
  player.soundVol = 0.5f;
  player.numMapUnlock = 1;
  player.roadsUnlock = {road};
  player.addBallGuide = true;
  player.retentionDay = 3;
  player.dateOpen = "3/14/2024";
  return player;
}

constexpr const char* kOneRoadOneBallText =
    R"({"soundOn":true,"soundVol":0.5,"vibrateOn":false,"adsOff":false,"numMapUnlock":1,)"
    R"("roadsUnlock":[{"Map":0,"expendTimes":2,"addBallTimes":3,"addPinTimes":4,"mergeBallTimes":1,)"
    R"("ballLevelUnlock":2,"balls":[{"Map":0,"BType":2,"Income":25}],"numOfPin":4,)"
    R"("roadModelPoints":[{"x":1.0,"y":2.5,"z":-3.0}],"roadTubePoints":[],)"
    R"("roadTubeNormal":[{"x":0.0,"y":1.0,"z":0.0}],"roadRoutePoints":[{"x":0.1,"y":0.0,"z":0.0}]}],)"
    R"("addBallGuide":true,"addPinGuide":false,"mergeGuide":false,"retentionDay":3,"dateOpen":"3/14/2024"})";

struct Vec3Holder {
  glm::vec3 v{0.0f, 0.0f, 0.0f};
  float f = 0.0f;
  static constexpr auto kJsonFields =
      std::tuple{engine::JsonField{"v", &Vec3Holder::v}, engine::JsonField{"f", &Vec3Holder::f}};
};

TEST(JsonSerializer, WritesEveryFieldInDeclarationOrderAsCompactText) {
  EXPECT_EQ(engine::ToJsonText(OneRoadOneBall()), kOneRoadOneBallText);
}

TEST(JsonSerializer, WritesANullRecordPointerAsAFreshRecord) {
  RoadControlData road;
  road.balls = {nullptr};
  EXPECT_NE(engine::ToJsonText(road).find(R"("balls":[{"Map":0,"BType":0,"Income":0}])"),
            std::string::npos);
}

TEST(JsonSerializer, WritesFloatsInTheirShortestForm) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-0.0f, "-0.0"},
      {16777216.0f, "16777216.0"},
  };
  for (const auto& c : cases) {
    Vec3Holder holder;
    holder.f = c.value;
    EXPECT_EQ(engine::ToJsonText(holder),
              std::string(R"({"v":{"x":0.0,"y":0.0,"z":0.0},"f":)") + c.text + "}")
        << c.text;
  }
}

TEST(JsonSerializer, EveryFloatReadsBackToTheSameBits) {
  // A spread of bit patterns over the whole finite range, denormals included.
  for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 0x9001u) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const float value = std::bit_cast<float>(bits | sign);
      Vec3Holder out;
      out.f = value;
      Vec3Holder in;
      std::string error;
      ASSERT_TRUE(engine::FromJsonText(engine::ToJsonText(out), in, &error)) << error;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(in.f), bits | sign) << engine::ToJsonText(out);
    }
  }
}

TEST(JsonSerializer, ReadsBackWhatItWrote) {
  PlayerData read;
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(kOneRoadOneBallText, read, &error)) << error;
  EXPECT_EQ(engine::ToJsonText(read), kOneRoadOneBallText);
  ASSERT_EQ(read.roadsUnlock.size(), 1u);
  ASSERT_EQ(read.roadsUnlock[0]->balls.size(), 1u);
  EXPECT_EQ(read.roadsUnlock[0]->balls[0]->BType, BallModelType::LEVEL3);
  EXPECT_EQ(read.roadsUnlock[0]->roadModelPoints[0].y, 2.5f);
}

TEST(JsonSerializer, ReadingOverwritesOnlyPresentMembersAndIgnoresUnknownOnes) {
  PlayerData player = OneRoadOneBall();
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(R"({"retentionDay":9,"coins":5,"dateOpen":"x","nested":{"a":[1]}})",
                                   player, &error))
      << error;
  EXPECT_EQ(player.retentionDay, 9);
  EXPECT_EQ(player.dateOpen, "x");
  EXPECT_TRUE(player.soundOn);
  EXPECT_EQ(player.soundVol, 0.5f);
  EXPECT_EQ(player.roadsUnlock.size(), 1u);

  // A vector member present in part keeps its other coordinates.
  Vec3Holder holder;
  holder.v = {1.0f, 2.0f, 3.0f};
  ASSERT_TRUE(engine::FromJsonText(R"({"v":{"y":7}})", holder, &error)) << error;
  EXPECT_EQ(holder.v, glm::vec3(1.0f, 7.0f, 3.0f));
}

TEST(JsonSerializer, ReadingNeverChangesASharedRecordInPlace) {
  PlayerData player = OneRoadOneBall();
  const std::shared_ptr<BallModel> liveBall = player.roadsUnlock[0]->balls[0];
  const std::shared_ptr<RoadControlData> liveRoad = player.roadsUnlock[0];
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(R"({"roadsUnlock":[{"balls":[{"Income":125}]}]})", player, &error))
      << error;
  EXPECT_EQ(player.roadsUnlock[0]->balls[0]->Income, 125);
  // Arrays are rebuilt from fresh elements: the new road does not keep the old counters.
  EXPECT_EQ(player.roadsUnlock[0]->expendTimes, 0);
  EXPECT_EQ(liveBall->Income, 25);
  EXPECT_EQ(liveRoad->expendTimes, 2);
}

TEST(JsonSerializer, RefusesBadMembersAndAppliesNothing) {
  struct Case {
    const char* text;
    const char* inError;  // the place the message must name
  };
  const Case cases[] = {
      {R"({"retentionDay":1,"soundOn":1})", "soundOn"},
      {R"({"retentionDay":1,"numMapUnlock":"2"})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":3.5})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":1e300})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":2147483648})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":-2147483649})", "numMapUnlock"},
      {R"({"retentionDay":1,"soundVol":1e39})", "soundVol"},
      {R"({"retentionDay":1,"soundVol":null})", "soundVol"},
      {R"({"retentionDay":1,"dateOpen":7})", "dateOpen"},
      {R"({"retentionDay":1,"roadsUnlock":{}})", "roadsUnlock"},
      {R"({"retentionDay":1,"roadsUnlock":[null]})", "roadsUnlock[0]"},
      {R"({"retentionDay":1,"roadsUnlock":[{"balls":[{"BType":8}]}]})", "roadsUnlock[0].balls[0].BType"},
      {R"({"retentionDay":1,"roadsUnlock":[{"balls":[{"BType":-1}]}]})", "roadsUnlock[0].balls[0].BType"},
      {R"({"retentionDay":1,"roadsUnlock":[{"roadTubePoints":[{"x":"0"}]}]})", "roadTubePoints[0].x"},
      {R"([1,2])", "top level"},
      {R"({"retentionDay":1)", "parse error"},
      {R"({"retentionDay":1} trailing)", "parse error"},
      {"", "parse error"},
  };
  for (const auto& c : cases) {
    PlayerData player = OneRoadOneBall();
    std::string error;
    EXPECT_FALSE(engine::FromJsonText(c.text, player, &error)) << c.text;
    EXPECT_NE(error.find(c.inError), std::string::npos) << c.text << " gave: " << error;
    EXPECT_EQ(engine::ToJsonText(player), kOneRoadOneBallText) << c.text;
  }
}

TEST(JsonSerializer, TakesWholeNumbersWrittenAsFractionsAndClampsTheLastFloatStep) {
  PlayerData player;
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(R"({"numMapUnlock":2.0,"retentionDay":1e2,"soundVol":3.40282356e38})",
                                   player, &error))
      << error;
  EXPECT_EQ(player.numMapUnlock, 2);
  EXPECT_EQ(player.retentionDay, 100);
  EXPECT_EQ(player.soundVol, std::numeric_limits<float>::max());
}

TEST(JsonSerializer, RefusesDeepNestingWithoutParsingIt) {
  PlayerData player;
  std::string error;
  EXPECT_FALSE(engine::FromJsonText(std::string(1000000, '['), player, &error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
  const std::string deepObject = R"({"dateOpen":"a","x":)" + std::string(200, '{') + std::string(200, '}') + "}";
  EXPECT_FALSE(engine::FromJsonText(deepObject, player, &error));
  EXPECT_EQ(player.dateOpen, "");

  // Brackets inside strings, escaped quotes included, are text and do not count.
  const std::string bracketsInText = R"({"dateOpen":"\")" + std::string(500, '[') + "\"}";
  ASSERT_TRUE(engine::FromJsonText(bracketsInText, player, &error)) << error;
  EXPECT_EQ(player.dateOpen.size(), 501u);
}

}  // namespace
