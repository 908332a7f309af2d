#include "card_records.h"

#include <algorithm>
#include <numeric>

#include "carddata/command_encoding.h"
#include "names/name_compare.h"

namespace worldw {
namespace {

void WriteList(WordWriter& out, const Script& script);

void WriteCommand(WordWriter& out, const ScriptCommand& command) {
  out.Word(command.opcode);
  if (command.opcode == game::kOpcodeCase) {
    out.Word(command.argumentCount.value_or(0));
    out.Word(command.caseVariable);
    out.Word(static_cast<std::int16_t>(command.cases.size()));
    for (const ScriptCase& one : command.cases) {
      out.Word(one.value);
      WriteList(out, one.list);
    }
    return;
  }
  out.Word(command.argumentCount.value_or(static_cast<std::uint16_t>(command.arguments.size())));
  out.Words(command.arguments);
}

void WriteList(WordWriter& out, const Script& script) {
  out.Word(static_cast<std::int16_t>(script.size()));
  for (const ScriptCommand& command : script) WriteCommand(out, command);
}

void WriteScripts(WordWriter& out, const std::vector<EventScript>& scripts) {
  out.Word(static_cast<std::int16_t>(scripts.size()));
  for (const EventScript& one : scripts) {
    out.Word(one.event);
    WriteList(out, one.script);
  }
}

template <typename Entry, typename WriteOne>
Bytes EncodeList(const std::vector<Entry>& list, WriteOne writeOne) {
  WordWriter out;
  out.Word(static_cast<std::int16_t>(list.size()));
  for (const Entry& entry : list) {
    out.Word(entry.index);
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

ScriptCommand GotoCommand(std::int16_t cardIndex) { return SimpleCommand(2, {cardIndex}); }

ScriptCommand BackgroundSoundCommand(const game::SoundSet& set) { return SimpleCommand(3, game::SoundSetToWords(set)); }

ScriptCommand ForegroundSoundCommand(std::int16_t soundId, std::int16_t volume, bool deferred) {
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
  const auto id = static_cast<std::uint32_t>(globalCardId);
  return SimpleCommand(27, {stackNameIndex, static_cast<std::int16_t>(id >> 16), static_cast<std::int16_t>(id)});
}

Bytes EncodeScript(const Script& script) {
  WordWriter out;
  WriteList(out, script);
  return out.Take();
}

Bytes EncodeCard(const CardSpec& card) {
  WordWriter out;
  out.Word(card.nameIndex);
  out.Word(card.zipFlag);
  WriteScripts(out, card.scripts);
  return out.Take();
}

Bytes EncodeHotspots(const std::vector<HotspotSpec>& hotspots) {
  WordWriter out;
  out.Word(static_cast<std::int16_t>(hotspots.size()));
  for (const HotspotSpec& h : hotspots) {
    for (std::int32_t word : {std::int32_t{h.blstId}, std::int32_t{h.nameIndex}, std::int32_t{h.rect.left},
                              std::int32_t{h.rect.top}, std::int32_t{h.rect.right}, std::int32_t{h.rect.bottom},
                              std::int32_t{h.reserved}, std::int32_t{h.cursorId}, std::int32_t{h.hotspotIndex},
                              std::int32_t{h.transitionOffset}, std::int32_t{h.flags}})
      out.Word(word);
    WriteScripts(out, h.scripts);
  }
  return out.Take();
}

Bytes EncodePictureList(const std::vector<game::PictureEntry>& list) {
  return EncodeList(list, [](WordWriter& out, const game::PictureEntry& e) {
    out.Words(std::vector<std::int16_t>{e.bitmapId, e.rect.left, e.rect.top, e.rect.right, e.rect.bottom});
  });
}

Bytes EncodeMovieList(const std::vector<game::MovieEntry>& list) {
  return EncodeList(list, [](WordWriter& out, const game::MovieEntry& e) {
    const game::MovieSetup& s = e.setup;
    out.Words(std::vector<std::int16_t>{s.movieId, s.movieCode, s.left, s.top, s.rangeStart, s.time, s.rangeEnd,
                                        s.loop, s.volume, s.rate});
  });
}

Bytes EncodeSoundList(const std::vector<game::SoundEntry>& list) {
  return EncodeList(list, [](WordWriter& out, const game::SoundEntry& e) { out.Words(game::SoundSetToWords(e.set)); });
}

Bytes EncodeSwitchList(const std::vector<game::SwitchEntry>& list) {
  return EncodeList(list, [](WordWriter& out, const game::SwitchEntry& e) {
    out.Word(e.enable);
    out.Word(e.blstId);
  });
}

Bytes EncodeWaterList(const std::vector<game::WaterEntry>& list) {
  return EncodeList(list, [](WordWriter& out, const game::WaterEntry& e) {
    out.Word(e.sfxeId);
    out.Word(e.reserved);
  });
}

Bytes EncodeAnimList(const std::vector<game::AnimEntry>& list) {
  return EncodeList(list, [](WordWriter& out, const game::AnimEntry& e) { out.Words(e.words); });
}

Bytes EncodeRemap(const std::vector<std::int32_t>& globalIds) {
  WordWriter out;
  out.Long(static_cast<std::int64_t>(globalIds.size()));
  for (std::int32_t id : globalIds) out.Long(id);
  return out.Take();
}

Bytes EncodeNames(const std::vector<std::string>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return game::CompareNames(names[a].c_str(), names[b].c_str()) < 0;
  });
  WordWriter out;
  out.Word(static_cast<std::int32_t>(names.size()));
  std::size_t offset = 0;
  for (const std::string& name : names) {
    out.Word(static_cast<std::int32_t>(offset));
    offset += name.size() + 1;
  }
  for (std::size_t index : order) out.Word(static_cast<std::int32_t>(index));
  for (const std::string& name : names) {
    out.Append(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    out.Byte(0);
  }
  return out.Take();
}

}  // namespace worldw
