#pragma once
// The HUD's money labels: a prefix ("$", "+$"), the short money text, a suffix ("/sec"),
// written into a buffer the caller keeps, so a label rewritten every frame reuses it.
#include <string>
#include <string_view>

#include "services/VelkGameCore.h"

namespace ui_text {

inline const std::string& Money(std::string& out, std::string_view prefix, int amount, int decimals,
                                std::string_view suffix = {}) {
  const std::string number = VelkCore::VelkGameCore::ConvertLongNumToMoneyText(amount, decimals);
  // assign/append with explicit lengths: GCC 12 warns falsely about "$" + std::string.
  out.clear();
  out.append(prefix.data(), prefix.size());
  out.append(number.data(), number.size());
  out.append(suffix.data(), suffix.size());
  return out;
}

}  // namespace ui_text
