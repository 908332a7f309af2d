/*
 * Serialises card data as big-endian 16-bit words. Scripts are counted lists of commands, and case
 * commands nest further lists. Cards and hotspots carry event scripts, entry lists carry their own
 * index words, the remap table uses 32-bit words, and the name table comes with a sorted index.
 * The builder functions fill ScriptCommands with fixed opcodes and arguments, and WriteCommand
 * lays them out as opcode, argument count, then arguments.
 */
#include "card_records.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "carddata/command_encoding.h"
#include "names/name_compare.h"

namespace worldw {
namespace {

// Declared ahead because WriteCommand and WriteList call each other for nested case lists.
void WriteList(vorlak::BigEndianWriter& out, const Script& script);

void WriteCommand(vorlak::BigEndianWriter& out, const ScriptCommand& command) {
  out.U16(static_cast<std::uint16_t>(command.opcode));
  if (command.opcode == game::kOpcodeCase) {
    // A case command's count word comes only from argumentCount, 0 when unset. It is followed by
    // the variable, the number of cases, and each case's value and list.
    out.U16(static_cast<std::uint16_t>(command.argumentCount.value_or(0)));
    out.U16(static_cast<std::uint16_t>(command.caseVariable));
    out.U16(static_cast<std::uint16_t>(command.cases.size()));
    for (const ScriptCase& one : command.cases) {
      out.U16(static_cast<std::uint16_t>(one.value));
      WriteList(out, one.list);
    }
    return;
  }
  // Other commands write argumentCount when it is set, else the number of argument words, so a set
  // count need not match the words that follow.
  out.U16(static_cast<std::uint16_t>(command.argumentCount.value_or(static_cast<std::uint16_t>(command.arguments.size()))));
  PutWords(out, command.arguments);
}

void WriteList(vorlak::BigEndianWriter& out, const Script& script) {
  // An empty script writes only a zero count.
  out.U16(static_cast<std::uint16_t>(script.size()));
  for (const ScriptCommand& command : script) WriteCommand(out, command);
}

void WriteScripts(vorlak::BigEndianWriter& out, const std::vector<EventScript>& scripts) {
  out.U16(static_cast<std::uint16_t>(scripts.size()));
  for (const EventScript& one : scripts) {
    // Each event script is its event word followed by its command list.
    out.U16(static_cast<std::uint16_t>(one.event));
    WriteList(out, one.script);
  }
}

template <typename Entry, typename WriteOne>
Bytes EncodeList(const std::vector<Entry>& list, WriteOne writeOne) {
  vorlak::BigEndianWriter out;
  // Entries are written in vector order, each with its own index word, so indices need not be
  // consecutive or sorted.
  out.U16(static_cast<std::uint16_t>(list.size()));
  for (const Entry& entry : list) {
    out.U16(static_cast<std::uint16_t>(entry.index));
    writeOne(out, entry);
  }
  return out.Take();
}

}  // namespace

ScriptCommand SimpleCommand(std::int16_t opcode, std::vector<std::int16_t> arguments) {
  ScriptCommand command;
  command.opcode = opcode;
  command.arguments = std::move(arguments);
  return command;
}

// Opcode 2 with the card index as its only argument.
ScriptCommand GotoCommand(std::int16_t cardIndex) { return SimpleCommand(2, {cardIndex}); }

ScriptCommand BackgroundSoundCommand(const game::SoundSet& set) { return SimpleCommand(3, game::SoundSetToWords(set)); }

ScriptCommand ForegroundSoundCommand(std::int16_t soundId, std::int16_t volume, bool deferred) {
  // deferred becomes a third argument of 1 or 0.
  return SimpleCommand(4, {soundId, volume, static_cast<std::int16_t>(deferred ? 1 : 0)});
}

ScriptCommand CaseCommand(std::int16_t variable, std::vector<ScriptCase> cases) {
  ScriptCommand command;
  command.opcode = game::kOpcodeCase;
  command.caseVariable = variable;
  command.cases = std::move(cases);
  return command;
}

ScriptCommand StopSoundsCommand(std::int16_t what) { return SimpleCommand(12, {what}); }

ScriptCommand GoStackCommand(std::int16_t stackNameIndex, std::int32_t globalCardId) {
  // The 32-bit id is split high word first: 0x00012345 gives 0x0001, then 0x2345.
  const auto id = static_cast<std::uint32_t>(globalCardId);
  return SimpleCommand(27, {stackNameIndex, static_cast<std::int16_t>(id >> 16), static_cast<std::int16_t>(id)});
}

Bytes EncodeScript(const Script& script) {
  vorlak::BigEndianWriter out;
  WriteList(out, script);
  return out.Take();
}

Bytes EncodeCard(const CardSpec& card) {
  vorlak::BigEndianWriter out;
  out.U16(static_cast<std::uint16_t>(card.nameIndex));
  out.U16(static_cast<std::uint16_t>(card.zipFlag));
  WriteScripts(out, card.scripts);
  return out.Take();
}

Bytes EncodeHotspots(const std::vector<HotspotSpec>& hotspots) {
  vorlak::BigEndianWriter out;
  out.U16(static_cast<std::uint16_t>(hotspots.size()));
  for (const HotspotSpec& h : hotspots) {
    // Eleven fixed words per hotspot in this order, each cut to 16 bits, then its scripts.
    for (std::int32_t word : {std::int32_t{h.blstId}, std::int32_t{h.nameIndex}, std::int32_t{h.rect.left},
                              std::int32_t{h.rect.top}, std::int32_t{h.rect.right}, std::int32_t{h.rect.bottom},
                              std::int32_t{h.reserved}, std::int32_t{h.cursorId}, std::int32_t{h.hotspotIndex},
                              std::int32_t{h.transitionOffset}, std::int32_t{h.flags}})
      out.U16(static_cast<std::uint16_t>(word));
    WriteScripts(out, h.scripts);
  }
  return out.Take();
}

Bytes EncodePictureList(const std::vector<game::PictureEntry>& list) {
  return EncodeList(list, [](vorlak::BigEndianWriter& out, const game::PictureEntry& e) {
    // Five words: the bitmap id, then the rect as left, top, right, bottom.
    PutWords(out, std::vector<std::int16_t>{e.bitmapId, e.rect.left, e.rect.top, e.rect.right, e.rect.bottom});
  });
}

Bytes EncodeMovieList(const std::vector<game::MovieEntry>& list) {
  return EncodeList(list, [](vorlak::BigEndianWriter& out, const game::MovieEntry& e) {
    const game::MovieSetup& s = e.setup;
    // Ten words in this order, with time between rangeStart and rangeEnd.
    PutWords(out, std::vector<std::int16_t>{s.movieId, s.movieCode, s.left, s.top, s.rangeStart, s.time, s.rangeEnd,
                                        s.loop, s.volume, s.rate});
  });
}

Bytes EncodeSoundList(const std::vector<game::SoundEntry>& list) {
  return EncodeList(list, [](vorlak::BigEndianWriter& out, const game::SoundEntry& e) { PutWords(out, game::SoundSetToWords(e.set)); });
}

Bytes EncodeSwitchList(const std::vector<game::SwitchEntry>& list) {
  return EncodeList(list, [](vorlak::BigEndianWriter& out, const game::SwitchEntry& e) {
    out.U16(static_cast<std::uint16_t>(e.enable));
    out.U16(static_cast<std::uint16_t>(e.blstId));
  });
}

Bytes EncodeWaterList(const std::vector<game::WaterEntry>& list) {
  return EncodeList(list, [](vorlak::BigEndianWriter& out, const game::WaterEntry& e) {
    out.U16(static_cast<std::uint16_t>(e.sfxeId));
    out.U16(static_cast<std::uint16_t>(e.reserved));
  });
}

Bytes EncodeAnimList(const std::vector<game::AnimEntry>& list) {
  return EncodeList(list, [](vorlak::BigEndianWriter& out, const game::AnimEntry& e) { PutWords(out, e.words); });
}

Bytes EncodeRemap(const std::vector<std::int32_t>& globalIds) {
  vorlak::BigEndianWriter out;
  // A 32-bit count, then each id as a 32-bit word.
  out.U32(static_cast<std::uint32_t>(globalIds.size()));
  for (std::int32_t id : globalIds) out.U32(static_cast<std::uint32_t>(id));
  return out.Take();
}

Bytes EncodeNames(const std::vector<std::string>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // stable_sort keeps names that compare equal in their given order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return game::CompareNames(names[a].c_str(), names[b].c_str()) < 0;
  });
  vorlak::BigEndianWriter out;
  out.U16(static_cast<std::uint16_t>(names.size()));
  // Offsets count each name plus its zero byte: names "ab" and "c" start at 0 and 3.
  std::size_t offset = 0;
  for (const std::string& name : names) {
    // Only start offsets are checked, so the text of the last names may run past 0xFFFF as long as
    // each one starts at or below it.
    if (offset > 0xFFFF) throw std::length_error("NAME: names past 64 KB cannot be reached by 16-bit offsets");
    out.U16(static_cast<std::uint16_t>(offset));
    offset += name.size() + 1;
  }
  // The sorted order is stored as original indices; the name text that follows stays in the
  // original order, each name ended by a zero byte.
  for (std::size_t index : order) out.U16(static_cast<std::uint16_t>(index));
  for (const std::string& name : names) {
    out.Bytes(name.data(), name.size());
    out.U8(0);
  }
  return out.Take();
}

}  // namespace worldw
