/*
 * Draws debugging text into a strip of the display's buffer page and copies that strip to the
 * window; it also frames the current card's hotspots straight on the window, labelled with where
 * their scripts go. The constructor takes both ports, makes the overlay's font, sets green as the
 * pen colour and blacks the strip; the destructor puts the buffer's earlier colour and font back
 * and frees the font. DrawCardInfo, DrawMovieInfo and DrawProcessorInfo build their text with the
 * static Text methods, draw it in the buffer, then copy source_ to destination_ on the window.
 * Without both ports every draw method returns at once.
 */
#include "cluster/text_overlay.h"

#include <cstdio>
#include <vector>

#include "card/card.h"
#include "card/hotspot.h"
#include "cluster/cluster.h"
#include "display/display.h"
#include "pages/port_scope.h"
#include "script/commands.h"
#include "settings/system_info.h"
#include "stack/stack.h"
#include "state/state_mgr.h"
#include "utilities/game_media.h"
#include "window/window.h"

namespace game {
namespace {

constexpr char kFace[] = "arial";
constexpr std::int16_t kFontSize = 10;
constexpr std::int16_t kFrameWidth = 608;

GfxPort* PortOf(TPage* page) { return page != nullptr ? page->GetPort() : nullptr; }

GfxColor Black() {
  GfxColor black;
  black.SetRGB(0);
  return black;
}

// The test is half-open: a point on the right or bottom edge is outside, so with left 10 and right
// 20, x 20 misses.
bool Contains(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

void DrawTextAt(std::int16_t x, std::int16_t y, const std::string& text) {
  gfxMoveTo(x, y);
  gfxDrawText(text.c_str(), static_cast<std::uint16_t>(text.size()), 0);
}

// Where a hotspot's click leads: each go-to-stack and go-to-card command of
// its mouse-down scripts, or of its mouse-up scripts when it has none.
struct Destinations {
  std::vector<std::string> stacks;
  std::vector<std::string> cards;
};

// A GoStackCommand to stack 2, global card 15 becomes "S2C15", and a GotoCommand to card index 4
// becomes "G4"; other commands add nothing. Mouse-up scripts are read only when there are no
// mouse-down ones.
Destinations DestinationsOf(const AHotspot& hotspot) {
  ACommandList list = hotspot.GetScripts(kHotspotMouseDown);
  if (list.Count() == 0) list = hotspot.GetScripts(kHotspotMouseUp);
  Destinations found;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const ACommand* command = list.GetAt(i);
    if (const auto* go = dynamic_cast<const GoStackCommand*>(command))
      found.stacks.push_back("S" + std::to_string(go->stack()) + "C" + std::to_string(go->globalCardId()));
    else if (const auto* go = dynamic_cast<const GotoCommand*>(command))
      found.cards.push_back("G" + std::to_string(go->cardIndex()));
  }
  return found;
}

// A label on a black box of its width plus 2 and 9 rows, its pen penDrop
// rows below the box's top.
void DrawLabel(const std::string& label, std::int16_t left, std::int16_t top, std::int16_t penDrop) {
  const std::int16_t width = gfxTextWidth(label.c_str(), static_cast<std::uint16_t>(label.size()));
  // A negative text width counts as 0. With left 100, top 50 and a width of 20, the box spans 100
  // to 122 across and 50 to 59 down, and the pen starts at x 102.
  const Rect box{left, top, static_cast<std::int16_t>(left + (width > 0 ? width : 0) + 2),
                 static_cast<std::int16_t>(top + kOverlayLineHeight)};
  gfxFillRect(&box, Black(), kGfxModeCopy);
  DrawTextAt(static_cast<std::int16_t>(left + 2), static_cast<std::int16_t>(top + penDrop), label);
}

}  // namespace

GfxColor OverlayColor(std::uint32_t rgb) {
  GfxColor color;
  // Swaps the red and blue bytes, so 0x00RRGGBB goes to SetRGB as 0x00BBGGRR: kOverlayGreen
  // 0x32FF64 becomes 0x64FF32.
  color.SetRGB((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
  return color;
}

ATextOverlay::ATextOverlay(ACluster& cluster, std::int16_t lines, std::int16_t firstLine) : cluster_(cluster) {
  // With 3 lines the strip runs from row 392 to 419 in the buffer; with firstLine 1 it lands on
  // the window from 401 to 428.
  source_ = Rect{0, kOverlayTop, kFrameWidth, static_cast<std::int16_t>(kOverlayTop + kOverlayLineHeight * lines)};
  destination_ = source_;
  destination_.top = static_cast<std::int16_t>(destination_.top + kOverlayLineHeight * firstLine);
  destination_.bottom = static_cast<std::int16_t>(destination_.bottom + kOverlayLineHeight * firstLine);
  if (const ADisplay* display = cluster.GetDisplay()) {
    window_ = PortOf(display->GetWindowPage());
    buffer_ = PortOf(display->GetBufferPage());
  }
  // Both ports are kept or neither is: a null buffer_ is what every later method and the
  // destructor test for to do nothing.
  if (window_ == nullptr || buffer_ == nullptr) {
    window_ = buffer_ = nullptr;
    return;
  }
  // The gfx calls below take no port; they are made while turn holds the buffer.
  const PortScope turn(buffer_);
  font_ = gfxNewFont(kFace, kFontSize, 0);
  // The font and the green pen stay set on the buffer for the overlay's life, so DrawAt draws in
  // them. The font and colour they replace are kept for the destructor.
  previousFont_ = gfxSetFont(font_);
  gfxSetForeColor(&previousColor_, OverlayColor(kOverlayGreen));
  gfxFillRect(&source_, Black(), kGfxModeCopy);
}

ATextOverlay::~ATextOverlay() {
  if (buffer_ != nullptr) {
    const PortScope turn(buffer_);
    // Only what the constructor replaced is put back, and the overlay's font is disposed of only
    // after the earlier font is current again.
    if (!previousColor_.IsNone()) gfxSetForeColor(nullptr, previousColor_);
    if (previousFont_ != kGfxFontFailed) gfxSetFont(previousFont_);
    if (font_ != nullptr) gfxDisposeFont(font_);
  }
}

std::string ATextOverlay::CardInfoText(ACluster& cluster) {
  const AStack* stack = cluster.GetStack();
  const ACard* card = stack != nullptr ? stack->GetCard() : nullptr;
  AStateMgr* state = cluster.GetStateMgr();
  if (stack == nullptr || card == nullptr || state == nullptr) return {};
  // The number after the stack name comes from the state manager's CurrentCardID, while
  // TolvarCardID is the card's own index remapped by the stack.
  const std::int32_t cardIndex = state->GetValue("CurrentCardID").Get();
  const Point mouse = stack->GetMousePoint();
  // snprintf cuts this first part at 159 characters.
  char text[160];
  std::snprintf(text, sizeof text, "Stack/Card: %s%d,  TolvarCardID: %u,  Mouse Pos: (%d,%d)", stack->GetName(),
                cardIndex, static_cast<unsigned>(stack->RemapIndexToID(card->GetIndex())), mouse.x, mouse.y);
  std::string line = text;
  const auto& hotspots = card->GetHotspotList();
  // A card without hotspots gets no hotspot part. Otherwise every hit id is followed by ", ", and
  // the part may list no ids at all.
  if (hotspots.empty()) return line;
  line += ",  Hotspots hit: ";
  for (const auto& hotspot : hotspots)
    if (Contains(hotspot->GetRect(), mouse)) line += std::to_string(hotspot->GetId()) + ", ";
  return line;
}

std::string ATextOverlay::MovieInfoText() {
  GameMedia* media = GetGameMedia();
  std::string line;
  if (media == nullptr) return line;
  // Codes are tried from 1 upward until FindMovie has no movie for one; the code > 0 test also
  // ends the walk if the counter turns negative.
  for (std::int16_t code = 1; code > 0; ++code) {
    BlockingMovie* movie = media->FindMovie(code);
    if (movie == nullptr) break;
    if (movie->IsPlaying()) line += "Movie: " + std::to_string(code) + ",  ";
  }
  return line;
}

std::string ATextOverlay::ProcessorInfoText(std::uint16_t processorType, bool mmx) {
  return "Processor type: " + std::to_string(processorType) + (mmx ? ",  MMX: TRUE" : ",  MMX: FALSE");
}

// DrawAt does not clear, so the text is drawn over what the row already shows; DrawProcessorInfo
// and DrawMovieInfo share one row.
void ATextOverlay::DrawCardInfo() { DrawAt(kOverlayCardY, CardInfoText(cluster_)); }

void ATextOverlay::DrawProcessorInfo() {
  const SystemInfo system;
  DrawAt(kOverlayInfoY, ProcessorInfoText(system.GetProcessorType(), system.HasMMX()));
}

void ATextOverlay::DrawMovieInfo() { DrawAt(kOverlayInfoY, MovieInfoText()); }

void ATextOverlay::DrawTextLine(const char* text, GfxColor color) {
  if (buffer_ == nullptr) return;
  const PortScope turn(buffer_);
  // The whole strip is blacked before the line is drawn, and the pen colour is put back after it,
  // so later DrawAt calls keep the constructor's green.
  gfxFillRect(&source_, Black(), kGfxModeCopy);
  GfxColor previous;
  gfxSetForeColor(&previous, color);
  DrawTextAt(0, kOverlayTextY, text != nullptr ? text : "");
  if (!previous.IsNone()) gfxSetForeColor(nullptr, previous);
  CopyToWindow();
}

void ATextOverlay::DrawAt(std::int16_t y, const std::string& text) {
  if (buffer_ == nullptr) return;
  const PortScope turn(buffer_);
  DrawTextAt(0, y, text);
  CopyToWindow();
}

// The source_ area of the buffer goes to destination_ on the window, its size unchanged.
void ATextOverlay::CopyToWindow() { gfxCopyBits(window_, buffer_, &destination_, &source_, kGfxModeCopy); }

// Unlike the text lines, this draws on the window port directly, with a font it makes and frees
// itself.
void ATextOverlay::DrawHotspotBoxes() {
  const AStack* stack = cluster_.GetStack();
  const ACard* card = stack != nullptr ? stack->GetCard() : nullptr;
  if (window_ == nullptr || card == nullptr) return;
  const PortScope turn(window_);
  GfxFont* font = gfxNewFont(kFace, kFontSize, 0);
  GfxFont* previousFont = gfxSetFont(font);
  GfxColor previousColor;
  bool first = true;
  for (const auto& hotspot : card->GetHotspotList()) {
    GfxColor previous;
    gfxSetForeColor(&previous, OverlayColor(hotspot->IsEnabled() ? kOverlayGreen : kOverlayRed));
    // Only the first hotspot's save holds the colour the window had before the loop; each later
    // save holds the previous hotspot's colour.
    if (first) previousColor = previous;
    first = false;
    const Rect& rect = hotspot->GetRect();
    const Destinations destinations = DestinationsOf(*hotspot);
    // Stack labels sit one line below the hotspot's top with their pen 10 rows down, and card
    // labels sit at the top with it 9 rows down, so both kinds can show on one hotspot.
    for (const std::string& label : destinations.stacks)
      DrawLabel(label, rect.left, static_cast<std::int16_t>(rect.top + kOverlayLineHeight), kOverlayLineHeight + 1);
    for (const std::string& label : destinations.cards) DrawLabel(label, rect.left, rect.top, kOverlayLineHeight);
    gfxDrawRect(&rect);
  }
  if (!previousColor.IsNone()) gfxSetForeColor(nullptr, previousColor);
  if (previousFont != kGfxFontFailed) gfxSetFont(previousFont);
  if (font != nullptr) gfxDisposeFont(font);
  // Black is left as the pen colour whether or not a colour was saved.
  gfxSetForeColor(nullptr, Black());
}

}  // namespace game
