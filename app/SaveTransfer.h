#pragma once
// A player's progress as one text to carry to another device or browser: the save file
// and the preferences (the money lives there) in one JSON object,
//   {"pinspiral_export":1,"save":{...},"prefs":{...}}
// Importing checks both parts as loading checks them and refuses the whole text on any
// fault, with a sentence that says why; nothing is written then. A good import replaces
// both files by safe writes, so the old ones stay as their backups.
#include <optional>
#include <string>
#include <string_view>

// The text of the progress in `dataDir` (save file `saveName`); nothing, with the reason,
// when there is no progress there or it does not read.
std::optional<std::string> ExportSave(const std::string& dataDir, const std::string& saveName, std::string* error);

// Checks `text`; on success writes the save and the preferences into `dataDir`.
bool ImportSave(const std::string& dataDir, const std::string& saveName, std::string_view text, std::string* error);
// Only the checks of ImportSave: true when `text` would be imported.
bool CheckImport(std::string_view text, std::string* error);
