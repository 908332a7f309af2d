/*
 * Tests the loader that builds an entity tree from an object-tree resource. Each test writes a
 * tree in the writer's text form, and Resource turns that into bytes with ParseObjectTree and
 * WriteObjectTree. Load hands the bytes to LoadEntityTree with a Factory that makes a Probe for
 * every type except kUnmadeType. Each Probe records the name, header root, word 5, bounds and page
 * it was given, and gLiveProbes counts the Probes still alive, so failed loads and TearDown can
 * check that none leaks. The archive test sends the same bytes through a resource archive on a RAM
 * volume and LoadEntityTreeResource.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entity/object_tree.h"
#include "object_tree_writer.h"
#include "platform/byte_fields.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "res/res.h"
#include "session/engine_session.h"
#include "testing/memory_test_support.h"

namespace {

// Records of this type must carry a "short" line with four values, or the load runs past the end.
constexpr std::int16_t kItemType = 4;    // reads four 16-bit bounds of its own
// Because the factory returns null for this type, a record of it makes the load fail with
// kNotMade.
constexpr std::int16_t kUnmadeType = 7;  // the factory makes nothing for it
// Every Probe starts with these flags, so a test can tell which bits a record's flags line
// replaced.
constexpr std::uint32_t kProbeOwnFlags = 0xF0;

// Raised by each Probe constructor and lowered by each destructor; zero means no Probe outlived
// its test.
int gLiveProbes = 0;

// An object as the loader builds it, noting what it was given.
class Probe : public TEntity {
 public:
  Probe(std::int16_t type, std::string className) : className_(std::move(className)) {
    type_ = type;
    flags_ = kProbeOwnFlags;
    ++gLiveProbes;
  }
  ~Probe() override { --gLiveProbes; }

  // The base fields are read first so that the stream stays in the order the writer laid out; the
  // item's shorts follow them.
  void ReadFromStream(ObjectStream& stream, const char* name) override {
    TEntity::ReadFromStream(stream, name);
    name_ = name;
    // The test compares this with the root that was passed to Load.
    root_ = stream.GetHeader().root;
    word5_ = stream.GetWord(5);
    if (type_ == kItemType)
      for (std::int16_t& bound : bounds_) bound = stream.ReadShort();
  }
  // The page is recorded before forwarding, so APageGivenReachesEveryObject can check each object.
  std::int16_t SetPage(TPage* page, std::int16_t recurse) override {
    page_ = page;
    return TEntity::SetPage(page, recurse);
  }

  std::string className_;
  std::string name_;
  TEntity* root_ = nullptr;
  std::uint16_t word5_ = 0;
  std::int16_t bounds_[4] = {};
  TPage* page_ = nullptr;
};

class Factory : public TEntityFactory {
 public:
  TEntity* CreateEntity(std::int16_t type, const char* className) override {
    if (type == kUnmadeType) return nullptr;
    return new Probe(type, className != nullptr ? className : "<none>");
  }
};

// The cast holds only because this factory makes nothing but Probes.
Probe* ProbeOf(TEntity* root, std::int32_t id) { return static_cast<Probe*>(root->FindById(id, 0)); }

// A parse error fails the test but the parts are still written, so a test never crashes on a bad
// description.
std::vector<std::uint8_t> Resource(const std::string& description) {
  const mfow::ParsedTree parsed = mfow::ParseObjectTree(description);
  EXPECT_EQ(parsed.error, "");
  return mfow::WriteObjectTree(parsed.parts);
}

class ObjectTreeTest : public framework::test_support::MemoryTest {
 protected:
  // The root's children are deleted before the count is checked, so objects left in the tree are
  // freed here and a nonzero count means an object escaped the tree.
  void TearDown() override {
    root_.DeleteChildren();
    EXPECT_EQ(gLiveProbes, 0);
    MemoryTest::TearDown();
  }

  TEntity* Load(const std::vector<std::uint8_t>& bytes, TEntity* root, ObjectTreeError* error = nullptr) {
    ObjectStream stream(bytes);
    return LoadEntityTree(stream, root, nullptr, factory_, error);
  }

  TEntity root_;
  Factory factory_;
};

// Ids 10 to 13: the window hangs under the root, the button and page under the window, and the
// item under the page; word 5 is what each Probe reads back as word5_.
constexpr char kTree[] = R"(
version 2
word 5 640
word 22 7
object 3 10 0          # a window below the root (no object has id 0)
  flags 0x10000 0x10001
  name Main window|Subclass:GameWindow|more
object 4 11 10
  flags 0x8 0x8
  name button
  short 1 2 -3 4
object 6 12 10
  name page|subclass:Strip
object 4 13 12
  short 5 6 7 8
)";

TEST_F(ObjectTreeTest, BuildsTheTreeFromItsParentIds) {
  // The error starts at a failure value, so the test shows that a successful load writes kNone.
  ObjectTreeError error = ObjectTreeError::kBadHeader;
  TEntity* first = Load(Resource(kTree), &root_, &error);
  EXPECT_EQ(error, ObjectTreeError::kNone);
  ASSERT_NE(first, nullptr);
  Probe* window = ProbeOf(&root_, 10);
  Probe* button = ProbeOf(&root_, 11);
  Probe* page = ProbeOf(&root_, 12);
  Probe* item = ProbeOf(&root_, 13);
  ASSERT_TRUE(window && button && page && item);
  EXPECT_EQ(first, window);
  EXPECT_EQ(window->GetParent(), &root_);
  EXPECT_EQ(button->GetParent(), window);
  EXPECT_EQ(page->GetParent(), window);
  EXPECT_EQ(item->GetParent(), page);
  EXPECT_EQ(window->GetType(), 3);

  // The class name comes from the name's "subclass:" part, matched in either case, and stops at
  // the next bar.
  EXPECT_EQ(window->className_, "GameWindow");
  EXPECT_EQ(page->className_, "Strip");
  EXPECT_EQ(button->className_, "<none>");
  EXPECT_EQ(window->name_, "Main window|Subclass:GameWindow|more");
  // The record's flags where its mask says, the object's own elsewhere.
  EXPECT_EQ(window->GetFlags(), 0x10000u | (kProbeOwnFlags & ~0x10001u));
  EXPECT_EQ(button->GetFlags(), kProbeOwnFlags | 0x8u);
  EXPECT_EQ(item->GetFlags(), kProbeOwnFlags);
  EXPECT_EQ(button->bounds_[2], -3);
  EXPECT_EQ(item->bounds_[3], 8);
  EXPECT_EQ(item->word5_, 640);
  EXPECT_EQ(item->root_, &root_);
}

// In versions 0 and 2, object 1 names 2, which is not yet loaded, and goes under the root, while 2
// goes under 1; in version 1, object 2 also goes under the root; in every version, self-named and
// unknown parents fall back to the root.
TEST_F(ObjectTreeTest, ObjectsWithoutAParentInTheTreeGoBelowTheRootAndVersionOneFlattensTheFirst) {
  // B names A, C names itself, D names nobody, E names B.
  const std::string objects = "object 0 1 2\nobject 0 2 1\nobject 0 3 3\nobject 0 4 99\nobject 0 5 2\n";
  struct Case {
    int version;
    std::map<std::int32_t, std::int32_t> parentOf;  // 0: the root
  };
  for (const Case& c :
       {Case{0, {{1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 2}}}, Case{1, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}}},
        Case{2, {{1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 2}}}}) {
    SCOPED_TRACE(c.version);
    ASSERT_NE(Load(Resource("version " + std::to_string(c.version) + "\n" + objects), &root_), nullptr);
    for (const auto& [id, parentId] : c.parentOf) {
      Probe* object = ProbeOf(&root_, id);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->GetParent(), parentId == 0 ? &root_ : root_.FindById(parentId, 0)) << id;
    }
    // The tree is cleared between versions so that ids from the previous load cannot be found as
    // parents.
    root_.DeleteChildren();
  }
}

// The holder's child with id 7 sits beside the root, yet object 8 lands under the root, and the
// sibling gains no children: the parent search covers only the given root's subtree.
TEST_F(ObjectTreeTest, TheParentSearchStaysBelowTheRoot) {
  TEntity holder;
  TEntity sibling;
  sibling.Init(&holder, 7);  // the root's older sibling has the id an object names
  TEntity root;
  root.Init(&holder, 1);
  ASSERT_NE(Load(Resource("object 0 8 7\n"), &root), nullptr);
  EXPECT_EQ(ProbeOf(&root, 8)->GetParent(), &root);
  EXPECT_EQ(sibling.GetChildren(), nullptr);
  // The local root's children are freed here, before it goes out of scope, so the count TearDown
  // checks is zero.
  root.DeleteChildren();
}

// A 3000-character name is cut to one less than kObjectNameLimit; the bounds after it still read
// correctly and the next object still finds its parent, so the rest of the name was skipped.
TEST_F(ObjectTreeTest, LongNamesAreCutAndTheObjectsAfterThemStillRead) {
  const std::string name(3000, 'x');
  ASSERT_NE(Load(Resource("object 4 1 0\nname " + name + "\nshort 1 2 3 4\nobject 0 2 1\nname next\n"), &root_),
            nullptr);
  Probe* first = ProbeOf(&root_, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name_, name.substr(0, kObjectNameLimit - 1));
  EXPECT_EQ(first->bounds_[3], 4);
  Probe* next = ProbeOf(&root_, 2);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->name_, "next");
  EXPECT_EQ(next->GetParent(), first);
}

TEST_F(ObjectTreeTest, APageGivenReachesEveryObject) {
  int pageStandIn = 0;
  TPage* page = reinterpret_cast<TPage*>(&pageStandIn);
  const auto bytes = Resource("object 0 1 0\nobject 0 2 1\nobject 0 3 2\n");
  ObjectStream stream(bytes);
  // The page given to the load reaches all three objects of a three-deep chain.
  ASSERT_NE(LoadEntityTree(stream, &root_, page, factory_), nullptr);
  for (std::int32_t id : {1, 2, 3}) EXPECT_EQ(ProbeOf(&root_, id)->page_, page) << id;
}

// What a damaged resource looks like: the parts or the written bytes
// changed.
struct Damage {
  const char* what;
  std::string description;
  void (*patch)(std::vector<std::uint8_t>& bytes);
  ObjectTreeError error;
};

// Big-endian writers and readers for patching the header; the object list's first 32-bit value,
// found through the offset stored at 12, is the object count.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) { platform::StoreBigEndianU16(b.data() + at, v); }
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { platform::StoreBigEndianU32(b.data() + at, v); }
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return platform::LoadBigEndianU32(b.data() + at);
}

constexpr char kTwoObjects[] = "word 1 1\nobject 0 1 0\nobject 0 2 1\n";

// Builds length objects, each under the one before it and object 1 under the root, so Chain(3)
// gives a tree three deep.
std::string Chain(int length) {
  std::string text;
  for (int i = 1; i <= length; ++i) text += "object 0 " + std::to_string(i) + " " + std::to_string(i - 1) + "\n";
  return text;
}

// Every case must return null, report its error, leave no Probe alive and leave the root holding
// only the entity it had, so objects made before the failure are deleted.
TEST_F(ObjectTreeTest, DamagedResourcesFailAndLeaveNothingBehind) {
  const std::vector<Damage> cases = {
      {"wrong magic", kTwoObjects, [](auto& b) { b[0] = 'x'; }, ObjectTreeError::kBadHeader},
      {"second word not 0", kTwoObjects, [](auto& b) { Put16(b, 4, 1); }, ObjectTreeError::kBadHeader},
      {"version 3", "version 3\n" + std::string(kTwoObjects), nullptr, ObjectTreeError::kBadHeader},
      {"cut header", kTwoObjects, [](auto& b) { b.resize(10); }, ObjectTreeError::kBadHeader},
      {"empty", kTwoObjects, [](auto& b) { b.clear(); }, ObjectTreeError::kBadHeader},
      {"word table past the end", kTwoObjects, [](auto& b) { Put32(b, 8, 0x7FFFFFF0); }, ObjectTreeError::kPastEnd},
      {"word count past the end", kTwoObjects, [](auto& b) { Put16(b, 16, 30000); }, ObjectTreeError::kPastEnd},
      {"negative word count", kTwoObjects, [](auto& b) { Put16(b, 16, 0xFFFF); }, ObjectTreeError::kPastEnd},
      {"word index 23", "word 23 1\nobject 0 1 0\n", nullptr, ObjectTreeError::kBadWordIndex},
      {"word index -1", "word -1 1\nobject 0 1 0\n", nullptr, ObjectTreeError::kBadWordIndex},
      {"object list past the end", kTwoObjects, [](auto& b) { Put32(b, 12, static_cast<std::uint32_t>(b.size())); },
       ObjectTreeError::kPastEnd},
      {"huge object count", kTwoObjects, [](auto& b) { Put32(b, Get32(b, 12), 0xFFFFFFFF); },
       ObjectTreeError::kPastEnd},
      {"one object more than present", kTwoObjects, [](auto& b) { Put32(b, Get32(b, 12), 3); },
       ObjectTreeError::kPastEnd},
      {"name without its end", kTwoObjects + std::string("object 0 3 1\nname abc\n"),
       [](auto& b) { b.resize(b.size() - 2); }, ObjectTreeError::kPastEnd},
      {"fields past the end", kTwoObjects + std::string("object 4 3 1\nshort 1 2 3\n"), nullptr,
       ObjectTreeError::kPastEnd},
      {"a type the controller does not make", kTwoObjects + std::string("object 7 3 1\n"), nullptr,
       ObjectTreeError::kNotMade},
      {"too deep", Chain(kObjectTreeMaxDepth + 1), nullptr, ObjectTreeError::kTooDeep},
  };
  // TearDown's DeleteChildren frees this entity, together with the chain loaded beneath it at the
  // end.
  TEntity* existing = new TEntity;
  existing->Init(&root_, 1000);  // the root may hold entities of its own; they stay
  for (const Damage& c : cases) {
    auto bytes = Resource(c.description);
    if (c.patch != nullptr) c.patch(bytes);
    // The error starts at kNone, so each case shows that the loader sets the failure value itself.
    ObjectTreeError error = ObjectTreeError::kNone;
    EXPECT_EQ(Load(bytes, &root_, &error), nullptr) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(gLiveProbes, 0) << c.what;
    EXPECT_EQ(root_.GetFirstChild(), existing) << c.what;
    EXPECT_EQ(existing->GetNextSibling(), nullptr) << c.what;
    EXPECT_EQ(existing->GetFirstChild(), nullptr) << c.what;
  }
  // The deepest chain that is allowed loads.
  EXPECT_NE(Load(Resource(Chain(kObjectTreeMaxDepth)), existing), nullptr);
}

TEST_F(ObjectTreeTest, LoadingWithoutARootMakesNothing) {
  ObjectTreeError error = ObjectTreeError::kNone;
  // With no root, nothing is made and the error is kNoRoot.
  EXPECT_EQ(Load(Resource(kTwoObjects), nullptr, &error), nullptr);
  EXPECT_EQ(error, ObjectTreeError::kNoRoot);
  EXPECT_EQ(gLiveProbes, 0);
}

// The whole way a tree takes in the program: written by the tool's writer,
// stored in an archive, found and read through the resource manager.
class ObjectTreeArchiveTest : public ::testing::Test, protected platform::test_hooks::TempFolder {
 protected:
  // Drive R maps to a ram folder under the temp folder, so the archive file lands there; the
  // session is made after the volume table is in place.
  void SetUp() override {
    std::filesystem::create_directories(Host("ram"));
    WriteHost("volumes.ini", "[C]\nFolder=/\nKind=fixed\n[R]\nKind=ramdisk\nFolder=" + Host("ram") + "\n");
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
    session_ = std::make_unique<vorlak::EngineSession>();
    ASSERT_EQ(session_->failure(), "");
  }
  // The session ends before the volume table is cleared, the reverse of SetUp.
  void TearDown() override {
    session_.reset();
    platform::test_hooks::UseVolumeTable("");
  }

  std::unique_ptr<vorlak::EngineSession> session_;
};

// Writes the tree as resource 1000 into a new archive, closes it, then reopens it and loads
// through the resource manager.
TEST_F(ObjectTreeArchiveTest, ATreeWrittenStoredAndLoadedComesBackWhole) {
  const FileSpec spec("R:\\TREES.VLK");
  const auto resource = Resource(kTree);
  ASSERT_EQ(resCreateArchive(spec), 0);
  const ResArchive writing = resOpenArchive(spec, 0);
  ASSERT_NE(writing, 0);
  resSetCurrentArchive(writing);
  const ResRef added = resAdd(kObjectTreeType, 1000, "dialog");
  ASSERT_NE(added, 0u);
  ASSERT_EQ(resWrite(added, resource.data(), static_cast<std::uint32_t>(resource.size()), 0), 0);
  ASSERT_EQ(resCloseArchive(writing, 0, 0), 0);

  const ResArchive archive = resOpenArchive(spec, 1);
  ASSERT_NE(archive, 0);
  const ResRef ref = resFindById(kObjectTreeType, 1000, archive);
  ASSERT_NE(ref, 0u);
  {
    TEntity root;
    Factory factory;
    ObjectTreeError error = ObjectTreeError::kNotMade;
    TEntity* first = LoadEntityTreeResource(ref, &root, nullptr, factory, &error);
    EXPECT_EQ(error, ObjectTreeError::kNone);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 10);
    Probe* item = ProbeOf(&root, 13);
    ASSERT_NE(item, nullptr);
    // The item's parent is the page record with id 12.
    EXPECT_EQ(item->GetParent(), root.FindById(12, 6));
    EXPECT_EQ(item->bounds_[0], 5);
    EXPECT_EQ(item->word5_, 640);
    EXPECT_EQ(gLiveProbes, 4);

    // Id 99 names nothing stored, so the load makes nothing and reports kNoData.
    const ResRef missing = ResRefOf(archive, 99);
    EXPECT_EQ(LoadEntityTreeResource(missing, &root, nullptr, factory, &error), nullptr);
    EXPECT_EQ(error, ObjectTreeError::kNoData);
  }
  EXPECT_EQ(gLiveProbes, 0);
  EXPECT_EQ(resCloseArchive(archive, 0, 1), 0);
}

}  // namespace
