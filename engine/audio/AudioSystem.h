#pragma once
// The scene's sound service: the clip library, the back-end, and the listener's state.
// Sources and the listener find it with AudioSystem::Of(scene); with no system in the
// scene they do nothing.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Scene.h"

namespace engine {

class AudioSystem {
 public:
  // Without a back-end the system makes a NullAudioBackend of its own.
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);

  static AudioSystem* Of(const Scene& scene) { return scene.GetService<AudioSystem>(); }

  AudioBackend& Backend() { return *backend_; }
  // The back-end as the null one, or null when another is in use.
  NullAudioBackend* Recorder() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

  // Clips live as long as the system; the pointers stay valid.
  const AudioClip& AddClip(AudioClip clip);
  // A clip whose samples are made from its recipe later, so a start-up need not wait for
  // them: by MakeWaitingClips, or at the latest when a source plays it (Ready). Until
  // then it has its name and rate and no samples.
  const AudioClip& AddClipLater(std::string name, const ClipRecipe& recipe);
  // Makes the samples of up to count waiting clips, oldest first; true when no clip is
  // left waiting.
  bool MakeWaitingClips(std::size_t count);
  std::size_t WaitingClips() const { return waiting_.size(); }
  // The clip with its samples: a clip of this system still waiting is made now.
  const AudioClip& Ready(const AudioClip& clip);
  const std::vector<std::unique_ptr<AudioClip>>& Clips() const { return clips_; }
  const AudioClip* FindClip(std::string_view name) const;

  int NewSourceId() { return nextSourceId_++; }

  // The listener's state (AudioListener writes it).
  void SetListenerEnabled(bool enabled);
  void SetVolume(float volume);
  bool ListenerEnabled() const { return listenerEnabled_; }
  float Volume() const { return volume_; }

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::unique_ptr<AudioClip>> clips_;
  struct Waiting {
    AudioClip* clip;
    ClipRecipe recipe;
  };
  std::vector<Waiting> waiting_;
  int nextSourceId_ = 0;
  bool listenerEnabled_ = true;
  float volume_ = 1.0f;
};

}  // namespace engine
