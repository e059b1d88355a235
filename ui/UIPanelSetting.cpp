#include "ui/UIPanelSetting.h"

#include "core/GameManager.h"
#include "engine/audio/AudioListener.h"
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
  if (soundVol != nullptr) soundVol->onValueChanged.Add(this, [this] { AdjustSoundVoloume(); });
}

void UIPanelSetting::OnDestroy() {
  if (soundSwitch != nullptr && soundSwitch->toggleSwich != nullptr)
    soundSwitch->toggleSwich->onValueChanged.RemoveAll(this);
  if (vibrateSwitch != nullptr && vibrateSwitch->toggleSwich != nullptr)
    vibrateSwitch->toggleSwich->onValueChanged.RemoveAll(this);
  if (soundVol != nullptr) soundVol->onValueChanged.RemoveAll(this);
}

void UIPanelSetting::SoundSetting() {
  AudioManager* audio = AudioManager::ADInstance();
  if (audio == nullptr || audio->listener == nullptr || soundSwitch == nullptr) return;
  audio->listener->SetEnabled(soundSwitch->IsOn());
}

void UIPanelSetting::VibrateSetting() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr || vibrateSwitch == nullptr) return;
  game->PlayerSaveData.vibrateOn = vibrateSwitch->IsOn();
}

void UIPanelSetting::AdjustSoundVoloume() {
  if (soundVol != nullptr) engine::AudioListener::SetVolume(soundVol->GetValue());
}
