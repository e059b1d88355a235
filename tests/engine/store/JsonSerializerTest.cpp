/*
 * Pins down the JSON form of saved records: the exact text written, what the reader accepts, and
 * what it refuses without touching the target. OneRoadOneBall() and kOneRoadOneBallText are one
 * document in two shapes, and several tests use the pair to see whether a record is complete or
 * unchanged. Later tests take the tree from ToJson as a second opinion: the text from ToJsonText
 * must parse to the same document, for fixed records and for random ones. The random helpers share
 * a generator passed by reference, so the order of draws decides what a seed produces.
 */
#include "engine/store/JsonSerializer.h"

#include "engine/store/JsonTreeReference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PlayerData.h"

namespace {

// Must stay in step with kOneRoadOneBallText. Members not set here, such as vibrateOn and
// roadTubePoints, appear there with their defaults, since the writer leaves nothing out.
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
  // Past 32 bits, and the cheat's jump below zero.
  player.moneyTotals.pins = 5000000000;
  player.moneyTotals.cheat = -7;
  player.moneyTotals.spentMap = 8000000;
  return player;
}

// The pieces join into one line without spaces. Enums stand as their number (LEVEL3 is 2), whole
// floats keep a ".0" that integers lack, and an empty list is written as [].
constexpr const char* kOneRoadOneBallText =
    R"({"soundOn":true,"soundVol":0.5,"vibrateOn":false,"adsOff":false,"numMapUnlock":1,)"
    R"("roadsUnlock":[{"Map":0,"expendTimes":2,"addBallTimes":3,"addPinTimes":4,"mergeBallTimes":1,)"
    R"("ballLevelUnlock":2,"balls":[{"Map":0,"BType":2,"Income":25}],"numOfPin":4,)"
    R"("roadModelPoints":[{"x":1.0,"y":2.5,"z":-3.0}],"roadTubePoints":[],)"
    R"("roadTubeNormal":[{"x":0.0,"y":1.0,"z":0.0}],"roadRoutePoints":[{"x":0.1,"y":0.0,"z":0.0}]}],)"
    R"("addBallGuide":true,"addPinGuide":false,"mergeGuide":false,"retentionDay":3,"dateOpen":"3/14/2024",)"
    R"("moneyTotals":{"pins":5000000000,"special":0,"cheat":-7,"spentBall":0,"spentPin":0,"spentMerge":0,)"
    R"("spentLoop":0,"spentMap":8000000,"spentSpecial":0}})";

// A small record that puts one float, or a vector, through the whole writer and reader without a
// full player around it.
struct Vec3Holder {
  glm::vec3 v{0.0f, 0.0f, 0.0f};
  float f = 0.0f;
  static constexpr auto kJsonFields =
      std::tuple{engine::JsonField{"v", &Vec3Holder::v}, engine::JsonField{"f", &Vec3Holder::f}};
};

TEST(JsonSerializer, WritesEveryFieldInDeclarationOrderAsCompactText) {
  EXPECT_EQ(engine::ToJsonText(OneRoadOneBall()), kOneRoadOneBallText);
}

// Writing the pointer as null would give text that the reader refuses: a null element in
// roadsUnlock is an error in RefusesBadMembersAndAppliesNothing.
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
  // The text needs only enough digits to name the float. The smallest denormal is about 1.4e-45,
  // yet 1e-45 already rounds to it, while a third needs eight digits to stand apart from its
  // neighbours.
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
      // Compared as bits because -0.0 == 0.0 would hide a lost sign.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(in.f), bits | sign) << engine::ToJsonText(out);
    }
  }
}

TEST(JsonSerializer, ReadsBackWhatItWrote) {
  PlayerData read;
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(kOneRoadOneBallText, read, &error)) << error;
  // Writing the record again checks all its members at once; the expectations below only
  // spot-check the nested ones.
  EXPECT_EQ(engine::ToJsonText(read), kOneRoadOneBallText);
  ASSERT_EQ(read.roadsUnlock.size(), 1u);
  ASSERT_EQ(read.roadsUnlock[0]->balls.size(), 1u);
  EXPECT_EQ(read.roadsUnlock[0]->balls[0]->BType, BallModelType::LEVEL3);
  EXPECT_EQ(read.roadsUnlock[0]->roadModelPoints[0].y, 2.5f);
}

// Members missing from the text keep their values, so a text that lacks some fields still loads
// over a filled record. Unknown members are skipped whatever they hold, nested objects included.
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
  // These pointers keep the old ball and road alive after the read, so the test can see whether
  // the reader wrote through them or put new records in their place.
  const std::shared_ptr<BallModel> liveBall = player.roadsUnlock[0]->balls[0];
  const std::shared_ptr<RoadControlData> liveRoad = player.roadsUnlock[0];
  std::string error;
  ASSERT_TRUE(engine::FromJsonText(R"({"roadsUnlock":[{"balls":[{"Income":125}]}]})", player, &error))
      << error;
  // The new Income is in a new ball; the old one, still held by liveBall, keeps 25.
  EXPECT_EQ(player.roadsUnlock[0]->balls[0]->Income, 125);
  // Arrays are rebuilt from fresh elements: the new road does not keep the old counters.
  EXPECT_EQ(player.roadsUnlock[0]->expendTimes, 0);
  EXPECT_EQ(liveBall->Income, 25);
  EXPECT_EQ(liveRoad->expendTimes, 2);
}

// The member cases begin with a valid retentionDay of 1 while the record holds 3. A reader that
// applied members as it went would leave the 1 behind, and the closing comparison of the whole
// text would catch it.
TEST(JsonSerializer, RefusesBadMembersAndAppliesNothing) {
  struct Case {
    const char* text;
    const char* inError;  // the place the message must name
  };
  // Numbers sit just past a limit where there is one: 2147483648 is one more than 32 bits hold and
  // 9223372036854775808 one more than 64 bits hold. Paths name list positions from zero, as in
  // roadsUnlock[0].balls[0].BType.
  const Case cases[] = {
      {R"({"retentionDay":1,"soundOn":1})", "soundOn"},
      {R"({"retentionDay":1,"numMapUnlock":"2"})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":3.5})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":1e300})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":2147483648})", "numMapUnlock"},
      {R"({"retentionDay":1,"numMapUnlock":-2147483649})", "numMapUnlock"},
      {R"({"retentionDay":1,"soundVol":1e39})", "soundVol"},
      {R"({"retentionDay":1,"moneyTotals":{"pins":9223372036854775808}})", "moneyTotals.pins"},
      {R"({"retentionDay":1,"moneyTotals":{"special":1e19}})", "moneyTotals.special"},
      {R"({"retentionDay":1,"moneyTotals":{"cheat":2.5}})", "moneyTotals.cheat"},
      {R"({"retentionDay":1,"moneyTotals":{"spentBall":"3"}})", "moneyTotals.spentBall"},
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
    // Only a part of the message has to match, so an entry may give the tail of a path, as
    // roadTubePoints[0].x does.
    EXPECT_NE(error.find(c.inError), std::string::npos) << c.text << " gave: " << error;
    EXPECT_EQ(engine::ToJsonText(player), kOneRoadOneBallText) << c.text;
  }
}

TEST(JsonSerializer, TakesWholeNumbersWrittenAsFractionsAndClampsTheLastFloatStep) {
  PlayerData player;
  std::string error;
  // 3.40282356e38 lies a little above the largest float, about 3.40282347e38, and is read as that
  // float. A value clearly beyond it, such as the 1e39 in the refusal test, is an error.
  ASSERT_TRUE(engine::FromJsonText(R"({"numMapUnlock":2.0,"retentionDay":1e2,"soundVol":3.40282356e38})",
                                   player, &error))
      << error;
  EXPECT_EQ(player.numMapUnlock, 2);
  EXPECT_EQ(player.retentionDay, 100);
  ASSERT_TRUE(engine::FromJsonText(R"({"moneyTotals":{"pins":4e9,"cheat":-9223372036854775808}})", player, &error))
      << error;
  EXPECT_EQ(player.moneyTotals.pins, 4000000000);
  EXPECT_EQ(player.moneyTotals.cheat, std::numeric_limits<std::int64_t>::min());
  // This value comes from the first text; the second has no soundVol and so leaves it alone.
  EXPECT_EQ(player.soundVol, std::numeric_limits<float>::max());
}

// Every message a whole-number member can give, word for word, at both widths: the
// edges of each range, the number kinds the parser hands over (unsigned, signed,
// float) and the types that are not numbers at all.
TEST(JsonSerializer, WholeNumberReadersWordEachRefusalAsBefore) {
  struct Case {
    const char* text;
    int bits;
    std::int64_t value;  // read when `message` is empty
    const char* message;
  };
  // Whether a number is whole decides the wording: 1e300 is whole, so it "does not fit", while
  // 1e-300 is not and "expected an integer" applies. Floats are quoted in the parser's own short
  // form, so 9223372036854775808.0 shows up as 9.223372036854776e+18, but integers keep all their
  // digits.
  const Case cases[] = {
      {"2147483647", 32, 2147483647, ""},
      {"-2147483648", 32, -2147483648LL, ""},
      {"2147483647.0", 32, 2147483647, ""},
      {"-2147483648.0", 32, -2147483648LL, ""},
      {"-0.0", 32, 0, ""},
      {"1e2", 32, 100, ""},
      {"2147483648", 32, 0, "n: integer 2147483648 does not fit in 32 bits"},
      {"4294967295", 32, 0, "n: integer 4294967295 does not fit in 32 bits"},
      {"9223372036854775808", 32, 0, "n: integer 9223372036854775808 does not fit in 32 bits"},
      {"18446744073709551615", 32, 0, "n: integer 18446744073709551615 does not fit in 32 bits"},
      {"-2147483649", 32, 0, "n: integer -2147483649 does not fit in 32 bits"},
      {"-9223372036854775808", 32, 0, "n: integer -9223372036854775808 does not fit in 32 bits"},
      {"2147483648.0", 32, 0, "n: integer 2147483648.0 does not fit in 32 bits"},
      {"-2147483649.0", 32, 0, "n: integer -2147483649.0 does not fit in 32 bits"},
      {"1e19", 32, 0, "n: integer 1e+19 does not fit in 32 bits"},
      {"-1e19", 32, 0, "n: integer -1e+19 does not fit in 32 bits"},
      {"1e300", 32, 0, "n: integer 1e+300 does not fit in 32 bits"},
      {"3.5", 32, 0, "n: expected an integer, found 3.5"},
      {"-0.5", 32, 0, "n: expected an integer, found -0.5"},
      {"1e-300", 32, 0, "n: expected an integer, found 1e-300"},
      {"\"5\"", 32, 0, "n: expected an integer, found a string"},
      {"\"\"", 32, 0, "n: expected an integer, found a string"},
      {"true", 32, 0, "n: expected an integer, found true/false"},
      {"null", 32, 0, "n: expected an integer, found null"},
      {"[1]", 32, 0, "n: expected an integer, found an array"},
      {"{}", 32, 0, "n: expected an integer, found an object"},
      {"9223372036854775807", 64, 9223372036854775807LL, ""},
      {"-9223372036854775808", 64, std::numeric_limits<std::int64_t>::min(), ""},
      {"-9223372036854775808.0", 64, std::numeric_limits<std::int64_t>::min(), ""},
      {"4e9", 64, 4000000000LL, ""},
      {"9223372036854775808", 64, 0, "n: integer 9223372036854775808 does not fit in 64 bits"},
      {"9223372036854775808.0", 64, 0, "n: integer 9.223372036854776e+18 does not fit in 64 bits"},
      {"-1e19", 64, 0, "n: integer -1e+19 does not fit in 64 bits"},
      {"2.5", 64, 0, "n: expected an integer, found 2.5"},
      {"\"3\"", 64, 0, "n: expected an integer, found a string"},
  };
  for (const auto& c : cases) {
    const nlohmann::json in = nlohmann::json::parse(c.text);
    std::string error;
    std::int64_t value = 0;
    bool read = false;
    // ReadInt32 fills a 32-bit variable, which is widened afterwards so that both widths share the
    // checks below.
    if (c.bits == 32) {
      std::int32_t narrow = 0;
      read = engine::json_detail::ReadInt32(in, narrow, &error, "n");
      value = narrow;
    } else {
      read = engine::json_detail::ReadInt64(in, value, &error, "n");
    }
    // An empty message in the table means that the read must succeed, and then the error string
    // must have stayed empty too.
    EXPECT_EQ(read, *c.message == '\0') << c.text << " at " << c.bits << " bits";
    EXPECT_EQ(error, c.message) << c.text << " at " << c.bits << " bits";
    if (read) {
      EXPECT_EQ(value, c.value) << c.text << " at " << c.bits << " bits";
    }
  }
  std::int32_t narrow = 0;
  std::string error;
  // With an empty path the message names the "top level" in its place.
  EXPECT_FALSE(engine::json_detail::ReadInt32(nlohmann::json("x"), narrow, &error, ""));
  EXPECT_EQ(error, "top level: expected an integer, found a string");
  // A null error pointer is allowed and changes only the reporting.
  EXPECT_FALSE(engine::json_detail::ReadInt32(nlohmann::json(3.5), narrow, nullptr, "n"));
}

TEST(JsonSerializer, RefusesDeepNestingWithoutParsingIt) {
  PlayerData player;
  std::string error;
  // A million open brackets could exhaust the stack of a recursive parser. The message has to
  // speak of nesting, not of a parse error, although the text is never closed.
  EXPECT_FALSE(engine::FromJsonText(std::string(1000000, '['), player, &error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
  const std::string deepObject = R"({"dateOpen":"a","x":)" + std::string(200, '{') + std::string(200, '}') + "}";
  EXPECT_FALSE(engine::FromJsonText(deepObject, player, &error));
  // dateOpen stands before the nested part, and still it must not have been applied.
  EXPECT_EQ(player.dateOpen, "");

  // Brackets inside strings, escaped quotes included, are text and do not count.
  const std::string bracketsInText = R"({"dateOpen":"\")" + std::string(500, '[') + "\"}";
  // The string holds one escaped quote and 500 brackets, hence the 501 below. A scan that took the
  // escaped quote for the end of the string would count those brackets as nesting.
  ASSERT_TRUE(engine::FromJsonText(bracketsInText, player, &error)) << error;
  EXPECT_EQ(player.dateOpen.size(), 501u);
}

// ToJsonText writes straight into a string. The tree ToJson builds, dumped the way saves
// were once dumped, denotes the same document: same members, strings and numbers.
template <class T>
std::string TreeText(const T& value) {
  return engine::json_detail::DumpCompact(engine::ToJson(value));
}

// Compares parsed documents and not the texts, because the two writers may spell the same float
// differently. Both sides must be valid JSON, or parse throws and the test fails.
template <class T>
void ExpectSameDocument(const T& value, const std::string& what) {
  const std::string text = engine::ToJsonText(value);
  const auto fromText = nlohmann::ordered_json::parse(text);
  const auto fromTree = nlohmann::ordered_json::parse(TreeText(value));
  EXPECT_TRUE(fromText == fromTree) << what << "\n text: " << text.substr(0, 300);
}

std::string TextFloatText(float value) {
  char text[engine::json_detail::kFloatTextMax];
  // The string's extent comes from what WriteFloat returns, so the buffer needs no terminating
  // zero. kFloatTextMax has to cover the longest text a float can take.
  return std::string(text, engine::json_detail::WriteFloat(value, text));
}

// The awkward part here is the member names: a quote, a backslash, a newline, a two-byte UTF-8
// letter and a control character. They need the same escaping as string values.
struct AwkwardNames {
  std::int32_t quoted = 1;
  std::int32_t accented = -2;
  std::string text;
  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"say \"hi\"\\\n", &AwkwardNames::quoted},
      engine::JsonField{"na\xc3\xafve \x01", &AwkwardNames::accented},
      engine::JsonField{"text", &AwkwardNames::text},
  };
};

// Strings from pieces that each take a different path through the escaper: plain runs,
// the short escapes, other control characters, DEL, UTF-8 of every length and broken
// UTF-8 (stray continuations, overlong forms, surrogates, cut-off sequences).
std::string RandomAwkwardString(std::mt19937& random) {
  static const char* const kPieces[] = {
      "plain", " ", "\"", "\\", "/", "\b", "\f", "\n", "\r", "\t", "\x01", "\x1f", "\x7f",
      "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb1", "\xef\xbf\xbd", "\xff", "\x80", "\xbf",
      "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf5",
      "\xe2\x82", "\xf0\x9f\x8e", "\xc3"};
  std::string text;
  // Zero pieces gives the empty string. The standard fixes the output of mt19937 but not that of
  // the distribution, so a seed may give other strings under another standard library.
  const int pieces = std::uniform_int_distribution<int>(0, 12)(random);
  for (int i = 0; i < pieces; ++i) {
    if (random() % 4 == 0) {
      text.push_back(static_cast<char>(random()));  // any byte at all, NUL included
    } else {
      // Neighbouring pieces can complete each other: the cut-off E2 82 followed by BF is a valid
      // three-byte character. Whether a piece is broken therefore depends on what comes after it.
      text.append(kPieces[random() % std::size(kPieces)]);
    }
  }
  return text;
}

// Floats of every kind: any bit pattern (NaN and infinity included), short decimals like
// the game's coordinates, whole numbers, and the edges.
float RandomAwkwardFloat(std::mt19937& random) {
  constexpr float kEdges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 1.0000637f, 3.4028235e38f,
                              -3.4028235e38f, 1.17549435e-38f, 1e-45f, -1e-45f, 16777216.0f,
                              16777217.0f, 123456790528.0f, 1e-5f, 1e15f, 1e16f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
  switch (random() % 4) {
    case 0: return std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    case 1: {
      // The cast to a signed type comes before the subtraction, which would otherwise wrap around
      // below zero. The result runs from -1000000 to 1000000.
      const auto whole = static_cast<float>(static_cast<std::int32_t>(random() % 2000001) - 1000000);
      // Divides by a power of ten from 10^0 to 10^8, so 25000 over 10^4 gives 2.5.
      return whole / std::pow(10.0f, static_cast<float>(random() % 9));
    }
    case 2: return static_cast<float>(static_cast<std::int32_t>(random()));
    default: return kEdges[random() % std::size(kEdges)];
  }
}

PlayerData RandomSave(std::mt19937& random) {
  // Gives 0 to `most`, both included, so lists can also come out empty.
  const auto count = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most + 1)); };
  const auto anyInt = [&] { return static_cast<std::int32_t>(random()); };
  const auto point = [&] {
    // The order in which the three arguments are evaluated is unspecified, so compilers may hand
    // the same draws to different coordinates. The comparison holds either way, since one save
    // feeds both writers.
    return glm::vec3(RandomAwkwardFloat(random), RandomAwkwardFloat(random), RandomAwkwardFloat(random));
  };
  PlayerData player;
  player.soundOn = random() % 2 == 0;
  player.soundVol = RandomAwkwardFloat(random);
  player.numMapUnlock = anyInt();
  player.retentionDay = anyInt();
  player.dateOpen = RandomAwkwardString(random);
  for (int r = count(5); r > 0; --r) {
    // About one road in eight is null, and so is one ball in eight further down, to exercise the
    // fresh record that is written in place of a null.
    if (random() % 8 == 0) {
      player.roadsUnlock.push_back(nullptr);
      continue;
    }
    auto road = std::make_shared<RoadControlData>();
    road->expendTimes = anyInt();
    road->numOfPin = anyInt();
    for (int b = count(40); b > 0; --b) {
      if (random() % 8 == 0) {
        road->balls.push_back(nullptr);
        continue;
      }
      auto ball = std::make_shared<BallModel>();
      // The reader would refuse a number outside the enum's limits. Such saves are therefore
      // checked by parsing both texts, not by reading them back into a PlayerData.
      ball->BType = static_cast<BallModelType>(anyInt());  // written as it is, in range or not
      ball->Income = anyInt();
      road->balls.push_back(ball);
    }
    // The four lists have the same type, so one loop over their addresses fills them all with up
    // to 150 points each.
    for (auto* points : {&road->roadModelPoints, &road->roadTubePoints, &road->roadTubeNormal,
                         &road->roadRoutePoints})
      for (int p = count(150); p > 0; --p) points->push_back(point());
    player.roadsUnlock.push_back(road);
  }
  return player;
}

TEST(JsonSerializer, TextDenotesTheSameDocumentAsTheTreeForTheTestRecords) {
  RoadControlData nullBall;
  nullBall.balls = {nullptr};
  Vec3Holder holder;
  // NaN has no spelling in JSON; both writers must put the same number in its place, or the parsed
  // documents differ.
  holder.v = {-0.0f, 1e-45f, std::numeric_limits<float>::quiet_NaN()};
  holder.f = 1.0000637f;
  AwkwardNames names;
  names.text = "tab\there \xe2\x82\xac \xff";
  ExpectSameDocument(OneRoadOneBall(), "one road");
  ExpectSameDocument(PlayerData{}, "empty player");
  ExpectSameDocument(nullBall, "null ball");
  ExpectSameDocument(holder, "holder");
  ExpectSameDocument(names, "awkward names");
}

TEST(JsonSerializer, TextDenotesTheSameDocumentAsTheTreeForRandomSaves) {
  // One generator runs through all 40 saves, so a failing save can only be reproduced by drawing
  // the ones before it as well. The fixed seed makes that possible.
  std::mt19937 random(20240314u);
  for (int save = 0; save < 40; ++save) ExpectSameDocument(RandomSave(random), "save " + std::to_string(save));
}

TEST(JsonSerializer, StringsAreEscapedAsTheTreeDumpEscapesThem) {
  std::mt19937 random(7u);
  for (int i = 0; i < 20000; ++i) {
    const std::string value = RandomAwkwardString(random);
    std::string text;
    // AppendString adds to what the string already holds, so each round starts with an empty one.
    // Here the bytes themselves must agree, because strings have a single accepted escaping.
    engine::json_detail::AppendString(value, text);
    ASSERT_EQ(text, engine::json_detail::DumpCompact(nlohmann::ordered_json(value))) << i;
  }
}

// A sequence cut off after a good start gets one replacement for the whole start: F0 9F 8E becomes
// a single U+FFFD. Bytes that cannot form a sequence at all get one each, so ED A0 80, an encoded
// surrogate, becomes three.
TEST(JsonSerializer, ReplacesInvalidUtf8InsteadOfThrowing) {
  struct Case {
    const char* value;
    const char* text;
  };
  // U+FFFD is EF BF BD. A byte that breaks a sequence is read again as a start of its own.
  const Case cases[] = {
      {"a\xff" "b", "\"a\xef\xbf\xbd" "b\""},
      {"\xe2\x82" "A", "\"\xef\xbf\xbd" "A\""},
      {"\xc0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"ends in \xf0\x9f\x8e", "\"ends in \xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) {
    PlayerData player;
    player.dateOpen = c.value;
    std::string text;
    ASSERT_NO_THROW(text = engine::ToJsonText(player)) << c.value;
    // The expected text includes both quotes, so the whole value has to match and not just a part
    // of it.
    EXPECT_NE(text.find(std::string("\"dateOpen\":") + c.text), std::string::npos) << text;
    EXPECT_EQ(text, TreeText(player));  // no floats differ here: the bytes agree
  }
}

// Calls WriteFloat directly, without a record around it. NaN and the infinities have no JSON form
// and are written as "0.0", with the sign of minus infinity dropped.
TEST(JsonSerializer, FloatsAreWrittenInTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0.0"},           {-0.0f, "-0.0"},
      {4.0f, "4.0"},           {0.1f, "0.1"},
      {1.0000637f, "1.0000637"}, {-3.4641f, "-3.4641"},
      {1e-45f, "1e-45"},       {3.4028235e38f, "3.4028235e+38"},
      {16777216.0f, "16777216.0"},
      {std::numeric_limits<float>::quiet_NaN(), "0.0"},
      {-std::numeric_limits<float>::infinity(), "0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFloatText(c.value), c.text) << c.value;
  // Across the range, every float reads back to itself, bit for bit.
  for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 0x4001u) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const float value = std::bit_cast<float>(bits | sign);
      const std::string text = TextFloatText(value);
      // strtof parses straight to float and is independent of the engine's reader, so a mistake
      // shared by writer and reader could not cancel out here.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)), bits | sign) << text;
    }
  }
}

}  // namespace
