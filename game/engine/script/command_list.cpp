#include "script/command_list.h"

#include <utility>

namespace game {

ACommandList::ACommandList(std::size_t capacity) {
  if (capacity == 0) return;
  block_ = new Block;
  block_->items.reserve(capacity);
}

ACommandList::ACommandList(std::unique_ptr<ACommand> command) : ACommandList(std::size_t{1}) {
  block_->items.push_back(std::move(command));
}

ACommandList::ACommandList(const ACommandList& other) : block_(other.block_) {
  if (block_ != nullptr) ++block_->references;
}

ACommandList::ACommandList(ACommandList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

ACommandList& ACommandList::operator=(const ACommandList& other) {
  if (block_ == other.block_) return *this;
  if (other.block_ != nullptr) ++other.block_->references;
  Release();
  block_ = other.block_;
  return *this;
}

ACommandList& ACommandList::operator=(ACommandList&& other) noexcept {
  if (this != &other) {
    Release();
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

ACommandList::~ACommandList() { Release(); }

void ACommandList::Release() {
  if (block_ != nullptr && --block_->references == 0) delete block_;
  block_ = nullptr;
}

void ACommandList::Own(std::size_t extra) {
  if (block_ == nullptr) {
    block_ = new Block;
    block_->items.reserve(extra);
    return;
  }
  if (block_->references == 1) {
    block_->items.reserve(block_->items.size() + extra);
    return;
  }
  auto* own = new Block;
  own->items.reserve(block_->items.size() + extra);
  for (const std::unique_ptr<ACommand>& command : block_->items)
    own->items.push_back(command != nullptr ? command->Clone() : nullptr);
  Release();
  block_ = own;
}

ACommandList& ACommandList::operator+=(const ACommandList& other) {
  if (other.Count() == 0) return *this;
  if (block_ == nullptr) return *this = other;
  // Counted first: the other list may be this one.
  const std::size_t count = other.Count();
  const ACommandList keep = other;  // holds the other's commands while this block changes
  Own(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ACommand* command = keep.GetAt(i);
    block_->items.push_back(command != nullptr ? command->Clone() : nullptr);
  }
  return *this;
}

ACommandList ACommandList::operator+(const ACommandList& other) const {
  ACommandList sum = *this;
  sum += other;
  return sum;
}

void ACommandList::Append(std::unique_ptr<ACommand> command) {
  Own(1);
  block_->items.push_back(std::move(command));
}

ACommandList ACommandList::Plus(std::unique_ptr<ACommand> command) const {
  ACommandList sum = *this;
  sum.Append(std::move(command));
  return sum;
}

ACommand* ACommandList::GetAt(std::size_t index) const {
  if (block_ == nullptr || index >= block_->items.size()) return nullptr;
  return block_->items[index].get();
}

std::size_t ACommandList::Count() const { return block_ == nullptr ? 0 : block_->items.size(); }

}  // namespace game
