/*
 * Keeps the single contents object in a global pointer, set by construction and cleared by the
 * destructor, which also install and restore the file manager's volume request hook. Each open set
 * owns its archives and counts one use of its disc, and EjectDisc skips a disc with uses, so a
 * disc stays in place while a set on it is open. The file manager's requests reach
 * HandleMediaChange through the static hook. OpenSet tries again for as long as ReportError
 * answers 1.
 */
#include "contents/contents.h"

#include <cstdlib>

#include "contents/contents_scopes.h"
#include "os/threads/os_threads.h"
#include "report/game_report.h"
#include "win/kernel.h"
#include "win/vwin32.h"

namespace game {
namespace {

AContents* gContents = nullptr;
// The request hook does not run inside itself, nor after the program was
// told to end.
bool gHookRunning = false;
// Set once the hook decided the program ends; from then on every request is refused.
bool gQuitRequested = false;

FileSpec ProgramFolder() {
  FileSpec folder;
  fileGetAppDirectory(&folder);
  return folder;
}

bool Exists(const FileSpec& file) { return !file.IsEmpty() && fileCheckPath(file) == 0; }

}  // namespace

// ---- ContentsSet -----------------------------------------------------------

ContentsSet::ContentsSet(const char* name, ContentsDisc* disc)
    : nameKey_(name), nameText_(name != nullptr ? name : ""), disc_(disc) {
  // The use count stops EjectDisc from ejecting this disc while the set is open.
  if (disc_ != nullptr) ++disc_->useCount;
}

ContentsSet::~ContentsSet() {
  for (ResArchive archive : archives_) resCloseArchive(archive, 0, 1);
  if (disc_ != nullptr) --disc_->useCount;
}

bool ContentsSet::AddArchive(const FileSpec& file) {
  const ResArchive archive = resOpenArchive(file, 1);
  if (archive == 0) return false;
  // Each archive keeps its volume and directory in folders_; FindFile looks in them.
  char folder[kFilePathBufferSize] = "";
  file.GetDirectory(folder);
  archives_.push_back(archive);
  folders_.emplace_back(file.Volume(), folder);
  return true;
}

// A null name matches no set; otherwise both nameKey_ and nameText_ must equal it.
bool ContentsSet::IsNamed(const char* name) const { return name != nullptr && name == nameKey_ && nameText_ == name; }

// ---- AContents -------------------------------------------------------------

AContents::AContents(const char* contentsName, const char* stringsName) {
  Construct(ProgramFolder(), contentsName, stringsName);
}

AContents::AContents(const FileSpec& folder, const char* contentsName, const char* stringsName) {
  Construct(folder, contentsName, stringsName);
}

void AContents::Construct(const FileSpec& folder, const char* contentsName, const char* stringsName) {
  // A second object is refused before it changes anything: the error goes through the existing
  // object, which keeps its hook and global pointer.
  if (gContents != nullptr) {
    gContents->ReportError(kSecondContents);
    throw kSecondContents;
  }
  const FileSpec contentsFile(folder, contentsName != nullptr ? contentsName : "");
  if (!Exists(contentsFile)) throw kNoContentsFile;
  if (contents_.SetPath(contentsFile) != 0) throw kNoContentsFile;
  // gContents is set only after the contents file was found and read, so a constructor that throws
  // leaves the global pointer unchanged.
  gContents = this;
  installed_ = true;
  const FileSpec stringsFile(folder, stringsName != nullptr ? stringsName : "");
  // Read only when it is there: reading must not make the file.
  if (Exists(stringsFile)) debug_ = AIniFile(stringsFile).GetBool("TOC", "Debug");
  programFolder_ = folder;
  programVolume_ = folder.Volume();
  // The previous hook is kept so that the destructor can put it back.
  previousHook_ = fileSetVolumeRequestHook(&AContents::VolumeRequestHook);
}

AContents::~AContents() {
  if (!installed_) return;
  // The hook goes back first, and the sets are cleared inside a VolumeHookRemoved scope, as in
  // CloseSet and CheckDiscs.
  fileSetVolumeRequestHook(previousHook_);
  {
    const VolumeHookRemoved quiet;
    sets_.clear();
  }
  // The discs are cleared after the sets, because each set's destructor decrements its disc's use
  // count through a raw pointer into discs_.
  discs_.clear();
  gContents = nullptr;
}

AContents* AContents::Get() { return gContents; }

int AContents::VolumeRequestHook(const VolumeRequest* request) {
  // Returning 0 fails the file operation: this is the answer to a request made while the hook is
  // already running, made after quit, or made with no contents object.
  if (gQuitRequested || gHookRunning || gContents == nullptr || request == nullptr) return 0;
  gHookRunning = true;
  std::int16_t quit = 0;
  const std::int16_t answer = gContents->HandleMediaChange(*request, &quit);
  // An answer of 0 with quit set ends the program here, so the hook never returns to the file
  // manager.
  if (answer == 0 && quit != 0) {
    gQuitRequested = true;
    osShutdownThreads();
    std::exit(-1);
  }
  gHookRunning = false;
  return answer;
}

std::int16_t AContents::OpenSet(const char* name) {
  if (name == nullptr) return kUnexpected;
  const MediaLockingOff unlocked;
  // Each round tries the whole set again. A null set becomes 7 (kArchiveNotOpened) and any other
  // exception becomes 1, ReportError answering 1 starts another round, and any other answer
  // returns the code.
  for (;;) {
    std::int16_t code = 0;
    try {
      std::unique_ptr<ContentsSet> set = OpenSetFiles(name);
      if (set != nullptr) {
        sets_.push_back(std::move(set));
        return 0;
      }
      code = kArchiveNotOpened;
    } catch (tError error) {
      code = error;
    } catch (...) {
      code = kUnexpected;
    }
    if (ReportError(code) != 1) return code;
  }
}

std::int16_t AContents::CloseSet(const char* name) {
  for (auto set = sets_.begin(); set != sets_.end(); ++set) {
    if (!(*set)->IsNamed(name)) continue;
    // The set leaves sets_ before it is destroyed; erase invalidates the iterator, so the loop
    // stops at the first match.
    std::unique_ptr<ContentsSet> closing = std::move(*set);
    sets_.erase(set);
    {
      const VolumeHookRemoved quiet;
      closing.reset();
    }
    // The other threads get their turn; no pause is needed for a drive to
    // settle, as a real drive once needed one.
    osYield();
    break;
  }
  return 0;
}

FileSpec AContents::FindFile(const char* name) {
  // A null or empty name finds nothing.
  if (name == nullptr || name[0] == '\0') return {};
  for (const auto& set : sets_) {
    for (const FileSpec& folder : set->Folders()) {
      FileSpec file(folder, name);
      if (Exists(file)) return file;
    }
  }
  return {};
}

std::int16_t AContents::CheckDiscs() {
  const VolumeHookRemoved quiet;
  const MediaLockingOff unlocked;
  for (std::size_t i = 0; i < discs_.size(); ++i) {
    ContentsDisc* disc = discs_[i].get();
    // A disc no game disc number names cannot be asked for by number.
    if (disc->useCount <= 0 || disc->discNumber == 0) continue;
    const std::int16_t number = disc->discNumber;
    const std::int32_t drive = disc->drive;
    // The drive is ejected and the disc asked for until it is in a drive; a refusal from NeedDisc
    // ends the whole check with 0.
    while (IsDiscMounted(number) == 0) {
      fileEjectMedia(drive);
      if (NeedDisc(number) == 0) return 0;
    }
  }
  return 1;
}

std::int16_t AContents::HandleMediaChange(const VolumeRequest& request, std::int16_t* quit) {
  std::int16_t ignored = 0;
  if (quit == nullptr) quit = &ignored;
  switch (request.kind) {
    case 0: {
      // Kind 0 always sets quit to 1, whatever ReportVolumeError put there, so the hook ends the
      // program.
      ReportVolumeError(request, quit);
      *quit = 1;
      return 0;
    }
    case kVolumeRequestMissingVolume: {
      const ContentsDisc* disc = TrackedVolume(request.volume);
      // Only a tracked disc with a number that an open set uses is asked for; anything else fails
      // the operation without ending the program.
      if (disc == nullptr || disc->useCount <= 0 || disc->discNumber == 0) {
        *quit = 0;
        return 0;
      }
      const std::int16_t number = disc->discNumber;
      const MediaLockingOff unlocked;
      while (IsDiscMounted(number) == 0) {
        if (NeedDisc(number) == 0) return 0;
      }
      return 1;
    }
    case kVolumeRequestSystemError:
    case kVolumeRequestDriveLocked:
    case kVolumeRequestWriteProtected:
      return ReportVolumeError(request, quit);
    default:
      // Any other kind of request retries.
      return 1;
  }
}

void AContents::ResetDrives() {
  const HANDLE device = CreateFileA("\\\\.\\VWIN32", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Without the device nothing is reset, and no error is given.
  if (device == INVALID_HANDLE_VALUE) return;
  for (const auto& set : sets_) {
    // Only sets on a disc have a drive to reset.
    if (set->Disc() == nullptr) continue;
    DIOC_REGISTERS registers{};
    registers.reg_EAX = VWIN32_RESET_DRIVE;
    registers.reg_ECX = 1;  // flush and invalidate
    registers.reg_EDX = static_cast<DWORD_PTR>(set->Disc()->drive);
    registers.reg_Flags = VWIN32_CARRY_FLAG;
    DWORD returned = 0;
    DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &registers, sizeof registers, &registers, sizeof registers,
                    &returned, nullptr);
  }
  CloseHandle(device);
}

}  // namespace game
