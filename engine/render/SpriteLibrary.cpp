/*
 * Maps sprite names to looks and Animator states to sprite names. The constructor fills in the
 * built-in names, Define and DefineState add or replace entries, and Find falls back from an exact
 * name to a ball coloured by its level and then to a plain panel, so a lookup by name never fails.
 */
#include "engine/render/SpriteLibrary.h"

#include <charconv>

namespace engine {
namespace {

SpriteLook Icon(SpriteIcon icon, glm::vec4 tint = glm::vec4(1.0f)) {
  SpriteLook look;
  look.kind = SpriteKind::Icon;
  look.icon = icon;
  look.tint = tint;
  return look;
}

SpriteLook Face(glm::vec4 colour) {
  SpriteLook look;
  look.kind = SpriteKind::Button;
  look.tint = colour;
  look.corner = 0.22f;
  return look;
}

SpriteLook Panel(float corner) {
  SpriteLook look;
  look.corner = corner;
  return look;
}

// One colour per ball level, light to rich, for ball sprites whose look was never given.
constexpr glm::vec4 kLevelPalette[] = {
    {0.95f, 0.95f, 0.95f, 1.0f}, {0.23f, 0.63f, 1.0f, 1.0f}, {0.24f, 0.81f, 0.31f, 1.0f},
    {1.0f, 0.8f, 0.15f, 1.0f},   {1.0f, 0.45f, 0.2f, 1.0f},  {0.92f, 0.25f, 0.35f, 1.0f},
    {0.7f, 0.35f, 0.95f, 1.0f},  {0.2f, 0.2f, 0.25f, 1.0f},
};

}  // namespace

SpriteLibrary::SpriteLibrary() {
  // The look for unknown names, kept apart from the entry "panel", so redefining that one does not
  // change it.
  panel_ = Panel(0.18f);
  Define("panel", Panel(0.22f));
  Define("cell", Panel(0.16f));
  Define("coin", Icon(SpriteIcon::Coin));
  Define("lock", Icon(SpriteIcon::Lock));
  Define("hand", Icon(SpriteIcon::Hand));
  Define("ball", Icon(SpriteIcon::Ball));
  Define("dot_on", Icon(SpriteIcon::DotOn));
  Define("dot_off", Icon(SpriteIcon::DotOff));
  Define("special_0", Icon(SpriteIcon::Special0));
  Define("special_1", Icon(SpriteIcon::Special1));
  Define("special_2", Icon(SpriteIcon::Special2));
  Define("button_blue", Face({0.22f, 0.55f, 0.95f, 1.0f}));
  Define("button_gold", Face({1.0f, 0.72f, 0.12f, 1.0f}));
  Define("button_green", Face({0.3f, 0.78f, 0.38f, 1.0f}));
  Define("button_red", Face({0.92f, 0.3f, 0.3f, 1.0f}));
  Define("button_orange", Face({1.0f, 0.55f, 0.15f, 1.0f}));
  Define("button_purple", Face({0.62f, 0.38f, 0.92f, 1.0f}));
  Define("button_grey", Face({0.55f, 0.57f, 0.62f, 1.0f}));
  // Find changes only the tint of this look, so its kind and icon must be set here.
  ballFallback_ = Icon(SpriteIcon::Ball);
}

// An existing entry is overwritten in place, so a reference from an earlier Find shows the new
// look.
void SpriteLibrary::Define(std::string name, const SpriteLook& look) { looks_[std::move(name)] = look; }

void SpriteLibrary::DefineState(std::string state, std::string sprite) { states_[std::move(state)] = std::move(sprite); }

const SpriteLook& SpriteLibrary::Find(std::string_view name) const {
  if (const auto found = looks_.find(name); found != looks_.end()) return found->second;
  // "ball_M_L": level L (1..8) of map M.
  if (name.size() > 5 && name.substr(0, 5) == "ball_") {
    // Only the part after the last underscore counts: "ball_1_3" gives level 3. If it is empty or
    // not wholly a number, the panel is used.
    const std::size_t split = name.rfind('_');
    int level = 0;
    const char* first = name.data() + split + 1;
    const char* last = name.data() + name.size();
    if (const auto [end, ec] = std::from_chars(first, last, level); ec == std::errc() && end == last) {
      // Level 3 takes entry 2, level 9 wraps round to entry 0, and level 0 also takes entry 0.
      const int index = (level - 1) >= 0 ? (level - 1) % 8 : 0;
      ballFallback_.tint = kLevelPalette[index];
      // Shared by all undefined balls: the next such Find recolours it, so use or copy the look
      // before then.
      return ballFallback_;
    }
  }
  return panel_;
}

const std::string* SpriteLibrary::SpriteForState(std::string_view state) const {
  const auto found = states_.find(state);
  // Points into the map, so a later DefineState for the same state changes the string it shows.
  return found != states_.end() ? &found->second : nullptr;
}

}  // namespace engine
