/*
 * Turns a LOGFONTA into a face file. A face the program added by name is taken first; otherwise
 * fontconfig picks an installed outline face from an ordered list of families. The list puts the
 * metric-matching substitute for a known Windows name ahead of the name itself, then a generic
 * family from the pitch-and-family bits, then the last resort. fontconfig is started once on first
 * use and finished at process exit, and its answers are cached per family list and style;
 * ResolveFace reaches both under the FreeType lock. Any style the chosen face lacks is reported as
 * embolden or slant, for drawing to make up.
 */
#include "gdi/text/face_resolver.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "gdi/text/face_names.h"
#include "gdi/text/freetype_library.h"

namespace platform::gdi::text {
namespace {

constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";
constexpr const char* kLastResort = "DejaVu Sans";

struct Substitute {
  std::string_view windowsName;
  const char* family;
};

// Families the program names and the installed faces that share their
// metrics (or, for the bitmap system faces, their look).
constexpr std::array kSubstitutes{
    Substitute{"Arial", kSans},           Substitute{"Helvetica", kSans},
    Substitute{"MS Sans Serif", kSans},   Substitute{"Microsoft Sans Serif", kSans},
    Substitute{"MS Shell Dlg", kSans},    Substitute{"System", kSans},
    Substitute{"Small Fonts", kSans},     Substitute{"Times New Roman", kSerif},
    Substitute{"Times", kSerif},          Substitute{"MS Serif", kSerif},
    Substitute{"Courier New", kMono},     Substitute{"Courier", kMono},
    Substitute{"Fixedsys", kMono},        Substitute{"Terminal", kMono},
};

// The free face for a family given only by pitch and family bits.
const char* GenericFamily(BYTE pitchAndFamily) {
  // Fixed pitch in the low two bits wins over the family bits, so FIXED_PITCH | FF_SWISS still
  // gives the mono face.
  if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return kMono;
  if ((pitchAndFamily & 0xF0) == FF_ROMAN) return kSerif;
  return kSans;
}

std::vector<std::string> CandidateFamilies(std::string_view name, BYTE pitchAndFamily) {
  std::vector<std::string> families;
  for (const Substitute& s : kSubstitutes) {
    // The name comparison ignores case and blanks, so "times new roman" with pitch bits 0 gives
    // Liberation Serif, times new roman, Liberation Sans, DejaVu Sans.
    if (SameFaceName(s.windowsName, name)) families.emplace_back(s.family);
  }
  // An empty name adds nothing, which leaves only the generic family and the last resort.
  if (!name.empty()) families.emplace_back(name);
  families.emplace_back(GenericFamily(pitchAndFamily));
  families.emplace_back(kLastResort);
  return families;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig from the first look-up to the end of the process, when its
// caches are given back.
class Fontconfig {
 public:
  Fontconfig() : ready_(FcInit() == FcTrue) {}
  ~Fontconfig() {
    if (ready_) FcFini();
  }
  Fontconfig(const Fontconfig&) = delete;
  Fontconfig& operator=(const Fontconfig&) = delete;
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

bool FontconfigReady() {
  static const Fontconfig fontconfig;
  return fontconfig.ready();
}

std::optional<ResolvedFace> MatchSystemFace(const std::vector<std::string>& families, bool bold, bool italic) {
  if (!FontconfigReady()) return std::nullopt;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  for (const std::string& family : families) {
    // The families go in the order of preference, with the substitute and then the requested name
    // ahead of the fallbacks.
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Outline faces only: bitmap faces come from AddFontResourceA alone.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // fontconfig returns its nearest font, which need not belong to any listed family.
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  // These defaults stand when the match lacks a value: index 0, regular weight, roman slant.
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  ResolvedFace face;
  // Demibold and heavier count as bold, and any slant but roman (italic or oblique) counts as
  // italic, so a demibold face asked for bold is not emboldened again.
  face.file = FaceFile{reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_DEMIBOLD,
                       slant != FC_SLANT_ROMAN};
  face.embolden = bold && !face.file.bold;
  face.slant = italic && !face.file.italic;
  return face;
}

// fontconfig's answers, kept: the installed faces do not change while the
// program runs, and programs make the same fonts again and again.
std::optional<ResolvedFace> CachedSystemFace(const std::vector<std::string>& families, bool bold, bool italic) {
  using Key = std::tuple<std::vector<std::string>, bool, bool>;
  static std::map<Key, std::optional<ResolvedFace>> cache;
  Key key{families, bold, italic};
  // A failed look-up is cached as nullopt as well, so it is not asked of fontconfig again; the key
  // holds its own copy of the family list.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::optional<ResolvedFace> face = MatchSystemFace(families, bold, italic);
  cache.emplace(std::move(key), face);
  return face;
}

}  // namespace

std::optional<ResolvedFace> ResolveFace(const LOGFONTA& logFont) {
  const std::string_view name(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
  const bool bold = logFont.lfWeight >= FW_SEMIBOLD;
  const bool italic = logFont.lfItalic != 0;
  // Added faces are found only by name; a LOGFONT with an empty name never reaches the program's
  // own fonts.
  if (!name.empty()) {
    if (auto added = FindAddedFace(name, bold, italic)) {
      // Same rule as for system faces: bold asked of an added face that is not bold sets embolden,
      // and italic works the same way.
      return ResolvedFace{*added, bold && !added->bold, italic && !added->italic};
    }
  }
  // The lock covers both the static cache and the use of fontconfig.
  auto lock = LockFreeType();
  return CachedSystemFace(CandidateFamilies(name, logFont.lfPitchAndFamily), bold, italic);
}

}  // namespace platform::gdi::text
