// AContents: where the game's archive sets are and how they are opened.
//
// The contents file (INI syntax, in the program folder) maps each set name
// to its archive files and to the disc that holds them, and each disc
// number to a volume label:
//
//   [Disc2]          Name = VELMOR2       the label of game disc 2
//   [VELMOR2]        Disc = 2             that label is game disc 2
//   [bstak]          Disc = 2             the set's disc
//                    File_0 = data/b_data.vlk   relative to the program
//                                               folder and to the disc's root
//
// A set's files are looked for in the program folder first, then on the
// discs. When they are on no disc in a drive, the player is asked for the
// set's disc (NeedDisc), after a disc no open set uses was ejected to make
// room (the least recently used first). The object keeps every disc volume
// it has seen, answers the file manager when a volume in use goes missing,
// and closes the sets' archives again. One exists at a time; the global
// calls of archive_sets.h reach it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contents/contents_records.h"
#include "file/file.h"
#include "settings/ini_file.h"

namespace game {

class AContents {
 public:
  // Codes of OpenSet, thrown by the constructor as AContents::tError too.
  enum tError : std::int16_t {
    kUnexpected = 1,
    kSecondContents = 3,
    kEjectOtherDiscs = 4,  // a question, never thrown
    kDiscRefused = 5,
    kNoDiscEntry = 6,
    kArchiveNotOpened = 7,
    kNoContentsFile = 9,
    kMissingVitalFiles = 1001,  // reported by the game's start, never thrown
  };

  // The contents file and the strings file ([TOC] Debug) of that name in
  // the program folder, or in the folder given. Throws tError 3 while
  // another contents object exists, 9 without the contents file.
  AContents(const char* contentsName, const char* stringsName);
  AContents(const FileSpec& folder, const char* contentsName, const char* stringsName);
  virtual ~AContents();
  AContents(const AContents&) = delete;
  AContents& operator=(const AContents&) = delete;

  // The contents object, or null.
  static AContents* Get();

  // 0 when the set's archives are open; else a tError code (after
  // ReportError declined to try again).
  virtual std::int16_t OpenSet(const char* name);
  // Closes the set opened with this very name text; always 0.
  virtual std::int16_t CloseSet(const char* name);
  // The file of that name in the folder of an archive of an open set (the
  // sets in opening order); empty when none has it.
  virtual FileSpec FindFile(const char* name);
  // 0 when the player cancelled, else 1.
  virtual std::int16_t NeedDisc(std::int16_t disc) = 0;
  // 1 when the failed operation is to be tried again.
  virtual std::int16_t ReportError(std::int16_t code) = 0;
  virtual std::int16_t ReportVolumeError(const VolumeRequest& request, std::int16_t* quit) = 0;
  // The file manager's request: 1 retries the file operation, 0 fails it
  // (quit 1: the program must end).
  virtual std::int16_t HandleMediaChange(const VolumeRequest& request, std::int16_t* quit);

  // 1 when every disc an open set uses is in a drive (after asking for
  // those that are not); 0 when the player refused one.
  std::int16_t CheckDiscs();
  // 1 when a volume in a drive carries the label of disc N (it is then
  // tracked).
  std::int16_t IsDiscMounted(std::int16_t disc);
  void RescanDrives() { ScanDrives(); }
  // Has the system forget what it cached of the drives of the sets' discs.
  void ResetDrives();

  const std::vector<std::unique_ptr<ContentsDisc>>& Discs() const { return discs_; }
  const std::vector<std::unique_ptr<ContentsSet>>& Sets() const { return sets_; }
  bool IsDebug() const { return debug_; }

 protected:
  const AIniFile& ContentsFile() const { return contents_; }

 private:
  void Construct(const FileSpec& folder, const char* contentsName, const char* stringsName);
  static int VolumeRequestHook(const VolumeRequest* request);

  // Sets (contents_sets.cpp).
  std::unique_ptr<ContentsSet> OpenSetFiles(const char* name);
  // Every file of the set, in the program folder or on the disc; false
  // (files empty) when one is missing.
  bool FindSetFiles(std::vector<FileSpec>& files, const ContentsDisc* disc, const char* name) const;
  std::unique_ptr<ContentsSet> MakeSet(const std::vector<FileSpec>& files, const char* name, ContentsDisc* disc);

  // Discs (contents_discs.cpp).
  void ScanDrives();
  void TrackVolume(FileVolume* volume);
  void AskForDisc(std::int16_t disc);
  bool EjectDisc(ContentsDisc* disc);
  void EjectLeastRecentlyUsed();
  ContentsDisc* TrackedDisc(std::int16_t discNumber) const;
  ContentsDisc* TrackedVolume(const FileVolume* volume) const;
  std::string DiscLabel(std::int16_t disc) const;

  bool debug_ = false;
  FileSpec programFolder_;
  FileVolume* programVolume_ = nullptr;
  AIniFile contents_;
  std::vector<std::unique_ptr<ContentsDisc>> discs_;
  std::vector<std::unique_ptr<ContentsSet>> sets_;
  FileVolumeRequestHook previousHook_ = nullptr;
  bool installed_ = false;
};

}  // namespace game
