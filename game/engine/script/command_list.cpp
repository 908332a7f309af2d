/*
 * Keeps commands in a reference-counted block that copies of the list share, and copies the block
 * only on write. Append and += first call Own, which clones the commands when another list still
 * shares the block, or drops the block's decoded steps when this list is the only holder. Decoded
 * builds those steps lazily on first use, numbering the steps that change a variable so that each
 * gets its own StepVariables slot.
 */
#include "script/command_list.h"

#include <utility>

namespace game {

ACommandList::ACommandList(std::size_t capacity) {
  // A zero capacity leaves the list without a block, the same as an empty list.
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
  // The last list to let go deletes the block, with its commands and decoded steps.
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
    block_->decoded = DecodedList{};  // the commands are about to change
    block_->items.reserve(block_->items.size() + extra);
    return;
  }
  // When the block is shared, this list takes its own clones and leaves the other lists their
  // block; a null command stays null.
  auto* own = new Block;
  own->items.reserve(block_->items.size() + extra);
  for (const std::unique_ptr<ACommand>& command : block_->items)
    own->items.push_back(command != nullptr ? command->Clone() : nullptr);
  Release();
  block_ = own;
}

namespace {

DecodedList Decode(const std::vector<std::unique_ptr<ACommand>>& commands) {
  DecodedList decoded;
  decoded.steps.reserve(commands.size() + 1);
  std::size_t variableSteps = 0;
  for (const std::unique_ptr<ACommand>& command : commands) {
    DecodedStep step = command != nullptr ? command->Decode() : DecodedStep{};
    if (ChangesVariable(step.kind)) {
      // Past the cache's numbering the command runs as itself.
      if (variableSteps > UINT16_MAX) {
        step = DecodedStep{StepKind::kCommand};
      } else {
        // For example, a list whose second and fifth commands change variables gives them slots 0
        // and 1, and StepVariables gets two slots.
        step.variable = static_cast<std::uint16_t>(variableSteps++);
      }
    }
    decoded.steps.push_back(step);
  }
  // A default step follows the last command, the same step an empty list's run is given.
  decoded.steps.push_back(DecodedStep{});
  decoded.variables = StepVariables(variableSteps);
  return decoded;
}

}  // namespace

DecodedRun ACommandList::Decoded() const {
  static const DecodedStep kNoCommands[] = {DecodedStep{}};
  static StepVariables noVariables;
  if (block_ == nullptr) return DecodedRun{kNoCommands, nullptr, &noVariables};
  DecodedList& decoded = block_->decoded;
  // Empty steps mean the list is not decoded yet, since a decoded list always holds the closing
  // step; Own clears them before any change.
  if (decoded.steps.empty()) decoded = Decode(block_->items);
  return DecodedRun{decoded.steps.data(), block_->items.data(), &decoded.variables};
}

ACommandList& ACommandList::operator+=(const ACommandList& other) {
  if (other.Count() == 0) return *this;
  // An empty list simply shares the other's block.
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

}  // namespace game
