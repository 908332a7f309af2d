#include "cluster/auto_save.h"

#include "cluster/save_load.h"
#include "file/file.h"

namespace game {

int SaveAutomatically() {
  const FileSpec file(kAutoSaveName);
  if (file.IsEmpty()) return 1;
  return SaveLoad().Save(file, 0) == SaveLoad::kSaved ? 0 : 1;
}

int LoadAutomaticSave() {
  const FileSpec file(kAutoSaveName);
  if (file.IsEmpty()) return 1;
  return SaveLoad().Load(file);
}

}  // namespace game
