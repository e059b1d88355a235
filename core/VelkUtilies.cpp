/*
 * Each public call here first goes through StorageFor, which vets the name and finds the bound
 * storage, and only then reaches the directory, the writer or the storage itself. A null from it
 * becomes an empty path, false or no action.
 */
#include "core/VelkUtilies.h"

#include <cstdio>

#include "engine/store/DataDirectory.h"

// The name is checked before the storage, so a bad name is reported as such even with none bound.
// `action` is the verb in either message.
engine::Storage* VelkUtilies::StorageFor(const std::string& filename, const char* action) {
  if (!engine::DataDirectory::IsPlainFileName(filename)) {
    std::fprintf(stderr, "pinspiral: refusing to %s '%s': not a plain file name\n", action,
                 filename.c_str());
    return nullptr;
  }
  engine::Storage* storage = engine::Storage::Current();
  if (!storage)
    std::fprintf(stderr, "pinspiral: cannot %s '%s': no storage bound\n", action, filename.c_str());
  return storage;
}

std::string VelkUtilies::GetDataPath(const std::string& filePath) {
  const engine::Storage* storage = StorageFor(filePath, "locate");
  return storage ? storage->Directory().PathOf(filePath) : std::string();
}

bool VelkUtilies::CheckExitsData(const std::string& filename) {
  engine::Storage* storage = StorageFor(filename, "look for");
  if (!storage) return false;
  // The queue is asked before the disk, which may lag behind it. A pending value of false is still
  // an answer: with a delete queued this returns false although the file may still be there.
  if (const auto pending = storage->Writer().PendingWrite(filename)) return *pending;
  // Anything by that name counts: LoadData then moves an unreadable one aside.
  return storage->Directory().Holds(filename);
}

void VelkUtilies::DeleteExitsSaveData(const std::string& fileName) {
  engine::Storage* storage = StorageFor(fileName, "delete");
  // Goes through the writer, not the directory, so CheckExitsData can see the delete while it is
  // queued.
  if (storage) storage->Writer().Remove(fileName);
}

void VelkUtilies::RequestStartOver(const std::string& fileName) {
  engine::Storage* storage = StorageFor(fileName, "start over with");
  if (storage) storage->RequestStartOver({fileName});
}
