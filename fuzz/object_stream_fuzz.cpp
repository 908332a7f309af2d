// Object-tree resources: every offset, count, word index, name and object
// field comes from the data. A load either builds a tree below the root
// within the depth bound or fails and leaves the root as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "entity/object_tree.h"
#include "mem/mem.h"

namespace {

constexpr std::int16_t kFieldsType = 4;  // reads four 16-bit fields of its own

int gLive = 0;

class Object : public TEntity {
 public:
  explicit Object(std::int16_t type) {
    type_ = type;
    ++gLive;
  }
  ~Object() override { --gLive; }
  void ReadFromStream(ObjectStream& stream, const char* name) override {
    TEntity::ReadFromStream(stream, name);
    if (type_ == kFieldsType)
      for (int i = 0; i < 4; ++i) stream.ReadShort();
  }
};

class Factory : public TEntityFactory {
 public:
  // Some codes make nothing, as the controller refuses codes it cannot make.
  TEntity* CreateEntity(std::int16_t type, const char*) override {
    return type >= 0 && type < 8 ? new Object(type) : nullptr;
  }
};

int Depth(const TEntity* entity, int depth) {
  int deepest = depth;
  for (const TEntity* child = entity->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    deepest = std::max(deepest, Depth(child, depth + 1));
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = memInit(800, 0) == 0;
  if (!started) return 0;
  TEntity root;
  Factory factory;
  ObjectStream stream(std::span<const std::uint8_t>(data, size));
  TEntity* first = LoadEntityTree(stream, &root, nullptr, factory);
  if (first == nullptr) {
    if (root.GetFirstChild() != nullptr || gLive != 0) __builtin_trap();
  } else {
    if (first->GetParent() == nullptr || Depth(&root, 0) > kObjectTreeMaxDepth) __builtin_trap();
  }
  root.DeleteChildren();
  if (gLive != 0) __builtin_trap();
  return 0;
}
