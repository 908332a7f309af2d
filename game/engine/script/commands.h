// The command classes read from the word encoding: going to a card or a
// stack, sound sets, foreground sounds, stopping sounds, the case on a
// variable, and every other opcode as a simple command; and the clean-game
// command that code makes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "carddata/sound_set.h"
#include "script/cached_variable.h"
#include "script/command.h"
#include "script/command_list.h"
#include "state/state_value.h"

namespace game {

class GotoCommand : public ACommand {
 public:
  explicit GotoCommand(std::int16_t cardIndex) : cardIndex_(cardIndex) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<GotoCommand>(*this); }
  RunCost Run(ScriptServices& services) override;
  std::int16_t cardIndex() const { return cardIndex_; }

 private:
  std::int16_t cardIndex_;
};

// Goes to a stack named by its index in the current stack's NAME 5, or by
// number, then to the card of a global card ID there.
class GoStackCommand : public ACommand {
 public:
  static std::unique_ptr<GoStackCommand> ByName(std::int16_t stackNameIndex, std::int32_t globalCardId);
  static std::unique_ptr<GoStackCommand> ByNumber(std::int16_t stackNumber, std::int32_t globalCardId);
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<GoStackCommand>(*this); }
  RunCost Run(ScriptServices& services) override;

  std::int16_t stack() const { return stack_; }
  std::int32_t globalCardId() const { return globalCardId_; }
  bool byNumber() const { return byNumber_; }
  GoStackCommand(std::int16_t stack, std::int32_t globalCardId, bool byNumber)
      : stack_(stack), globalCardId_(globalCardId), byNumber_(byNumber) {}

 private:
  std::int16_t stack_;
  std::int32_t globalCardId_;
  bool byNumber_;
};

class BackSoundCommand : public ACommand {
 public:
  explicit BackSoundCommand(SoundSet set) : set_(std::move(set)) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<BackSoundCommand>(*this); }
  RunCost Run(ScriptServices& services) override;
  const SoundSet& set() const { return set_; }

 private:
  SoundSet set_;
};

class ForeSoundCommand : public ACommand {
 public:
  ForeSoundCommand(std::int16_t soundId, std::int16_t volume, std::int16_t deferred)
      : soundId_(soundId), volume_(volume), deferred_(deferred) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<ForeSoundCommand>(*this); }
  RunCost Run(ScriptServices& services) override;

 private:
  std::int16_t soundId_;
  std::int16_t volume_;
  std::int16_t deferred_;
};

class StopSoundCommand : public ACommand {
 public:
  static constexpr std::int16_t kAll = 0;
  static constexpr std::int16_t kForeground = 1;
  static constexpr std::int16_t kBackground = 2;
  explicit StopSoundCommand(std::int16_t what) : what_(what) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<StopSoundCommand>(*this); }
  RunCost Run(ScriptServices& services) override;

 private:
  std::int16_t what_;
};

// Runs, inline, the first case whose value the variable holds, else the
// first default case (value -1), else nothing.
class IfCaseCommand : public ACommand {
 public:
  static constexpr std::int16_t kDefaultCase = -1;
  struct Case {
    std::int16_t value;
    ACommandList list;
  };
  IfCaseCommand(std::int16_t variable, std::vector<Case> cases) : variable_(variable), cases_(std::move(cases)) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<IfCaseCommand>(*this); }
  RunCost Run(ScriptServices& services) override;
  const std::vector<Case>& cases() const { return cases_; }

 private:
  std::int16_t variable_;
  std::vector<Case> cases_;
};

// Marks the game as having no unsaved changes (new game, setup screens).
class CleanGameCommand : public ACommand {
 public:
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<CleanGameCommand>(*this); }
  RunCost Run(ScriptServices& services) override;
};

// Every other opcode: its meaning is the opcode table (simple_command.cpp).
class SimpleCommand : public ACommand {
 public:
  SimpleCommand(std::int16_t opcode, std::vector<std::int16_t> arguments);
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<SimpleCommand>(*this); }
  RunCost Run(ScriptServices& services) override;
  // The quick opcodes that hold the arguments they read decode to steps of
  // their own.
  DecodedStep Decode() const override;

  std::int16_t opcode() const { return opcode_; }
  const std::vector<std::int16_t>& arguments() const { return arguments_; }

  struct Entry;  // the opcode's row of the table

 private:
  std::int16_t opcode_;
  std::vector<std::int16_t> arguments_;
  const Entry* entry_;  // null for an opcode without a meaning here
  bool quick_;
  CachedVariable variable_;  // the one the first argument names
};

}  // namespace game
