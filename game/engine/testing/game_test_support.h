// Shared by the game engine's tests: a recorder of the game's error
// reports, and a fixture with the engine's managers running on the manual
// clock that writes worlds with the sample world writer and opens them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/clock.h"
#include "platform/testing/temp_folder.h"
#include "report/game_report.h"
#include "res/res.h"
#include "session/engine_session.h"
#include "world.h"

namespace game::test_support {

struct Report {
  std::string place;
  std::int32_t code;
  std::string message;
};

// Collects every report made while it lives.
class ReportRecorder {
 public:
  ReportRecorder() { SetReportSink(&Record, this, &previousSink_, &previousUser_); }
  ~ReportRecorder() { SetReportSink(previousSink_, previousUser_); }
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;

  const std::vector<Report>& reports() const { return reports_; }
  bool Has(const std::string& place, const std::string& messagePart = "") const {
    for (const Report& report : reports_)
      if (report.place == place && report.message.find(messagePart) != std::string::npos) return true;
    return false;
  }
  void Clear() { reports_.clear(); }

 private:
  static void Record(const char* place, std::int32_t code, const char* message, void* user) {
    static_cast<ReportRecorder*>(user)->reports_.push_back(Report{place, code, message});
  }

  ReportSink previousSink_ = nullptr;
  void* previousUser_ = nullptr;
  std::vector<Report> reports_;
};

// The engine's core managers on the manual clock.
class EngineTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kStartMs = 0xFFFFF000u;  // near the wrap

  void SetUp() override {
    platform::test_hooks::UseManualClock(kStartMs);
    session_ = std::make_unique<vorlak::EngineSession>();
    ASSERT_TRUE(session_->failure().empty()) << session_->failure();
  }
  void TearDown() override {
    for (ResArchive archive : archives_) resCloseArchive(archive, 0, 1);
    archives_.clear();
    session_.reset();
    platform::test_hooks::UseRealClock();
  }

  // Writes the world's archives into the test's folder and opens each one
  // read-only; the last one opened is searched first.
  void OpenWorld(const worldw::World& world) {
    worldw::WriteWorld(world, folder_.Host("world"));
    for (const worldw::WorldArchive& archive : world.archives) OpenArchive(folder_.Host("world/" + archive.path));
  }

  ResArchive OpenArchive(const std::string& hostPath, int readOnly = 1) {
    const ResArchive archive = resOpenArchive(FileSpec(hostPath.c_str()), readOnly);
    EXPECT_NE(archive, 0) << hostPath << ": error " << resGetError();
    if (archive != 0) archives_.push_back(archive);
    return archive;
  }

  platform::test_hooks::TempFolder folder_;

 private:
  std::unique_ptr<vorlak::EngineSession> session_;
  std::vector<ResArchive> archives_;
};

// One archive holding the resources given.
inline worldw::World OneArchive(std::vector<worldw::WorldResource> resources) {
  worldw::World world;
  world.archives.push_back(worldw::WorldArchive{"data/test.vlk", std::move(resources)});
  return world;
}

inline worldw::WorldResource Resource(const char (&type)[5], std::uint16_t id, worldw::Bytes data) {
  return worldw::WorldResource{ResTypeFromText(type), id, "", std::move(data)};
}

}  // namespace game::test_support
