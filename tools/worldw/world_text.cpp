/*
 * Reads a world description, a line-based text, into a World. WorldReader takes one line at a
 * time, split into tokens, with include lines spliced in. Its top-level statements declare
 * settings files, the contents file, discs, loose archives and bitmaps, and stacks. Inside a
 * stack, each resource statement is encoded straight into the stack's current archive. When a
 * stack ends, its name lists and card remap are added to its first archive. After the last line,
 * the contents settings file is built from the declared discs and each stack's archives. Every
 * mistake throws DescriptionError naming the file and line being read.
 */
#include "world_text.h"

#include <strings.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "bitmap_writer.h"
#include "card_picture.h"
#include "card_records.h"
#include "carddata/card_lists.h"
#include "midi_text.h"
#include "mpeg_audio_frames.h"
#include "sine_tone.h"
#include "sound_writer.h"
#include "water_effect.h"

namespace worldw {
namespace {

using Tokens = std::vector<std::string>;

// The default rect for pictures and water effects, and the largest movie size.
constexpr Rect kWholeView{0, 0, 608, 392};

// The order fixes each name list's NAME resource id (k + 1, so cards are 1 and stacks 5) and must
// match kNameKindWords.
enum NameKind { kCardNames = 0, kHotspotNames, kExternalNames, kVariableNames, kStackNames, kNameKinds };

const char* const kNameKindWords[kNameKinds] = {"cards", "hotspots", "externals", "variables", "stacks"};

struct EventName {
  const char* word;
  std::int16_t event;
};
// Words are matched exactly; any other event word is parsed as a number by EventOf.
constexpr EventName kCardEvents[] = {{"load", 6}, {"close", 7}, {"idle", 8}, {"open", 9}, {"update", 10}};
constexpr EventName kHotspotEvents[] = {{"mousedown", 0}, {"pressed", 1}, {"mouseup", 2},
                                        {"enter", 3},     {"within", 4},  {"leave", 5}};

// The five name lists of a stack, each in order of first mention.
class NameTable {
 public:
  // Linear search; a name's first mention fixes its zero-based index, so mentioning a, b, a gives
  // 0, 1, 0.
  std::int16_t IndexOf(NameKind kind, const std::string& name) {
    std::vector<std::string>& list = lists_[kind];
    const auto found = std::find(list.begin(), list.end(), name);
    if (found != list.end()) return static_cast<std::int16_t>(found - list.begin());
    list.push_back(name);
    return static_cast<std::int16_t>(list.size() - 1);
  }
  const std::vector<std::string>& List(NameKind kind) const { return lists_[kind]; }

 private:
  std::vector<std::string> lists_[kNameKinds];
};

struct StackState {
  std::string name;
  NameTable names;
  // Ordered by card index, so FinishStack finds the highest index at rbegin.
  std::map<std::int16_t, std::int32_t> globalIds;  // card index -> global ID
  std::vector<std::string> archivePaths;
  // Unset until the stack's first archive line; after that it is an index into world_.archives,
  // not a path.
  std::optional<std::size_t> archive;  // where resources go now, in the world's archives
};

class WorldReader {
 public:
  WorldReader(std::istream& in, std::string source) : in_(&in), source_(std::move(source)) {}

  // Only top-level statements are read here; each Read* helper consumes lines up to its own "end".
  World Read() {
    while (NextLine()) {
      const std::string& word = tokens_[0];
      if (word == "settings") {
        ReadSettings();
      } else if (word == "contents") {
        // The contents line also declares disc 1 with a default label unless "label" is given.
        contentsFile_ = Arg(1);
        DeclareDisc(1, OptionText("label").value_or("VELMOR1"));
      } else if (word == "disc") {
        const std::int16_t number = WordArg(1);
        // Numbers below 2 are refused because disc 1 is declared by the contents line.
        if (number < 2) Fail("disc 1 is the contents statement's");
        DeclareDisc(number, OptionText("label").value_or("VELMOR" + std::to_string(number)));
      } else if (word == "stack") {
        ReadStack();
      } else if (word == "archive") {
        world_.archives.push_back(WorldArchive{Arg(1), {}});
        // A loose archive line only redirects loose bitmaps; stacks keep their own archives.
        loose_.archive = world_.archives.size() - 1;
      } else if (word == "bitmap") {
        if (!loose_.archive) Fail("a bitmap outside a stack needs an archive line first");
        ReadBitmap(loose_);
      } else {
        Fail("unknown statement \"" + word + "\"");
      }
    }
    // Built after every stack is read, so the contents line may come before the stacks it lists.
    if (!contentsFile_.empty()) world_.settings.push_back(ContentsFile());
    // world_ is moved out, so one reader gives one World.
    return std::move(world_);
  }

 private:
  // ---- Lines and tokens ----
  // Another description, named relative to the folder of the one that
  // includes it, read in place of the include line (anywhere: a stack's
  // pages may stand in a file of their own).
  void BeginInclude(const std::string& name) {
    // The limit of 8 nested files stops a file that includes itself from recursing without end.
    if (included_.size() >= kMostNestedIncludes) Fail("includes nested too deeply");
    const std::size_t slash = source_.find_last_of('/');
    // Relative to the including file's folder: "worlds/a.world" including "b.txt" opens
    // "worlds/b.txt".
    const std::string path = slash == std::string::npos ? name : source_.substr(0, slash + 1) + name;
    auto file = std::make_unique<std::ifstream>(path);
    if (!*file) Fail("cannot read the included description " + path);
    // The outer stream, name and line are saved for EndInclude; the ifstream lives behind a
    // unique_ptr, so in_ stays valid when the vector grows.
    included_.push_back(Included{std::move(file), in_, source_, lineNumber_});
    in_ = included_.back().file.get();
    source_ = path;
    // Line numbers restart, so errors name the included file's own lines.
    lineNumber_ = 0;
  }
  void EndInclude() {
    Included& back = included_.back();
    in_ = back.outer;
    source_ = back.outerSource;
    lineNumber_ = back.outerLine;
    included_.pop_back();
  }

  // Include lines are handled here, so every reading loop sees the included lines in place; a
  // statement begun in one file may end in another.
  bool NextLine() {
    for (;;) {
      if (NextLineOfFile()) {
        if (tokens_[0] != "include") return true;
        BeginInclude(Arg(1));
        continue;
      }
      if (included_.empty()) return false;
      EndInclude();
    }
  }

  bool NextLineOfFile() {
    std::string line;
    while (std::getline(*in_, line)) {
      ++lineNumber_;
      // Drops the carriage return of CRLF line ends.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // raw_ keeps the untokenized line for settings and MIDI text.
      raw_ = line;
      tokens_.clear();
      std::istringstream words(line);
      for (std::string token; words >> token;) {
        // A token starting with '#' ends the line; a '#' inside a token is kept.
        if (token[0] == '#') break;
        // A name with blanks stands in double quotes (a quote that is not
        // closed on its line is text, as in a settings line).
        if (token[0] == '"') {
          std::string more;
          while ((token.size() < 2 || token.back() != '"') && words >> more) token += " " + more;
          // Only a closed quote is stripped; an unclosed one stays as text with its leading quote.
          if (token.size() >= 2 && token.back() == '"') token = token.substr(1, token.size() - 2);
        }
        tokens_.push_back(token);
      }
      // Blank and comment-only lines are skipped, so tokens_[0] always exists for callers.
      if (!tokens_.empty()) return true;
    }
    return false;
  }

  [[noreturn]] void Fail(const std::string& message) const {
    throw DescriptionError(source_ + ":" + std::to_string(lineNumber_) + ": " + message);
  }

  const std::string& Arg(std::size_t i) const {
    // Names the statement word in the message.
    if (i >= tokens_.size()) Fail("\"" + tokens_[0] + "\" needs more values");
    return tokens_[i];
  }

  std::int32_t Number(const std::string& text) const {
    try {
      std::size_t used = 0;
      // Base 0 accepts "0x7C00" as hex and a leading 0 as octal; text left unused, as in "12abc",
      // fails.
      const long value = std::stol(text, &used, 0);
      // The range spans signed and unsigned 32 bits; the cast then wraps values above 0x7FFFFFFF,
      // so 0xFFFFFFFF becomes -1.
      if (used != text.size() || value < -0x80000000L || value > 0xFFFFFFFFL) throw std::out_of_range(text);
      return static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
      Fail("\"" + text + "\" is not a number");
    }
  }
  std::int16_t Word(const std::string& text) const {
    const std::int32_t value = Number(text);
    // Signed or unsigned 16-bit values: 0xFFFF is accepted and becomes -1.
    if (value < -0x8000 || value > 0xFFFF) Fail("\"" + text + "\" does not fit a word");
    return static_cast<std::int16_t>(value);
  }
  std::int16_t WordArg(std::size_t i) const { return Word(Arg(i)); }

  // "key value" options after the fixed values.
  std::optional<std::size_t> OptionAt(const char* key) const {
    // The first token from index 1 equal to the key; its value is the token after it.
    for (std::size_t i = 1; i < tokens_.size(); ++i)
      if (tokens_[i] == key) return i;
    return std::nullopt;
  }
  std::optional<std::string> OptionText(const char* key) const {
    const auto at = OptionAt(key);
    if (!at) return std::nullopt;
    // Arg fails when the key is the line's last token.
    return Arg(*at + 1);
  }
  std::int16_t OptionWord(const char* key, std::int16_t fallback) const {
    const auto text = OptionText(key);
    return text ? Word(*text) : fallback;
  }
  std::optional<Rect> OptionRect(const char* key) const {
    const auto at = OptionAt(key);
    if (!at) return std::nullopt;
    // Four words in the order left, top, right, bottom.
    return Rect{WordArg(*at + 1), WordArg(*at + 2), WordArg(*at + 3), WordArg(*at + 4)};
  }
  bool HasFlag(const char* key) const { return OptionAt(key).has_value(); }

  std::vector<std::int16_t> WordsFrom(std::size_t first) const {
    std::vector<std::int16_t> words;
    // Every remaining token must be a number, so option keywords cannot follow these words.
    for (std::size_t i = first; i < tokens_.size(); ++i) words.push_back(Word(tokens_[i]));
    return words;
  }

  // ---- Settings ----
  void ReadSettings() {
    // Lines up to "end" form one settings file; the tokens serve only to find "end".
    SettingsFile file;
    file.fileName = Arg(1);
    std::string section;
    while (NextLine()) {
      if (tokens_[0] == "end") {
        world_.settings.push_back(std::move(file));
        return;
      }
      // raw_ is used, so values keep their quotes and any '#' after the first token, while lines
      // that tokenize to nothing are already skipped.
      const std::string line = Trim(raw_);
      if (line.front() == '[') {
        if (line.back() != ']') Fail("a section line ends with ]");
        // The section name is what lies between the brackets, not trimmed further.
        section = line.substr(1, line.size() - 2);
        file.Section(section);
        continue;
      }
      const std::size_t equals = line.find('=');
      // A key line before any section line fails.
      if (equals == std::string::npos || section.empty()) Fail("expected [section] or key = value");
      // Split at the first '=', so a value may itself hold '='.
      file.Set(section, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    Fail("settings without end");
  }

  static std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    // Only spaces and tabs are trimmed.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
  }

  SettingsFile ContentsFile() const {
    SettingsFile file;
    file.fileName = contentsFile_;
    // For each disc in number order: a DiscN section naming its label, and a section named by the
    // label giving its number.
    for (const auto& [number, label] : discLabels_) {
      file.Set("Disc" + std::to_string(number), "Name", label);
      file.Set(label, "Disc", std::to_string(number));
    }
    for (const auto& [name, paths] : stackArchives_) {
      // A stack with no archive on a disc is put on disc 1; otherwise on the highest disc among
      // its archives.
      file.Set(name, "Disc", std::to_string(stackDiscs_.count(name) != 0 ? stackDiscs_.at(name) : 1));
      // File_0, File_1 and so on follow the stack's archive lines and hold the names as written,
      // without the disc folder.
      for (std::size_t i = 0; i < paths.size(); ++i) file.Set(name, "File_" + std::to_string(i), paths[i]);
    }
    return file;
  }

  // Game disc N has the label; its files are written into its folder,
  // which is made even when it holds nothing.
  void DeclareDisc(std::int16_t number, const std::string& label) {
    // A second contents line also fails here, since it declares disc 1 again.
    if (discLabels_.count(number) != 0) Fail("disc " + std::to_string(number) + " declared twice");
    discLabels_[number] = label;
    // The folder is "discs/" plus the label.
    world_.folders.push_back(DiscFolder(number));
  }
  std::string DiscFolder(std::int16_t number) const { return "discs/" + discLabels_.at(number); }

  // ---- Stacks ----
  void ReadStack() {
    StackState stack;
    stack.name = Arg(1);
    // The stack's own name is always index 0 of its stack list.
    stack.names.IndexOf(kStackNames, stack.name);
    while (NextLine()) {
      const std::string& word = tokens_[0];
      if (word == "end") {
        FinishStack(stack);
        return;
      }
      if (word == "archive") {
        // An archive on a disc is written into the disc's folder; the
        // contents file names it from the disc's root.
        const std::int16_t disc = OptionWord("disc", 0);
        std::string written = Arg(1);
        if (disc != 0) {
          if (discLabels_.count(disc) == 0) Fail("disc " + std::to_string(disc) + " is not declared");
          written = DiscFolder(disc) + "/" + Arg(1);
          stackDiscs_[stack.name] = std::max(stackDiscs_[stack.name], static_cast<int>(disc));
        }
        world_.archives.push_back(WorldArchive{written, {}});
        stack.archivePaths.push_back(Arg(1));
        // Resources that follow go into this archive until the next archive line.
        stack.archive = world_.archives.size() - 1;
        // Only the stack's first archive is remembered; FinishStack puts the name lists and remap
        // there.
        if (!firstArchive_.count(stack.name)) firstArchive_[stack.name] = *stack.archive;
        continue;
      }
      // Every statement other than an archive line needs a current archive.
      if (!stack.archive) Fail("a stack's resources need an archive line first");
      if (word == "names") {
        const NameKind kind = KindOf(Arg(1));
        // A names line fixes indices in its order before anything else mentions those names.
        for (std::size_t i = 2; i < tokens_.size(); ++i) stack.names.IndexOf(kind, tokens_[i]);
      } else if (word == "card") {
        ReadCard(stack);
      } else if (word == "bitmap") {
        ReadBitmap(stack);
      } else if (word == "tone") {
        ReadTone(stack);
      } else if (word == "mpegsound") {
        ReadMpegSound(stack);
      } else if (word == "music") {
        ReadMusic(stack);
      } else if (word == "movie") {
        ReadMovie(stack);
      } else if (word == "sfxe") {
        const Rect rect = OptionRect("rect").value_or(kWholeView);
        const bool ripple = HasFlag("ripple");
        // Defaults are the whole view, 15 fps and 8 frames, with amplitude 3 for a ring ripple and
        // 2 otherwise.
        const WaterEffect effect =
            ripple ? MakeRingRipple(rect, OptionWord("fps", 15), OptionWord("frames", 8), OptionWord("amplitude", 3))
                   : MakeRippleWater(rect, OptionWord("fps", 15), OptionWord("frames", 8), OptionWord("amplitude", 2));
        Add(stack, "SFXE", WordArg(1), EncodeWaterEffect(effect));
      } else {
        Fail("unknown stack statement \"" + word + "\"");
      }
    }
    Fail("stack without end");
  }

  NameKind KindOf(const std::string& word) const {
    for (int k = 0; k < kNameKinds; ++k)
      if (word == kNameKindWords[k]) return static_cast<NameKind>(k);
    Fail("unknown name list \"" + word + "\"");
  }

  WorldResource& Add(StackState& stack, const char (&type)[5], std::int32_t id, Bytes data) {
    // Ids must be 0 to 65535, and a type and id may appear once per archive; the same pair in
    // another archive is allowed.
    if (id < 0 || id > 0xFFFF) Fail("resource id " + std::to_string(id) + " out of range");
    std::vector<WorldResource>& resources = world_.archives[*stack.archive].resources;
    for (const WorldResource& r : resources)
      if (r.type == ResTypeFromText(type) && r.id == id) Fail(std::string(type) + " " + std::to_string(id) + " twice");
    // Returns the new resource so callers can set its name or placement; the reference lasts only
    // until the next resource is added to that archive.
    return resources.emplace_back(
        WorldResource{ResTypeFromText(type), static_cast<std::uint16_t>(id), "", std::move(data)});
  }

  void FinishStack(StackState& stack) {
    if (!stack.archive) Fail("stack " + stack.name + " has no archive");
    // Names and the remap go into the stack's first archive.
    WorldArchive& first = world_.archives[firstArchive_[stack.name]];
    // Five NAME resources, ids 1 to 5 in NameKind order, added without Add's duplicate check.
    for (int k = 0; k < kNameKinds; ++k)
      first.resources.push_back(WorldResource{ResTypeFromText("NAME"), static_cast<std::uint16_t>(k + 1), "",
                                              EncodeNames(stack.names.List(static_cast<NameKind>(k)))});
    std::vector<std::int32_t> ids;
    // One slot per card index up to the highest, with card n at slot n-1 and gaps left 0: cards 1
    // and 3 with ids 1 and 70 give {1, 0, 70}.
    if (!stack.globalIds.empty()) ids.resize(static_cast<std::size_t>(stack.globalIds.rbegin()->first), 0);
    for (const auto& [index, id] : stack.globalIds) ids[static_cast<std::size_t>(index) - 1] = id;
    first.resources.push_back(WorldResource{ResTypeFromText("RMAP"), 1, "", EncodeRemap(ids)});
    // Kept in stack order for the contents file.
    stackArchives_.emplace_back(stack.name, stack.archivePaths);
  }

  // ---- Cards ----
  void ReadCard(StackState& stack) {
    const std::int16_t index = WordArg(1);
    if (index < 1) Fail("card indexes start at 1");
    CardSpec card;
    if (const auto name = OptionText("name")) card.nameIndex = stack.names.IndexOf(kCardNames, *name);
    card.zipFlag = HasFlag("zip") ? 1 : 0;
    // The global id defaults to the card index and may be any 32-bit number.
    stack.globalIds[index] = OptionText("id") ? Number(*OptionText("id")) : index;
    std::vector<HotspotSpec> hotspots;
    game::CardLists lists;
    bool ended = false;
    // Ends on the card's own "end"; running out of lines leaves ended false.
    while (!ended && NextLine()) {
      const std::string& word = tokens_[0];
      if (word == "end") {
        ended = true;
        continue;
      }
      if (word == "script") {
        const std::int16_t event = EventOf(Arg(1), kCardEvents);
        card.scripts.push_back(EventScript{event, ReadScript(stack)});
      } else if (word == "hotspot") {
        hotspots.push_back(ReadHotspot(stack));
      } else if (word == "picture") {
        lists.pictures.push_back({WordArg(1), WordArg(2), OptionRect("rect").value_or(kWholeView)});
      } else if (word == "movie") {
        const std::vector<std::int16_t> words = WordsFrom(2);
        // Exactly MovieSetup::kWords words must follow the movie's index.
        if (words.size() != game::MovieSetup::kWords) Fail("a movie entry has ten words after its index");
        lists.movies.push_back({WordArg(1), game::MovieSetup::FromWords(std::span<const std::int16_t, 10>(words))});
      } else if (word == "sounds") {
        // The set's options and sounds come from this same line.
        lists.sounds.push_back(game::SoundEntry{WordArg(1), ReadSoundSet(), {}});
      } else if (word == "switch") {
        lists.switches.push_back({WordArg(1), WordArg(2), static_cast<std::uint16_t>(WordArg(3))});
      } else if (word == "water") {
        // The third field of a water entry is always 0.
        lists.waters.push_back({WordArg(1), WordArg(2), 0});
      } else if (word == "anim") {
        const std::vector<std::int16_t> words = WordsFrom(2);
        if (words.size() != 5) Fail("an anim entry has five words after its index");
        game::AnimEntry entry{WordArg(1), {}};
        std::copy(words.begin(), words.end(), entry.words.begin());
        lists.anims.push_back(entry);
      } else {
        Fail("unknown card statement \"" + word + "\"");
      }
    }
    if (!ended) Fail("card without end");
    // CARD and HSPT are always written; each list record only when it has entries.
    Add(stack, "CARD", index, EncodeCard(card));
    // A card the player only passes through has no hotspots: an empty list,
    // not a missing record, which the game reports as damage.
    Add(stack, "HSPT", index, EncodeHotspots(hotspots));
    if (!lists.pictures.empty()) Add(stack, "PLST", index, EncodePictureList(lists.pictures));
    if (!lists.movies.empty()) Add(stack, "MLST", index, EncodeMovieList(lists.movies));
    if (!lists.sounds.empty()) Add(stack, "SLST", index, EncodeSoundList(lists.sounds));
    if (!lists.switches.empty()) Add(stack, "BLST", index, EncodeSwitchList(lists.switches));
    if (!lists.waters.empty()) Add(stack, "FLST", index, EncodeWaterList(lists.waters));
    if (!lists.anims.empty()) Add(stack, "ALST", index, EncodeAnimList(lists.anims));
  }

  template <std::size_t N>
  std::int16_t EventOf(const std::string& word, const EventName (&events)[N]) const {
    for (const EventName& event : events)
      if (word == event.word) return event.event;
    // An event word that is not in the table is read as a number, so "12" gives event 12.
    return Word(word);
  }

  HotspotSpec ReadHotspot(StackState& stack) {
    HotspotSpec hotspot;
    hotspot.blstId = static_cast<std::uint16_t>(WordArg(1));
    if (const auto name = OptionText("name")) hotspot.nameIndex = stack.names.IndexOf(kHotspotNames, *name);
    const auto rect = OptionRect("rect");
    if (!rect) Fail("a hotspot needs a rect");
    hotspot.rect = *rect;
    hotspot.cursorId = OptionWord("cursor", 0);
    hotspot.hotspotIndex = OptionWord("index", 0);
    hotspot.transitionOffset = OptionWord("transition", 0);
    hotspot.flags = static_cast<std::uint16_t>(OptionWord("flags", 0));
    while (NextLine()) {
      if (tokens_[0] == "end") return hotspot;
      // Only script blocks may stand inside a hotspot.
      if (tokens_[0] != "script") Fail("a hotspot holds scripts only");
      const std::int16_t event = EventOf(Arg(1), kHotspotEvents);
      hotspot.scripts.push_back(EventScript{event, ReadScript(stack)});
    }
    Fail("hotspot without end");
  }

  // "fade F loop L scale S hold H : ID VOLUME BALANCE ..." from the line.
  game::SoundSet ReadSoundSet() const {
    game::SoundSet set;
    // Defaults are fade 0, loop 0, scale 256 and hold 0.
    set.fadeFlags = OptionWord("fade", 0);
    set.loop = OptionWord("loop", 0);
    set.volumeScale = OptionWord("scale", 256);
    set.hold = OptionWord("hold", 0);
    const auto colon = std::find(tokens_.begin(), tokens_.end(), ":");
    if (colon == tokens_.end()) Fail("a sound set lists its sounds after \":\"");
    const std::size_t first = static_cast<std::size_t>(colon - tokens_.begin()) + 1;
    // The words after ':' must come in whole triples; none at all gives an empty set.
    if ((tokens_.size() - first) % 3 != 0) Fail("each sound of a set is ID VOLUME BALANCE");
    for (std::size_t i = first; i < tokens_.size(); i += 3) {
      set.soundIds.push_back(Word(tokens_[i]));
      set.volumes.push_back(Word(tokens_[i + 1]));
      set.balances.push_back(Word(tokens_[i + 2]));
      set.reservedPerSound.push_back(0);
    }
    return set;
  }

  // ---- Scripts ----
  Script ReadScript(StackState& stack) {
    Script script;
    while (NextLine()) {
      if (tokens_[0] == "end") {
        // Each card and hotspot script is also kept encoded, in reading order, for DumpResources;
        // commands nested in a case are inside their script.
        world_.scripts.push_back(EncodeScript(script));
        return script;
      }
      script.push_back(ReadCommand(stack));
    }
    Fail("script without end");
  }

  // Variables are names in the stack's variable list, indexed by first mention.
  std::int16_t Variable(StackState& stack, std::size_t i) { return stack.names.IndexOf(kVariableNames, Arg(i)); }

  ScriptCommand ReadCommand(StackState& stack) {
    const std::string word = tokens_[0];
    if (word == "goto") return GotoCommand(WordArg(1));
    // The target stack's name goes into this stack's stack list, so it may name a stack not yet
    // read; the card is a 32-bit number.
    if (word == "gostack") return GoStackCommand(stack.names.IndexOf(kStackNames, Arg(1)), Number(Arg(2)));
    if (word == "soundset") return BackgroundSoundCommand(ReadSoundSet());
    if (word == "sound") return ForegroundSoundCommand(WordArg(1), WordArg(2), HasFlag("deferred"));
    if (word == "stopsounds") {
      const std::string& what = Arg(1);
      // "all", "fore" and "back" give 0, 1 and 2; any other word is read as a number.
      return StopSoundsCommand(what == "all" ? 0 : what == "fore" ? 1 : what == "back" ? 2 : Word(what));
    }
    if (word == "case") return ReadCase(stack);
    if (word == "set") return SimpleCommand(7, {Variable(stack, 1), WordArg(2)});
    if (word == "add") return SimpleCommand(24, {Variable(stack, 1), WordArg(2)});
    if (word == "sub") return SimpleCommand(25, {Variable(stack, 1), WordArg(2)});
    if (word == "external") {
      // The external's name index comes first, then its numeric arguments.
      std::vector<std::int16_t> words{stack.names.IndexOf(kExternalNames, Arg(1))};
      for (std::int16_t argument : WordsFrom(2)) words.push_back(argument);
      return SimpleCommand(17, words);
    }
    // "op N words..." writes any opcode with its words unchecked.
    if (word == "op") return SimpleCommand(WordArg(1), WordsFrom(2));
    struct Simple {
      const char* word;
      std::int16_t opcode;
    };
    static constexpr Simple kSimple[] = {
        {"bitmap", 0},     {"bitmaprect", 1}, {"enable", 9}, {"disable", 10}, {"cursor", 13},  {"sleep", 14},
        {"effect", 18},    {"refresh", 19},   {"lock", 20},  {"unlock", 21},  {"picture", 39}, {"playsounds", 40},
        {"playmovie", 41}, {"switch", 43},    {"water", 44}, {"zip", 45},
    };
    for (const Simple& simple : kSimple)
      if (word == simple.word) return SimpleCommand(simple.opcode, WordsFrom(1));
    Fail("unknown command \"" + word + "\"");
  }

  ScriptCommand ReadCase(StackState& stack) {
    const std::int16_t variable = Variable(stack, 1);
    std::vector<ScriptCase> cases;
    while (NextLine()) {
      if (tokens_[0] == "end") return CaseCommand(variable, std::move(cases));
      if (tokens_[0] == "when") {
        // "when default" takes kDefaultCase; otherwise the word is the value matched.
        cases.push_back(ScriptCase{Arg(1) == "default" ? kDefaultCase : WordArg(1), {}});
        continue;
      }
      if (cases.empty()) Fail("a case's commands follow a when line");
      // ReadCommand is recursive, so a case may hold another case.
      cases.back().list.push_back(ReadCommand(stack));
    }
    Fail("case without end");
  }

  // ---- Pictures and sounds ----
  // Draws the statements up to "end" into the picture.
  void ReadDrawing(Picture16& picture, const char* what) {
    while (NextLine()) {
      const std::string& word = tokens_[0];
      if (word == "end") return;
      if (word == "fill") {
        // Fills the whole picture with one 16-bit colour.
        std::fill(picture.pixels.begin(), picture.pixels.end(), static_cast<std::uint16_t>(WordArg(1)));
      } else if (word == "rect" || word == "gradient") {
        // Clipped to the picture with right and bottom exclusive; a rect lying outside it draws
        // nothing.
        const int left = std::max<int>(0, WordArg(1)), top = std::max<int>(0, WordArg(2));
        const int right = std::min<int>(picture.width, WordArg(3)), bottom = std::min<int>(picture.height, WordArg(4));
        const auto from = static_cast<std::uint16_t>(WordArg(5));
        // A plain rect is a gradient from one colour to itself.
        const auto to = word == "gradient" ? static_cast<std::uint16_t>(WordArg(6)) : from;
        for (int y = top; y < bottom; ++y)
          for (int x = left; x < right; ++x) picture.At(x, y) = Blend(from, to, y - top, bottom - top);
      } else {
        Fail(std::string("unknown ") + what + " statement \"" + word + "\"");
      }
    }
    Fail(std::string(what) + " without end");
  }

  void ReadBitmap(StackState& stack) {
    // Picture ids run up to 65535 (the console's pictures lie above 32767).
    const std::int32_t id = Number(Arg(1));
    const std::string coding = Arg(2);
    Picture16 picture(static_cast<std::uint16_t>(WordArg(3)), static_cast<std::uint16_t>(WordArg(4)));
    const std::string name = OptionText("name").value_or("");
    ReadDrawing(picture, "bitmap");
    // The name is set on the resource Add just returned.
    Add(stack, "tBMP", id, EncodePicture(picture, coding)).name = name;
    // The drawn picture is also kept with its archive path, before any coding.
    world_.pictures.push_back(
        WorldPicture{world_.archives[*stack.archive].path, static_cast<std::uint16_t>(id), picture});
  }

  // The 5-5-5 colour step of `step` out of `steps` from one colour to another.
  static std::uint16_t Blend(std::uint16_t from, std::uint16_t to, int step, int steps) {
    // Per channel a + (b - a) * step / (steps - 1), truncated: 0 to 31 over 4 rows gives 0, 10,
    // 20, 31. Bit 15 is dropped unless the colours are equal.
    if (from == to || steps <= 1) return from;
    std::uint16_t out = 0;
    for (int shift : {10, 5, 0}) {
      const int a = from >> shift & 0x1F, b = to >> shift & 0x1F;
      out |= static_cast<std::uint16_t>((a + (b - a) * step / (steps - 1)) << shift);
    }
    return out;
  }

  Bytes EncodePicture(const Picture16& picture, const std::string& coding) const {
    // Every coding other than "card" goes through the bitmap writer as 16-bit pixels, low byte
    // first.
    if (coding == "card") return EncodeCardPicture(picture);
    bmpw::Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.bitsPerPixel = 16;
    image.pixels.reserve(picture.pixels.size() * 2);
    for (std::uint16_t pixel : picture.pixels) {
      image.pixels.push_back(static_cast<std::uint8_t>(pixel));
      image.pixels.push_back(static_cast<std::uint8_t>(pixel >> 8));
    }
    bmpw::WriteOptions options;
    if (coding == "rle") {
      options.rows = bmpw::RowCoding::kRunLength;
    } else if (coding == "lz") {
      options.lzBits = 12;
    } else if (coding != "plain") {
      // "plain" keeps the default write options.
      Fail("unknown bitmap coding \"" + coding + "\" (card, plain, rle, lz)");
    }
    auto record = bmpw::EncodeBitmap(image, options);
    // An empty result means the image cannot be written in that coding.
    if (!record) Fail("the bitmap cannot be written in that coding");
    return *record;
  }

  // "movie ID WIDTH HEIGHT [fps F] [form moov|avi] [name NAME]", then its
  // frames (each drawn over the one before it) and at most one sound, up to
  // "end".
  void ReadMovie(StackState& stack) {
    const std::int16_t id = WordArg(1);
    const std::string name = OptionText("name").value_or("");
    MovieSpec movie;
    movie.width = static_cast<std::uint16_t>(WordArg(2));
    movie.height = static_cast<std::uint16_t>(WordArg(3));
    // The size must be 1 x 1 to 608 x 392, the whole view.
    if (movie.width == 0 || movie.height == 0 || movie.width > kWholeView.right || movie.height > kWholeView.bottom)
      Fail("a movie is 1 x 1 to 608 x 392 pixels");
    const std::int16_t fps = OptionWord("fps", 10);
    if (fps < 1 || fps > 60) Fail("a movie shows 1 to 60 frames per second");
    movie.framesPerSecond = static_cast<std::uint16_t>(fps);
    const std::string form = OptionText("form").value_or("moov");
    if (form != "moov" && form != "avi" && form != "mpeg")
      Fail("unknown movie form \"" + form + "\" (moov, avi, mpeg)");
    movie.form = form == "avi" ? MovieForm::kAvi : form == "mpeg" ? MovieForm::kMpeg : MovieForm::kMovieAtoms;
    // The stream is read as soon as the movie line is read, so a missing file fails on that line.
    if (movie.form == MovieForm::kMpeg) movie.stream = ReadMpegStream(OptionText("stream"));
    // One picture carries on across frames, so each frame draws over the last.
    Picture16 picture(movie.width, movie.height);
    while (NextLine()) {
      const std::string& word = tokens_[0];
      // In an MPEG movie any line but "end" fails, since its pictures and sound are in the stream.
      if (word != "end" && movie.form == MovieForm::kMpeg) Fail("an MPEG movie's pictures and sound are in its stream");
      if (word == "end") {
        if (movie.frames.empty() && movie.form != MovieForm::kMpeg) Fail("a movie needs a frame");
        // Encoded for offset 0 so the archive can be written; the closure holds a copy of the
        // movie and rebuilds it for the offset where it lands (see PlaceResources).
        WorldResource& resource = Add(stack, "tMOV", id, EncodeWorldMovie(movie, 0));
        resource.name = name;
        resource.placed = [movie](std::uint32_t offset) { return EncodeWorldMovie(movie, offset); };
        world_.movies.push_back(
            WorldMovie{world_.archives[*stack.archive].path, static_cast<std::uint16_t>(id), movie});
        return;
      }
      if (word == "frame") {
        const std::int16_t count = OptionWord("count", 1);
        if (count < 1) Fail("a frame is shown at least once");
        ReadDrawing(picture, "frame");
        // Each frame stores a copy of the picture as drawn so far.
        movie.frames.push_back(MovieFrame{picture, static_cast<std::uint16_t>(count)});
      } else if (word == "sound") {
        const std::int16_t rate = OptionWord("rate", 11025);
        // The rate is a signed word, so 32767 is the highest; 40000 wraps negative and fails here.
        if (rate < 1000) Fail("a movie's sound has 1000 to 32767 samples per second");
        const std::int16_t hertz = WordArg(1);
        if (hertz < 1) Fail("a movie's sound needs a pitch");
        // A later sound line replaces an earlier one.
        movie.tone =
            MovieTone{static_cast<std::uint16_t>(hertz), static_cast<std::uint16_t>(rate), OptionWord("volume", 8000)};
      } else {
        Fail("unknown movie statement \"" + word + "\"");
      }
    }
    Fail("movie without end");
  }

  // One of the MPEG test movies the build encodes, by its file name.
  Bytes ReadMpegStream(const std::optional<std::string>& name) {
    // A name with '/' is refused, so the file stays in the build's stream folder.
    if (!name || name->empty() || name->find('/') != std::string::npos) Fail("an MPEG movie names its stream file");
    return ReadBuiltFile(std::string(VELMOR_WORLD_MPEG_STREAMS) + "/" + *name);
  }

  // An MPEG stream the build made for the world, whole.
  Bytes ReadBuiltFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read the MPEG stream " + path);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable.
    if (bytes.empty()) Fail("cannot read the MPEG stream " + path);
    return bytes;
  }

  // "mpegsound ID STREAM [loop] [name NAME]": one of the MPEG audio streams
  // the build encodes for the world, as a sound of encoding 2 that decodes
  // to every sample of its whole frames.
  void ReadMpegSound(StackState& stack) {
    const std::string name = Arg(2);
    if (name.empty() || name.find('/') != std::string::npos) Fail("an MPEG sound names its stream file");
    Bytes stream = ReadBuiltFile(std::string(VELMOR_WORLD_MPEG_AUDIO) + "/" + name);
    const std::optional<moview::MpegAudioFrames> frames = moview::FindMpegAudioFrames(stream);
    // The rate must fit 16 bits and the sample count 32 bits for the sound writer.
    if (!frames || frames->sampleRate > 0xFFFF || frames->samples > 0xFFFFFFFF)
      Fail("the MPEG sound " + name + " holds no MPEG-1 audio frames");
    // Cut to the bytes of whole audio frames, matching the sample count.
    stream.resize(frames->bytes);
    const auto samples = static_cast<std::uint32_t>(frames->samples);
    sndw::WaveParts parts = sndw::MpegSound(static_cast<std::uint16_t>(frames->sampleRate), frames->channels, samples,
                                            std::move(stream));
    // The loop spans every sample, from 0 to the count.
    if (HasFlag("loop")) parts.loop = sndw::Loop{0xFFFF, 0, samples};
    auto wave = sndw::WriteWave(parts);
    if (!wave) Fail("the sound cannot be written");
    Add(stack, "tWAV", WordArg(1), *wave).name = OptionText("name").value_or("");
  }

  void ReadTone(StackState& stack) {
    // Parsed by Number, so the pitch is a whole number of hertz.
    const double hertz = Number(Arg(2));
    const std::int32_t ms = Number(Arg(3));
    // A signed word, so at most 32767 samples per second.
    const std::int16_t rate = OptionWord("rate", 22050);
    const double volume = OptionWord("volume", 8000);
    if (ms <= 0 || rate <= 0) Fail("a tone needs a length and a rate");
    // Computed in 64 bits: 22050 per second for 500 ms gives 11025 frames; a very short tone can
    // round down to 0.
    const auto frames = static_cast<std::size_t>(std::int64_t{rate} * ms / 1000);
    const std::vector<std::int16_t> samples = SineTone(hertz, static_cast<std::uint32_t>(rate), frames, volume);
    sndw::WaveParts parts = sndw::Pcm16Sound(static_cast<std::uint16_t>(rate), 1, samples);
    if (HasFlag("loop")) parts.loop = sndw::Loop{0xFFFF, 0, static_cast<std::uint32_t>(frames)};
    auto wave = sndw::WriteWave(parts);
    if (!wave) Fail("the sound cannot be written");
    Add(stack, "tWAV", WordArg(1), *wave).name = OptionText("name").value_or("");
  }

  // "music ID [division TICKS]", then each track ("track" and its events
  // in sndw's text form, one a line) up to "end": a MIDI sequence in the
  // sound resource type.
  void ReadMusic(StackState& stack) {
    // Track lines are only collected here and parsed at "end", so an error in a MIDI event is
    // reported on the "end" line.
    const std::int16_t id = WordArg(1);
    sndw::MidiParts parts;
    const std::int16_t division = OptionWord("division", 96);
    if (division < 1) Fail("a MIDI sequence has 1 to 32767 ticks a quarter note");
    parts.division = static_cast<std::uint16_t>(division);
    std::vector<std::string> tracks;
    while (NextLine()) {
      if (tokens_[0] == "end") {
        if (tracks.empty()) Fail("a MIDI sequence needs a track");
        for (const std::string& text : tracks) {
          std::string error;
          auto track = sndw::MidiTrackFromText(text, &error);
          if (!track) Fail("a MIDI track, " + error);
          parts.tracks.push_back(std::move(*track));
        }
        auto resource = sndw::WriteMidi(parts);
        if (!resource) Fail("the MIDI sequence cannot be written");
        Add(stack, "tWAV", id, *resource);
        return;
      }
      if (tokens_[0] == "track") {
        tracks.emplace_back();
      } else {
        if (tracks.empty()) Fail("a MIDI event before its \"track\" line");
        // The raw line is kept for the MIDI text parser.
        tracks.back() += raw_ + "\n";
      }
    }
    Fail("a MIDI sequence without its \"end\"");
  }

  // What EndInclude restores: the outer stream, its name and its line number.
  struct Included {
    std::unique_ptr<std::ifstream> file;
    std::istream* outer;
    std::string outerSource;
    int outerLine;
  };
  static constexpr std::size_t kMostNestedIncludes = 8;

  // Either the caller's stream or the innermost included file's.
  std::istream* in_;
  std::vector<Included> included_;
  std::string source_;
  int lineNumber_ = 0;
  std::string raw_;
  Tokens tokens_;
  World world_;
  std::string contentsFile_;
  // Ordered by disc number, the order the contents file lists them.
  std::map<std::int16_t, std::string> discLabels_;
  // The highest disc each stack has an archive on.
  std::map<std::string, int> stackDiscs_;
  std::vector<std::pair<std::string, std::vector<std::string>>> stackArchives_;
  // Each stack name's first archive, as an index into world_.archives.
  std::map<std::string, std::size_t> firstArchive_;
  // Resources outside every stack go into the last archive named there.
  StackState loose_;
};

}  // namespace

// A fresh reader per call, so no state carries between descriptions.
World ReadWorldText(std::istream& in, const std::string& sourceName) { return WorldReader(in, sourceName).Read(); }

}  // namespace worldw
