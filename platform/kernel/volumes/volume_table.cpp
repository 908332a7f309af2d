/*
 * Keeps the process's table of drive letters, each with a folder, label, serial and kind. The
 * table is read lazily from an INI file, which is volumes.ini beside the program unless a path is
 * given. When the file is missing or yields no drive, the table falls back to drive C on "/". All
 * access goes through one mutex-guarded VolumeTable: readers load it on first use, while
 * LoadVolumeTable reloads it and raises the generation. CD-ROM drives can change and lock their
 * medium, and each change posts its notices after the lock is released. NoticeVolumeTableEdits
 * polls the file at most every 500 ms and turns edited CD-ROM media into medium changes.
 */
#include "kernel/volumes/volume_table.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/lock_order.h"
#include "kernel/system/program_folder.h"
#include "kernel/volumes/volume_notices.h"
#include "win/dbt.h"

namespace platform::kernel {

namespace {

// What tells one version of the table's file from another.
struct FileStamp {
  // False in the default stamp, which StampOf returns when stat fails.
  bool exists = false;
  dev_t device = 0;
  // Compared with the other fields, so a file replaced by a new inode counts as edited even with
  // the same size and time.
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

struct VolumeTable {
  RankedMutex mutex{LockRank::kVolumeTable};
  // False until the first Load, which any reader triggers.
  bool loaded = false;
  std::string iniPath;  // "" for the file beside the program
  // The file the table comes from, found once: looked at often for edits.
  std::string filePath;
  // The live drives, including media changed at run time and lock counts.
  std::vector<Drive> drives;
  // Starts at 1, and only LoadVolumeTable raises it, so the lazy first load keeps 1.
  unsigned generation = 1;
  // The file as last read, and the drives it gave then.
  FileStamp stamp;
  std::vector<Drive> fileDrives;
};

// Read and written without the table's mutex. Two threads may both pass the interval check, in
// which case the second finds the stamp unchanged.
std::atomic<std::int64_t> gLastEditLookMs{0};
constexpr std::int64_t kEditLookIntervalMs = 500;

VolumeTable& Table() {
  static VolumeTable table;
  return table;
}

std::string Trim(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
  const auto end = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
  // For all-space text, begin is not before end and the result is empty.
  return begin < end ? std::string(begin, end) : std::string();
}

// A stable serial for a drive whose table gives none (0 would read as "no
// serial" to programs that compare them).
DWORD SerialFromFolder(const std::string& folder) {
  // FNV-1a over the folder's bytes; a hash of 0 becomes 1.
  DWORD hash = 2166136261u;
  for (const unsigned char c : folder) hash = (hash ^ c) * 16777619u;
  return hash == 0 ? 1 : hash;
}

std::optional<DriveKind> KindFromName(const std::string& name) {
  // Names compare without case; an unknown name gives nullopt.
  if (strcasecmp(name.c_str(), "fixed") == 0) return DriveKind::Fixed;
  if (strcasecmp(name.c_str(), "cdrom") == 0 || strcasecmp(name.c_str(), "cd-rom") == 0) return DriveKind::CdRom;
  if (strcasecmp(name.c_str(), "ramdisk") == 0 || strcasecmp(name.c_str(), "ram") == 0) return DriveKind::RamDisk;
  return std::nullopt;
}

DWORD ParseSerial(std::string text) {
  // Dashes are dropped, so "1234-ABCD" parses as 0x1234ABCD; text stoul cannot parse gives 0.
  text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
  try {
    return static_cast<DWORD>(std::stoul(text, nullptr, 16));
  } catch (...) {
    return 0;
  }
}

std::string ResolveFolder(const std::string& folder, const std::string& baseFolder) {
  if (folder.empty()) return {};
  // A relative folder is resolved against baseFolder; an empty one stays empty, meaning no medium.
  return CanonicalFolder(folder.front() == '/' ? folder : baseFolder + "/" + folder);
}

void FinishDrive(Drive& drive, bool serialGiven) {
  // A serial is derived only when the drive has a folder and none was given, so "Serial=0" stays
  // 0.
  if (!drive.medium.folder.empty() && !serialGiven) drive.medium.serial = SerialFromFolder(drive.medium.folder);
}

std::vector<Drive> DefaultTable() {
  Drive system;
  system.letter = 'C';
  system.medium.folder = "/";
  FinishDrive(system, false);
  return {system};
}

std::string TablePath(const std::string& iniPath) {
  return iniPath.empty() ? ProgramFolder() + "/volumes.ini" : iniPath;
}

FileStamp StampOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  // Modification time in nanoseconds, so edits within one second still differ.
  return FileStamp{true, info.st_dev, info.st_ino, info.st_size,
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::vector<Drive> ReadTable(const std::string& iniPath) {
  const std::string path = TablePath(iniPath);
  std::ifstream file(path);
  // An unreadable file gives the default table.
  if (!file) return DefaultTable();
  std::stringstream text;
  text << file.rdbuf();
  const std::size_t slash = path.rfind('/');
  std::vector<Drive> drives =
      ParseVolumeTable(text.str(), CanonicalFolder(slash == std::string::npos ? "." : path.substr(0, slash)));
  // The table therefore always holds at least one drive.
  return drives.empty() ? DefaultTable() : drives;
}

// Called with the table's mutex held.
void Load(VolumeTable& table) {
  table.filePath = TablePath(table.iniPath);
  // The stamp is taken before reading, so an edit during the read shows up as a new stamp on the
  // next look.
  table.stamp = StampOf(table.filePath);
  table.drives = ReadTable(table.iniPath);
  // Kept apart from drives so later file edits can be compared with what the file last gave.
  table.fileDrives = table.drives;
  table.loaded = true;
}

// Called with the table's mutex held.
std::vector<Drive>& LoadedDrives(VolumeTable& table) {
  if (!table.loaded) Load(table);
  return table.drives;
}

const Drive* DriveIn(const std::vector<Drive>& drives, char letter) {
  for (const Drive& drive : drives)
    if (drive.letter == letter) return &drive;
  return nullptr;
}

bool SameMedium(const Medium& a, const Medium& b) {
  return a.folder == b.folder && a.label == b.label && a.serial == b.serial;
}

Drive* FindLoaded(VolumeTable& table, char letter) {
  // Lowercase letters find their uppercase drive.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (Drive& drive : LoadedDrives(table)) {
    if (drive.letter == upper) return &drive;
  }
  return nullptr;
}

}  // namespace

std::vector<Drive> ParseVolumeTable(const std::string& text, const std::string& baseFolder) {
  std::vector<Drive> drives;
  bool serialGiven = false;
  Drive* current = nullptr;
  std::istringstream lines(text);
  std::string line;
  const auto finishCurrent = [&] {
    if (current != nullptr) FinishDrive(*current, serialGiven);
  };
  while (std::getline(lines, line)) {
    // Text from the first ';' or '#' on is dropped, even inside a value.
    line = Trim(line.substr(0, line.find_first_of(";#")));
    if (line.empty()) continue;
    if (line.front() == '[') {
      finishCurrent();
      current = nullptr;
      // Without a ']', find gives npos and the rest of the line is taken.
      const std::string name = Trim(line.substr(1, line.find(']') - 1));
      // Accepts "D" and "D:" in either case.
      const bool isLetter = (name.size() == 1 || (name.size() == 2 && name[1] == ':')) &&
                            std::isalpha(static_cast<unsigned char>(name[0]));
      if (!isLetter) continue;  // an unknown section is skipped with its keys
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      // A repeated section replaces the earlier drive, so the last one wins.
      drives.erase(std::remove_if(drives.begin(), drives.end(), [&](const Drive& d) { return d.letter == letter; }),
                   drives.end());
      // finishCurrent already ran, because erase and emplace_back may move the drives that current
      // points into.
      current = &drives.emplace_back();
      current->letter = letter;
      serialGiven = false;
      continue;
    }
    const std::size_t equals = line.find('=');
    // Keys outside a drive section and lines without '=' are ignored.
    if (current == nullptr || equals == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (strcasecmp(key.c_str(), "Folder") == 0) {
      current->medium.folder = ResolveFolder(value, baseFolder);
    } else if (strcasecmp(key.c_str(), "Label") == 0) {
      current->medium.label = value;
    } else if (strcasecmp(key.c_str(), "Serial") == 0) {
      current->medium.serial = ParseSerial(value);
      serialGiven = true;
    } else if (strcasecmp(key.c_str(), "Kind") == 0) {
      // An unknown kind falls back to Fixed.
      current->kind = KindFromName(value).value_or(DriveKind::Fixed);
    }
  }
  finishCurrent();
  // Sorted by letter whatever the section order.
  std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return drives;
}

void LoadVolumeTable(const std::string& iniPath) {
  VolumeTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.iniPath = iniPath;
  Load(table);
  // Lets callers tell that a reload happened.
  ++table.generation;
}

std::optional<Drive> FindDrive(char letter) {
  VolumeTable& table = Table();
  std::lock_guard lock(table.mutex);
  const Drive* drive = FindLoaded(table, letter);
  return drive != nullptr ? std::optional<Drive>(*drive) : std::nullopt;
}

std::vector<Drive> AllDrives() {
  VolumeTable& table = Table();
  std::lock_guard lock(table.mutex);
  return LoadedDrives(table);
}

DWORD DriveMask() {
  DWORD mask = 0;
  // Letters are uppercase A to Z after parsing, so each shift is 0 to 25.
  for (const Drive& drive : AllDrives()) mask |= DWORD{1} << (drive.letter - 'A');
  return mask;
}

unsigned VolumeTableGeneration() {
  VolumeTable& table = Table();
  std::lock_guard lock(table.mutex);
  LoadedDrives(table);
  return table.generation;
}

MediumChange ChangeMedium(char letter, const Medium& medium) {
  bool removed = false;
  bool arrived = false;
  {
    VolumeTable& table = Table();
    std::lock_guard lock(table.mutex);
    Drive* drive = FindLoaded(table, letter);
    // The checks run in this order, so a missing drive reports NoSuchDrive before any other
    // reason.
    if (drive == nullptr) return MediumChange::NoSuchDrive;
    if (drive->kind != DriveKind::CdRom) return MediumChange::NotRemovable;
    if (drive->lockCount > 0) return MediumChange::Locked;
    // Swapping one medium for another posts both notices, removal first.
    removed = !drive->medium.folder.empty();
    drive->medium = medium;
    drive->medium.folder = medium.folder.empty() ? std::string() : CanonicalFolder(medium.folder);
    arrived = !drive->medium.folder.empty();
    // Passes on the uppercase letter even when the caller gave lowercase.
    letter = drive->letter;
  }
  // Outside the lock: the notices reach window procedures that may well ask
  // about the drive again.
  if (removed) PostVolumeNotice(letter, DBT_DEVICEREMOVECOMPLETE);
  if (arrived) PostVolumeNotice(letter, DBT_DEVICEARRIVAL);
  return MediumChange::Done;
}

MediumChange LockMedium(char letter, bool lock, int& count) {
  VolumeTable& table = Table();
  std::lock_guard guard(table.mutex);
  Drive* drive = FindLoaded(table, letter);
  if (drive == nullptr) return MediumChange::NoSuchDrive;
  if (drive->kind != DriveKind::CdRom) return MediumChange::NotRemovable;
  if (drive->medium.folder.empty()) return MediumChange::Empty;
  // Unlocking a drive that is not locked leaves the count at 0 and reports NotLocked.
  if (!lock && drive->lockCount == 0) {
    count = 0;
    return MediumChange::NotLocked;
  }
  drive->lockCount += lock ? 1 : -1;
  count = drive->lockCount;
  return MediumChange::Done;
}

void NoticeVolumeTableEdits(bool now) {
  const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
  // Unless now is set, looks at the file at most once per 500 ms.
  if (!now && nowMs - gLastEditLookMs.load(std::memory_order_relaxed) < kEditLookIntervalMs) return;
  gLastEditLookMs.store(nowMs, std::memory_order_relaxed);
  std::vector<std::pair<char, Medium>> changes;
  {
    VolumeTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Nothing is compared until the table has been loaded.
    if (!table.loaded) return;
    const FileStamp stamp = StampOf(table.filePath);
    // A missing file keeps the table as it is.
    if (!stamp.exists || stamp == table.stamp) return;
    table.stamp = stamp;
    std::vector<Drive> edited = ReadTable(table.iniPath);
    for (const Drive& drive : edited) {
      const Drive* before = DriveIn(table.fileDrives, drive.letter);
      const Drive* current = DriveIn(table.drives, drive.letter);
      // Only drives that are CD-ROMs both in the edited file and in the live table can change
      // medium.
      if (drive.kind != DriveKind::CdRom || current == nullptr || current->kind != DriveKind::CdRom) continue;
      // Compared with the file's previous version, not the live drive, so a medium changed at run
      // time stays until the file edits that drive.
      if (before == nullptr || !SameMedium(before->medium, drive.medium)) changes.emplace_back(drive.letter, drive.medium);
    }
    table.fileDrives = std::move(edited);
  }
  // Outside the lock, as every change of medium is.
  for (const auto& [letter, medium] : changes) ChangeMedium(letter, medium);
}

}  // namespace platform::kernel
