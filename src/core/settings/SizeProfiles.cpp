/*
 * Keeps size profiles in the settings file, each as a section other than "Settings". IsProfileName
 * guards every store and erase against touching that section. ReadProfile takes one snapshot and
 * reads the four keys with TSizeProfile's defaults. StoreProfile collects the four writes and puts
 * them in with one Apply.
 */
#include "core/settings/SizeProfiles.h"

#include <algorithm>

#include "core/base/Error.h"
#include "core/settings/Settings.h"

namespace fotoloom {

bool IsProfileName(const std::string& name) {
  // The blank and "Settings" tests use the trimmed name, while the line-break test uses the name
  // as given. For example, "  settings " fails.
  return !TrimBlanks(name).empty() && name.find_first_of("\r\n") == std::string::npos &&
         !SameName(TrimBlanks(name), kSettingsSection);
}

std::vector<std::string> LoadProfileNames(const TIniFile& file) {
  std::vector<std::string> names = file.ReadSections();
  // Dropped in any letter case. The default name added next exists only in the result; the file is
  // not changed.
  std::erase_if(names, [](const std::string& name) { return SameName(name, kSettingsSection); });
  if (names.empty()) names.emplace_back(kDefaultProfileName);
  return names;
}

TSizeProfile ReadProfile(const TIniFile& settings_file, const std::string& name) {
  const TIniReader file = settings_file.Snapshot();
  TSizeProfile profile;
  profile.Width = file.ReadString(name, "Foto_breedte", profile.Width);
  profile.Height = file.ReadString(name, "Foto_hoogte", profile.Height);
  profile.Quality = file.ReadInteger(name, "Foto_kwaliteit", profile.Quality);
  profile.BackgroundColor = file.ReadString(name, "Foto_achtergrondkleur", profile.BackgroundColor);
  return profile;
}

void StoreProfile(TIniFile& file, const std::string& name, const TSizeProfile& profile) {
  // Checked before any change is collected, so a refused name leaves the file untouched.
  if (!IsProfileName(name)) {
    throw Error("\"" + name + "\" kan niet als naam van een afmeting worden gebruikt.");
  }
  TIniChanges changes;
  changes.WriteString(name, "Foto_breedte", profile.Width);
  changes.WriteString(name, "Foto_hoogte", profile.Height);
  changes.WriteInteger(name, "Foto_kwaliteit", profile.Quality);
  changes.WriteString(name, "Foto_achtergrondkleur", profile.BackgroundColor);
  file.Apply(changes);
}

void DeleteProfile(TIniFile& file, const std::string& name) {
  if (IsProfileName(name)) file.EraseSection(name);
}

}  // namespace fotoloom
