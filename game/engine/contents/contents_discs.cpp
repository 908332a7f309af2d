// The disc volumes the contents object knows: looking at the drives,
// tracking what is in them, asking for a disc and ejecting others to make
// room for it.
#include <strings.h>

#include <cstdio>
#include <string>

#include "contents/contents.h"
#include "contents/contents_scopes.h"

namespace game {
namespace {

// Whether the drives of this kind are looked at for discs.
bool LooksAtDrive(std::uint16_t flags, bool debug) {
  switch (flags & kDriveKindMask) {
    case kDriveKindCdRom:
      return true;
    case kDriveKindFloppy:
    case kDriveKindNetwork:
      return false;
    default:
      return debug;
  }
}

// The volume in a drive now that carries the label, or null. A volume the
// file manager still knows but whose medium left its drive is not in one.
FileVolume* VolumeInADrive(const std::string& label) {
  struct Search {
    const std::string& label;
    FileVolume* found = nullptr;
  } search{label};
  fileEnumDrives(
      [](const std::int32_t* number, void* data) {
        auto& wanted = *static_cast<Search*>(data);
        DriveInfo drive{};
        VolumeInfo volume{};
        if (fileGetDriveInfo(*number, &drive) != 0 || drive.volume == nullptr) return 0;
        if (fileGetVolumeInfo(drive.volume, &volume) != 0) return 0;
        if (strcasecmp(volume.label, wanted.label.c_str()) != 0) return 0;
        wanted.found = drive.volume;
        return 1;
      },
      &search);
  return search.found;
}

// Milliseconds since the time, whatever the clock's wrap.
std::uint32_t Age(std::uint32_t since, std::uint32_t now) { return now - since; }

}  // namespace

std::string AContents::DiscLabel(std::int16_t disc) const {
  char section[16];
  std::snprintf(section, sizeof section, "Disc%d", disc);
  return contents_.GetString(section, "Name").GetText();
}

ContentsDisc* AContents::TrackedDisc(std::int16_t discNumber) const {
  for (const auto& disc : discs_)
    if (disc->discNumber == discNumber) return disc.get();
  return nullptr;
}

ContentsDisc* AContents::TrackedVolume(const FileVolume* volume) const {
  if (volume == nullptr) return nullptr;
  for (const auto& disc : discs_)
    if (disc->volume == volume) return disc.get();
  return nullptr;
}

void AContents::ScanDrives() {
  const VolumeHookRemoved quiet;
  const ThreadSwitchingOff alone;
  struct Scan {
    AContents& contents;
    std::vector<std::int32_t> drives;
  } scan{*this, {}};
  fileEnumDrives(
      [](const std::int32_t* number, void* data) {
        static_cast<Scan*>(data)->drives.push_back(*number);
        return 0;
      },
      &scan);
  for (const std::int32_t number : scan.drives) {
    DriveInfo drive{};
    if (fileGetDriveInfo(number, &drive) != 0 || !LooksAtDrive(drive.flags, debug_)) continue;
    // A removable medium is read afresh: the one the drive last held may
    // have been taken out or changed since.
    if (drive.volume == nullptr || (drive.flags & kDriveRemovableMedium) != 0) {
      FileVolume* mounted = fileMountVolume(number);
      if (mounted == nullptr && fileGetDriveInfo(number, &drive) == 0) mounted = drive.volume;
      drive.volume = mounted;
    }
    if (drive.volume != nullptr) TrackVolume(drive.volume);
  }
}

void AContents::TrackVolume(FileVolume* volume) {
  if (volume == nullptr || volume == programVolume_ || TrackedVolume(volume) != nullptr) return;
  VolumeInfo info{};
  if (fileGetVolumeInfo(volume, &info) != 0) return;
  const auto drive = static_cast<std::int32_t>(info.driveNumber);
  ContentsDisc* record = nullptr;
  for (const auto& disc : discs_) {
    if (disc->drive != drive) continue;
    if (disc->useCount > 0) return;
    // Another medium was in that drive: its volume is forgotten, unless
    // files on it are still open.
    if (disc->volume != nullptr && fileUnmountVolume(disc->volume) != 0 && fileGetError() != kFileErrBadDrive) return;
    record = disc.get();
    break;
  }
  if (record == nullptr) record = discs_.emplace_back(std::make_unique<ContentsDisc>()).get();
  record->volume = volume;
  record->drive = drive;
  record->label = info.label;
  std::int32_t number = 0;
  record->discNumber = contents_.ReadInt(info.label, "Disc", &number) == 0 && number > 0 && number <= 0x7FFF
                           ? static_cast<std::int16_t>(number)
                           : 0;
  record->lastUse = osGetTime();
  record->useCount = 0;
}

std::int16_t AContents::IsDiscMounted(std::int16_t disc) {
  const std::string label = DiscLabel(disc);
  if (label.empty()) return 0;
  FileVolume* volume = VolumeInADrive(label);
  if (volume == nullptr) return 0;
  TrackVolume(volume);
  return 1;
}

void AContents::AskForDisc(std::int16_t disc) {
  while (IsDiscMounted(disc) == 0) {
    bool ejected = false;
    std::size_t otherVolumes = 0;
    for (const auto& record : discs_)
      if (record->discNumber == 0) ++otherVolumes;
    if (otherVolumes != 0 && ReportError(kEjectOtherDiscs) == 1) {
      for (std::size_t i = 0; i < discs_.size();) {
        if (discs_[i]->discNumber == 0 && EjectDisc(discs_[i].get())) {
          ejected = true;
          continue;  // the record went: the next one took its place
        }
        ++i;
      }
    }
    if (!ejected) EjectLeastRecentlyUsed();
    if (NeedDisc(disc) == 0) throw kDiscRefused;
  }
}

void AContents::EjectLeastRecentlyUsed() {
  const std::uint32_t now = osGetTime();
  ContentsDisc* oldest = nullptr;
  for (const auto& disc : discs_) {
    if (disc->discNumber == 0) continue;
    if (disc->useCount > 0) {
      disc->lastUse = now;
      continue;
    }
    if (oldest == nullptr || Age(disc->lastUse, now) > Age(oldest->lastUse, now)) oldest = disc.get();
  }
  if (oldest != nullptr) EjectDisc(oldest);
}

bool AContents::EjectDisc(ContentsDisc* disc) {
  if (disc->useCount > 0) return false;
  DriveInfo drive{};
  if (fileGetDriveInfo(disc->drive, &drive) != 0 || (drive.flags & kDriveRemovableMedium) == 0) return false;
  // A volume whose files are open stays: the sets on it would lose them.
  if (fileUnmountVolume(disc->volume) != 0 && fileGetError() != kFileErrBadDrive) return false;
  fileEjectMedia(disc->drive);
  for (auto record = discs_.begin(); record != discs_.end(); ++record) {
    if (record->get() != disc) continue;
    discs_.erase(record);
    break;
  }
  return true;
}

}  // namespace game
