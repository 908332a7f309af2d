/*
 * The out-of-line members of a handle to a shared, counted cell. Each constructor allocates a cell
 * with count 1, copying and assignment raise the shared count, and Release frees the cell when its
 * last handle lets go. GetWords and SetWords turn the cell into and out of its saved 12-byte
 * big-endian form.
 */
#include "state/state_value.h"

#include <algorithm>

#include "common/big_endian.h"

namespace game {

StateValue::StateValue() : cell_(new Cell{1, kUnset, 0}) {}

StateValue::StateValue(std::int32_t value) : cell_(new Cell{1, kSet, value}) {}

StateValue::StateValue(const StateValue& other) : cell_(other.cell_) { ++cell_->references; }

StateValue& StateValue::operator=(const StateValue& other) {
  if (cell_ == other.cell_) return *this;
  ++other.cell_->references;
  Release();
  cell_ = other.cell_;
  return *this;
}

StateValue::~StateValue() { Release(); }

void StateValue::Release() {
  if (--cell_->references == 0) delete cell_;
}

bool StateValue::operator==(const StateValue& other) const {
  // Unset cells never compare equal, not even a handle with itself, so two unset handles are
  // always unequal.
  return cell_->kind == kSet && other.cell_->kind == kSet && cell_->value == other.cell_->value;
}

std::int32_t StateValue::Get() const { return cell_->kind == kSet ? cell_->value : 0; }

bool StateValue::IsUnset() const { return cell_->kind == kUnset; }

std::int32_t StateValue::ReferenceCount() const { return cell_->references; }

void StateValue::GetWords(std::uint8_t (&words)[kWordBytes]) const {
  vorlak::BigEndianWriter out;
  // This writes the number of handles alive at the time of writing, so a caller's own temporary
  // copy raises it by one.
  out.I32(cell_->references);
  out.I32(cell_->kind);
  out.I32(cell_->value);
  std::copy(out.Data().begin(), out.Data().end(), words);
}

void StateValue::SetWords(const std::uint8_t (&words)[kWordBytes]) {
  vorlak::BigEndianReader reader(words);
  reader.Skip(4);  // the reference count when written
  cell_->kind = reader.I32();
  cell_->value = reader.I32();
}

}  // namespace game
