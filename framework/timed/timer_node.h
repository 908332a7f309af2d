// One pending timed message, and its place in the timer's order of due
// times (kept apart from the node, so that ordering touches no node).
#pragma once

#include <cstdint>

class TEntity;

struct TTimerNode {
  std::int16_t flags = 0;  // kept from Schedule; no part in delivery
  TEntity* target = nullptr;
  TEntity* sender = nullptr;
  std::int16_t shortParameter = 0;
  std::int16_t code = 0;
};

struct TTimerDue {
  std::uint64_t due;
  std::uint64_t order;  // scheduling order, for messages due at the same time
  std::uint32_t node;   // index in the pool

  // The heap's order: this one is due after the other.
  bool operator>(const TTimerDue& other) const { return due != other.due ? due > other.due : order > other.order; }
};
