#pragma once
// Frame time of the scene that is running on this thread. Scaled time (the game's
// speed-ups) drives ball motion, queue drops and tweens; unscaled and real time
// drive the timers that must not speed up.
#include <cstdint>

namespace engine {

struct TimeState {
  static constexpr double kMaxDeltaTime = 1.0 / 3.0;
  static constexpr float kDefaultFixedDeltaTime = 0.02f;

  float deltaTime = 0.0f;          // scaled, clamped frame time
  float unscaledDeltaTime = 0.0f;  // real frame time
  float timeScale = 1.0f;
  float fixedDeltaTime = kDefaultFixedDeltaTime;  // scaled time per physics step
  double time = 0.0;               // scaled time since start
  double realtimeSinceStartup = 0.0;
  std::int64_t frameCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
};

class Time {
 public:
  // Inside a physics step this is the step's length, as components expect.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  // Inside a physics step (FixedUpdate, the collision pass and its trigger callbacks,
  // the tasks that wait for the step): the frame's Update has not run yet.
  static bool InFixedStep();
  static float GetTimeScale();
  // Negative scales are meaningless here and are taken as 0.
  static void SetTimeScale(float scale);
  static double TimeSinceStart();
  static double RealtimeSinceStartup();
  static std::int64_t FrameCount();
  static int GetTargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);

 private:
  static TimeState& State();
};

}  // namespace engine
