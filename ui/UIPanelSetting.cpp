#include "ui/UIPanelSetting.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"
#include "services/AudioManager.h"
#include "ui/UIModuleToggleSwitch.h"

void UIPanelSetting::Awake() {
  // The change events carry no value here: each callback reads its control.
  if (soundSwitch != nullptr && soundSwitch->toggleSwich != nullptr)
    soundSwitch->toggleSwich->onValueChanged.Add(this, [this] { SoundSetting(); });
  if (vibrateSwitch != nullptr && vibrateSwitch->toggleSwich != nullptr)
    vibrateSwitch->toggleSwich->onValueChanged.Add(this, [this] { VibrateSetting(); });
  if (soundVol != nullptr) {
    soundVol->onValueChanged.Add(this, [this] { AdjustSoundVoloume(); });
    soundVol->onRelease.Add(this, [this] { SaveVolume(); });
  }
}

void UIPanelSetting::OnDestroy() {
  if (soundSwitch != nullptr && soundSwitch->toggleSwich != nullptr)
    soundSwitch->toggleSwich->onValueChanged.RemoveAll(this);
  if (vibrateSwitch != nullptr && vibrateSwitch->toggleSwich != nullptr)
    vibrateSwitch->toggleSwich->onValueChanged.RemoveAll(this);
  if (soundVol != nullptr) {
    soundVol->onValueChanged.RemoveAll(this);
    soundVol->onRelease.RemoveAll(this);
  }
}

void UIPanelSetting::LoadSetting() {
  const GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  const PlayerData& data = game->PlayerSaveData;
  // Saves from before the panel kept the sound hold soundOn false and soundVol 0, which
  // nobody chose: such a save keeps the start values, unless the panel saved them itself.
  const bool chosen =
      data.soundOn || data.soundVol != 0.0f || engine::PlayerPrefs::GetInt(kSoundSavedKey, 0) != 0;
  if (!chosen) return;
  loading_ = true;
  if (soundSwitch != nullptr && soundSwitch->toggleSwich != nullptr) soundSwitch->toggleSwich->SetIsOn(data.soundOn);
  if (soundVol != nullptr) soundVol->SetValue(data.soundVol);
  loading_ = false;
  // The controls call back only when they change, so the sound is applied here as well;
  // the slider's range tames a volume from an edited save.
  AudioManager* audio = AudioManager::ADInstance();
  if (audio != nullptr && audio->listener != nullptr) audio->listener->SetEnabled(data.soundOn);
  engine::AudioListener::SetVolume(soundVol != nullptr ? soundVol->GetValue() : std::clamp(data.soundVol, 0.0f, 1.0f));
}

void UIPanelSetting::SoundSetting() {
  AudioManager* audio = AudioManager::ADInstance();
  if (audio != nullptr && audio->listener != nullptr && soundSwitch != nullptr)
    audio->listener->SetEnabled(soundSwitch->IsOn());
  if (!loading_) SaveSetting();
}

void UIPanelSetting::VibrateSetting() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr || vibrateSwitch == nullptr) return;
  game->PlayerSaveData.vibrateOn = vibrateSwitch->IsOn();
  if (!loading_) SaveSetting();
}

void UIPanelSetting::AdjustSoundVoloume() {
  if (soundVol == nullptr) return;
  engine::AudioListener::SetVolume(soundVol->GetValue());
  if (loading_) return;
  // The record follows the drag, so any save the game writes meanwhile holds the sound
  // as the panel shows it; the panel's own save waits for the finger to lift.
  RecordSetting();
  volumeUnsaved_ = true;
}

void UIPanelSetting::SaveVolume() {
  if (volumeUnsaved_) SaveSetting();
}

void UIPanelSetting::RecordSetting() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  PlayerData& data = game->PlayerSaveData;
  if (soundSwitch != nullptr) data.soundOn = soundSwitch->IsOn();
  if (soundVol != nullptr) data.soundVol = soundVol->GetValue();
  // Whatever save holds these next, they are a choice (silence included).
  if (engine::PlayerPrefs::GetInt(kSoundSavedKey, 0) == 0) engine::PlayerPrefs::SetInt(kSoundSavedKey, 1);
}

void UIPanelSetting::SaveSetting() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  RecordSetting();
  volumeUnsaved_ = false;
  // The game's own save: the text is made here, the writer thread puts it on disk.
  game->SavePlayerData();
}
