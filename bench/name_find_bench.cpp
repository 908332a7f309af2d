// ANameList::Find over 5,000 names against std::lower_bound with the same
// case-insensitive order over a sorted array of the names.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "card_records.h"
#include "mem/mem.h"
#include "names/name_compare.h"
#include "names/name_list.h"
#include "ratio_reporter.h"
#include "session/engine_session.h"

namespace {

// Each name is looked up once per iteration, so this is also the number of items each benchmark
// counts per iteration.
constexpr int kNames = 5000;

// Holds both sides' data; main builds it after the EngineSession and before any benchmark runs.
struct Names {
  std::vector<std::string> names;    // in index order
  std::vector<std::string> queries;  // every name, in other cases, shuffled
  std::vector<const char*> sorted;   // the baseline's array
  game::ANameList list;

  Names() {
    // A fixed seed gives the same names, cases and shuffle on every run.
    std::mt19937 random(21);
    const char* const parts[] = {"door", "Lever", "zip", "Card", "_state", "Gear", "water", "BOOK"};
    for (int i = 0; i < kNames; ++i)
      names.push_back(std::string(parts[random() % 8]) + parts[random() % 8] + std::to_string(i));
    for (const std::string& name : names) {
      std::string query = name;
      for (char& c : query) c = static_cast<char>(random() % 2 ? std::toupper(c) : std::tolower(c));
      queries.push_back(query);
      // Pointers into names stay valid because names is complete before this loop and never
      // changes afterwards.
      sorted.push_back(name.c_str());
    }
    std::shuffle(queries.begin(), queries.end(), random);
    // Sorted by CompareNames, the same order BM_LowerBoundFind searches with.
    std::sort(sorted.begin(), sorted.end(), [](const char* a, const char* b) { return game::CompareNames(a, b) < 0; });
    // The names are encoded, copied into a freshly allocated memory handle and unlocked before the
    // list loads them.
    const worldw::Bytes data = worldw::EncodeNames(names);
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(data.size()));
    std::memcpy(memLock(handle), data.data(), data.size());
    memUnlock(handle);
    list.LoadData(handle, true);
  }
};

Names* gNames = nullptr;

void BM_NameListFind(benchmark::State& state) {
  std::size_t found = 0;
  for (auto _ : state) {
    // Find answers a negative value for a miss, so this counts hits.
    for (const std::string& query : gNames->queries) found += gNames->list.Find(query.c_str()) >= 0;
  }
  if (found != gNames->queries.size() * state.iterations()) state.SkipWithError("a name was not found");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}
BENCHMARK(BM_NameListFind);

void BM_LowerBoundFind(benchmark::State& state) {
  std::size_t found = 0;
  const auto less = [](const char* a, const char* b) { return game::CompareNames(a, b) < 0; };
  for (auto _ : state) {
    for (const std::string& query : gNames->queries) {
      const auto at = std::lower_bound(gNames->sorted.begin(), gNames->sorted.end(), query.c_str(), less);
      // lower_bound gives only the first entry not less than the query, so equality must be
      // checked to confirm a hit.
      found += at != gNames->sorted.end() && game::CompareNames(*at, query.c_str()) == 0;
    }
  }
  if (found != gNames->queries.size() * state.iterations()) state.SkipWithError("a name was not found");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}
BENCHMARK(BM_LowerBoundFind);

}  // namespace

int main(int argc, char** argv) {
  vorlak::EngineSession session;
  Names names;
  gNames = &names;
  // Goal: at or below 1.0 (Find as fast as lower_bound).
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_NameListFind", "BM_LowerBoundFind"}});
}
