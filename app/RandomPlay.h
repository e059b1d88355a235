#pragma once
// A player that presses at random whatever a finger could press: at seeded random
// moments it puts a finger on any widget that is on screen and would take the touch
// (buttons, toggles, sliders, pointer-down areas: the action buttons, offers, map
// buttons, catalogue, popup, settings, the income arrow, close areas), taps and drags the
// play area, holds fingers across frames, uses two fingers at once, and now and then
// puts a finger down or lifts one in the very frame a popup or a full-screen ad opens.
// Every touch goes through the scene's input, so the widgets' event pass, "over the UI"
// and the play area's own touch handling all see what a real finger would give them.
//
// The widgets are found by walking the scene, not from a list, so a new one is pressed
// as soon as it exists.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/Autoplay.h"
#include "game/GameSetup.h"

namespace engine {
class Component;
class Scene;
}  // namespace engine

class PlayChecker;

class RandomPlayer {
 public:
  // checker, when given, is told the price label of every widget a finger lifts on.
  RandomPlayer(engine::Scene& scene, const GameWorld& world, std::uint64_t seed, PlayChecker* checker = nullptr);

  // Runs before the scene's tick of frame `frame`.
  void BeforeFrame(std::int64_t frame);

  std::int64_t Presses() const { return presses_; }
  std::int64_t PlayTouches() const { return playTouches_; }
  // Presses by the pressed object's name: which widgets a run reached.
  const std::map<std::string, std::int64_t>& PressedWidgets() const { return pressed_; }

  // A widget a finger could press now: its screen rectangle (pixels, lower left origin).
  struct Pressable {
    engine::Component* widget = nullptr;
    bool slider = false;
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
  };
  // Every active, interactable widget under a screen canvas whose rectangle shows on
  // screen, with a point of it where a touch would reach it.
  static void FindPressables(const engine::Scene& scene, std::vector<Pressable>& out);

 private:
  struct Finger {
    int id = 0;
    engine::Component* widget = nullptr;  // pressed on, or null on the play area
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    int frames = 0;  // frames it stays down
    int age = 0;
  };

  void StartSomething();
  void PressWidget();
  void TouchPlayArea(bool drag);
  void PutDown(engine::Component* widget, glm::vec2 from, glm::vec2 to, int frames);
  void Lift(const Finger& finger);
  bool PlayPoint(glm::vec2& out);
  float Unit() { return random_.NextUnit(); }
  int Below(int n) { return static_cast<int>(random_.NextUnit() * static_cast<float>(n)) % (n > 0 ? n : 1); }
  void WatchOpenings();

  engine::Scene& scene_;
  GameWorld world_;
  PlayChecker* checker_ = nullptr;
  SplitMix64 random_;
  std::vector<Finger> fingers_;
  std::vector<Pressable> pressables_;
  std::int64_t nextAction_ = 0;
  int nextFingerId_ = 0;
  bool popupWasOpen_ = false;
  bool adWasOpen_ = false;
  std::int64_t presses_ = 0;
  std::int64_t playTouches_ = 0;
  std::map<std::string, std::int64_t> pressed_;
};
