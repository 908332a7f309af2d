// A handle to a shared, reference-counted game-variable cell: unset, or set
// with a signed 32-bit value. Copies share the cell, so a value fetched by
// name aliases the variable; the cell lives as long as any handle to it.
// Used from the main thread's cooperative threads only, so the count needs
// no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/game_changed.h"

namespace game {

class StateValue {
 public:
  static constexpr std::int32_t kUnset = 0;
  static constexpr std::int32_t kSet = 1;
  static constexpr std::size_t kWordBytes = 12;  // reference count, kind, value

  // A new unset cell.
  StateValue();
  // A new set cell.
  explicit StateValue(std::int32_t value);
  StateValue(const StateValue& other);
  StateValue& operator=(const StateValue& other);
  ~StateValue();

  // An unset cell becomes set; a set cell takes the value; the game is then
  // marked changed. (Inline: scripts change variables in their inner loop.)
  void Set(std::int32_t value) {
    if (SetUnmarked(value)) SetGameChanged(1);
  }
  // The same without marking the game changed, for what the game keeps for
  // itself (its clock) and no move of the player's changes. False when the
  // cell is of a kind no change takes.
  bool SetUnmarked(std::int32_t value) {
    if (cell_->kind != kUnset && cell_->kind != kSet) return false;
    cell_->kind = kSet;
    cell_->value = value;
    return true;
  }
  // Only a set cell changes (wrapping around); the game is then marked changed.
  void Add(std::int32_t amount) { AddWrapping(static_cast<std::uint32_t>(amount)); }
  void Subtract(std::int32_t amount) { AddWrapping(0u - static_cast<std::uint32_t>(amount)); }

  // Both set and equal.
  bool operator==(const StateValue& other) const;
  bool operator!=(const StateValue& other) const { return !(*this == other); }
  // The value of a set cell, 0 otherwise.
  std::int32_t Get() const;
  bool IsUnset() const;
  bool IsSameCell(const StateValue& other) const { return cell_ == other.cell_; }
  std::int32_t ReferenceCount() const;

  // The cell's three words big-endian, as a saved game's VARS holds them.
  void GetWords(std::uint8_t (&words)[kWordBytes]) const;
  // Takes kind and value (the stored reference count is ignored). A kind
  // other than unset or set is kept as it is: such a cell reads as 0 and no
  // change takes, and it is written back as it was read.
  void SetWords(const std::uint8_t (&words)[kWordBytes]);

 private:
  struct Cell {
    std::int32_t references;
    std::int32_t kind;
    std::int32_t value;
  };
  void Release();
  void AddWrapping(std::uint32_t amount) {
    if (cell_->kind != kSet) return;
    cell_->value = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell_->value) + amount);
    SetGameChanged(1);
  }

  Cell* cell_;
};

}  // namespace game
