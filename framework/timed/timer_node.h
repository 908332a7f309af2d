// One pending timed message.
#pragma once

#include <cstdint>

class TEntity;

struct TTimerNode {
  std::int16_t flags = 0;  // kept from Schedule; no part in delivery
  TEntity* target = nullptr;
  TEntity* sender = nullptr;
  std::uint64_t due = 0;
  std::uint64_t order = 0;  // scheduling order, for messages due at the same time
  std::int16_t shortParameter = 0;
  std::int16_t code = 0;
};
