#include "report/game_report.h"

namespace game {
namespace {

// Reports come from cooperative threads of the main thread only, one at a
// time, so the sink needs no lock.
ReportSink gSink = nullptr;
void* gSinkUser = nullptr;

}  // namespace

void ReportError(const char* place, std::int32_t code, const char* message) {
  if (gSink != nullptr) gSink(place != nullptr ? place : "", code, message != nullptr ? message : "", gSinkUser);
}

void SetReportSink(ReportSink sink, void* user, ReportSink* previousSink, void** previousUser) {
  if (previousSink != nullptr) *previousSink = gSink;
  if (previousUser != nullptr) *previousUser = gSinkUser;
  gSink = sink;
  gSinkUser = user;
}

}  // namespace game
