/*
 * Forwards the static calls to the TimeState of the scene bound to the calling thread, looked up
 * afresh every time, so setters as well as getters need a bound scene and change that scene alone.
 */
#include "engine/scene/Time.h"

#include "engine/base/Assert.h"
#include "engine/scene/Scene.h"

namespace engine {

TimeState& Time::State() {
  Scene* scene = Scene::Current();
  PINSPIRAL_ASSERT(scene != nullptr, "time read with no scene bound to this thread");
  return scene->GetTime();
}

float Time::DeltaTime() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
bool Time::InFixedStep() { return State().inFixedStep; }
float Time::GetTimeScale() { return State().timeScale; }
// NaN also fails the comparison, so it is stored as 0 like a negative scale.
void Time::SetTimeScale(float scale) { State().timeScale = scale > 0.0f ? scale : 0.0f; }
double Time::TimeSinceStart() { return State().time; }
double Time::RealtimeSinceStartup() { return State().realtimeSinceStartup; }
std::int64_t Time::FrameCount() { return State().frameCount; }
int Time::GetTargetFrameRate() { return State().targetFrameRate; }
// Stored as given, negatives included.
void Time::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

}  // namespace engine
