/*
 * Packs the save file and the preferences file of a folder into one JSON text, and unpacks such a
 * text into the two files again. Both directions pass through the same check: an export before it
 * is handed out, an import before a file is touched. The folder is the only state, so a running
 * game must have flushed its files before an export, and must not write to them after an import.
 */
#include "app/SaveTransfer.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/PlayerData.h"
#include "engine/store/JsonSerializer.h"
#include "engine/store/PrefStore.h"
#include "engine/store/SafeFileReader.h"
#include "engine/store/SafeFileWriter.h"

namespace {

constexpr const char* kMarker = "pinspiral_export";
constexpr int kVersion = 1;

// The main copy, else its backup, as the loader would take them.
bool ReadCopy(const std::string& dataDir, const std::string& name, std::string& text, std::string* error) {
  // Only the main copy's reason is kept: the backup is tried quietly, and `error` is set only when
  // both fail.
  std::string why;
  if (engine::ReadWholeFile(dataDir + "/" + name, text, &why)) return true;
  if (engine::ReadWholeFile(dataDir + "/" + name + ".bak", text, nullptr)) return true;
  if (error != nullptr) *error = name + ": " + why;
  return false;
}

struct Parts {
  nlohmann::json save;
  nlohmann::json prefs;
};

// Goes from the outer shape inwards and stops at the first fault, so the later steps can rely on
// the earlier ones.
std::optional<Parts> Check(std::string_view text, std::string* error) {
  const auto fail = [error](const std::string& why) -> std::optional<Parts> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  nlohmann::json parsed;
  std::string why;
  if (!engine::json_detail::ParseJsonText(text, parsed, &why)) return fail("this is not an exported save (" + why + ")");
  if (!parsed.is_object() || !parsed.contains(kMarker)) return fail("this is not an exported save of Pin Spiral");
  // The type is tested first, because get() throws on a string. The integer 1 passes; "1" and 1.0
  // are refused.
  if (!parsed[kMarker].is_number_integer() || parsed[kMarker].get<std::int64_t>() != kVersion)
    return fail("this export comes from another version of the game");
  // contains() comes before operator[], which would add a missing key as null.
  if (!parsed.contains("save") || !parsed["save"].is_object()) return fail("the export holds no save");
  if (!parsed.contains("prefs") || !parsed["prefs"].is_object()) return fail("the export holds no preferences");
  // The save is read as the game reads its file.
  PlayerData data;
  // `data` only proves that the save reads and is then dropped. The JSON itself is carried on, so
  // keys PlayerData does not know survive the trip.
  if (!engine::FromJsonText(parsed["save"].dump(), data, &why)) return fail("the save in it is broken: " + why);
  // One value that ReadInt32 refuses rejects the whole text; an empty object passes.
  for (const auto& [key, value] : parsed["prefs"].items()) {
    std::int32_t number = 0;
    if (!engine::json_detail::ReadInt32(value, number, &why, key))
      return fail("the preferences in it are broken: " + why);
  }
  return Parts{std::move(parsed["save"]), std::move(parsed["prefs"])};
}

}  // namespace

std::optional<std::string> ExportSave(const std::string& dataDir, const std::string& saveName, std::string* error) {
  std::string saveText;
  std::string prefsText;
  if (!ReadCopy(dataDir, saveName, saveText, error)) return std::nullopt;
  if (!ReadCopy(dataDir, engine::PrefStore::kFileName, prefsText, error)) return std::nullopt;
  nlohmann::json out = nlohmann::json::object();
  out[kMarker] = kVersion;
  std::string why;
  // operator[] creates the entry and the parser fills it in place. A file holding a valid [] is
  // turned down too, as Check takes only objects.
  if (!engine::json_detail::ParseJsonText(saveText, out["save"], &why) || !out["save"].is_object()) {
    if (error != nullptr) *error = saveName + " does not read: " + why;
    return std::nullopt;
  }
  if (!engine::json_detail::ParseJsonText(prefsText, out["prefs"], &why) || !out["prefs"].is_object()) {
    if (error != nullptr) *error = std::string(engine::PrefStore::kFileName) + " does not read: " + why;
    return std::nullopt;
  }
  const std::string text = out.dump();
  // What goes out must come back in.
  if (!Check(text, error)) return std::nullopt;
  return text;
}

bool CheckImport(std::string_view text, std::string* error) { return Check(text, error).has_value(); }

bool ImportSave(const std::string& dataDir, const std::string& saveName, std::string_view text, std::string* error) {
  std::optional<Parts> parts = Check(text, error);
  if (!parts) return false;
  std::string why;
  // The save is written first, so it is the one file that may have to be put back; its old text is
  // held here until the preferences are written.
  std::string oldSave;
  const bool hadSave = engine::ReadWholeFile(dataDir + "/" + saveName, oldSave, nullptr);
  if (!engine::SafeFileWriter::WriteFileNow(dataDir, saveName, parts->save.dump(), &why)) {
    if (error != nullptr) *error = "could not write the imported save: " + why;
    return false;
  }
  if (!engine::SafeFileWriter::WriteFileNow(dataDir, engine::PrefStore::kFileName, parts->prefs.dump(), &why)) {
    // Half an import would pair the new roads with the old money: the old save goes back.
    std::string undo;
    if (hadSave)
      engine::SafeFileWriter::WriteFileNow(dataDir, saveName, oldSave, &undo);
    else
      engine::SafeFileWriter::RemoveFileNow(dataDir, saveName, &undo);
    if (error != nullptr) *error = "could not write the imported preferences: " + why;
    return false;
  }
  return true;
}
