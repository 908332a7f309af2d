/*
 * Writes an entity tree as indented text, one line per entity, through the caller's callback. The
 * top call adds a title and rules, and children are walked along the sibling chain, newest first,
 * recursing into those that have children of their own.
 */
#include <cstdio>
#include <string>

#include "entity/object_tree.h"

namespace {

constexpr int kIndentPerLevel = 5;
constexpr int kDeepestIndent = 12;
constexpr char kRule[] = "======================================== ";

// Each level takes five columns, the first depth of them dashes: depth 2 gives "--" and eight
// spaces. Past depth 12 a fixed overflow mark replaces the margin.
std::string Indent(int depth) {
  if (depth > kDeepestIndent) return "   ***Overflow***";
  std::string indent(static_cast<std::size_t>(depth * kIndentPerLevel), ' ');
  indent.replace(0, static_cast<std::size_t>(depth), static_cast<std::size_t>(depth), '-');
  return indent;
}

std::string LineOf(const TEntity* entity, int depth) {
  char type[32];
  GetEntityTypeName(entity->GetType(), type, sizeof type);
  char line[160];
  // At depth 0 the margin is empty, so the line begins with a space.
  std::snprintf(line, sizeof line, "%s %s, %ld =ID%s", Indent(depth).c_str(), type, static_cast<long>(entity->GetId()),
                entity->GetParent() == nullptr ? ", <No Parent>" : "");
  return line;
}

}  // namespace

void DumpEntityTree(const TEntity* entity, const char* title, int depth,
                    const std::function<void(const std::string&)>& writeLine) {
  if (depth == 0) {
    writeLine(std::string("*** ") + (title != nullptr ? title : "") + " ***");
    writeLine(kRule);
  }
  writeLine(LineOf(entity, depth));
  for (const TEntity* child = entity->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetFirstChild() != nullptr) DumpEntityTree(child, "", depth + 1, writeLine);
    else writeLine(LineOf(child, depth + 1));
  }
  if (depth == 0) {
    writeLine(kRule);
    writeLine("  ");
  }
}
