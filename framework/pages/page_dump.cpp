// The debug table of a page's visible list, written to the debug log while
// the log's switch is on.
#include <cstdio>

#include "lists/lists.h"
#include "pages/page.h"
#include "support/debug_log.h"

void TPage::DumpVisList(const char* title) {
  if (!LogIsOn()) return;
  // Each line is cut to its buffer: a long title or type name never runs past it.
  char line[160];
  std::snprintf(line, sizeof line, "%s Entity(%ld) -- %s", "VisList of ", static_cast<long>(GetId()),
                title != nullptr ? title : "");
  LogWrite(line);
  LogWrite(" ");
  std::snprintf(line, sizeof line, "%6s %6s %18s %6s %7s %8s", "Order", "ID", "Type", "Depth", "Visible",
                "Clickable");
  LogWrite(line);
  LogWrite("______ ______ __________________ ______ _______ ________");
  const std::uint32_t count = visibleList_ != nullptr ? visibleList_->Count() : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    TWindowItem* item = ListPointer<TWindowItem>(visibleList_->GetAt(i));
    char type[40];
    GetEntityTypeName(item->GetType(), type, sizeof type);
    std::snprintf(line, sizeof line, "%6d %6ld %18s %6d %7s %8s", static_cast<int>(i), static_cast<long>(item->GetId()),
                  type, static_cast<int>(item->GetDepth()), item->IsVisible() != 0 ? "YES" : "NO",
                  (item->GetFlags() & kEntityNotClickable) == 0 ? "YES" : "NO");
    LogWrite(line);
  }
  LogWrite(" ");
}
