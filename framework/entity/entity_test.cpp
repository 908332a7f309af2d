/*
 * Tests the entity tree: the two child views kept in step through attaching, detaching and moving,
 * the refusal of loops, deletion order and the cleanup of queued and timed messages, id counting,
 * searches, flag changes, type names and the dump. Children are mostly heap RecordingEntity
 * objects whose deletion is logged, under parents on the stack that delete them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entity/entity.h"
#include "entity/object_tree.h"
#include "lists/lists.h"
#include "testing/handlers_test_support.h"

namespace {

using framework::test_support::Deliveries;
using framework::test_support::RecordingEntity;

class EntityTest : public framework::test_support::HandlersTest {
 protected:
  // Heap-allocated because deleting a parent deletes its children; each deletion is logged by name
  // into deleted_ so the order can be checked.
  RecordingEntity* Make(const std::string& name, TEntity* parent) {
    auto* entity = new RecordingEntity(name, &log_, parent);
    entity->LogDeletionTo(&deleted_);
    return entity;
  }
  std::vector<std::string> deleted_;
};

// Reads the child list view, which holds children oldest first.
std::vector<std::string> ChildList(TEntity& parent) {
  std::vector<std::string> names;
  if (TList* children = parent.GetChildren())
    for (std::uint32_t i = 0; i < children->Count(); ++i)
      names.push_back(ListPointer<RecordingEntity>(children->GetAt(i))->name());
  return names;
}

// Walks the sibling chain, newest first, checking at each step that the back link and the parent
// pointer agree with it.
std::vector<std::string> SiblingChain(const TEntity& parent) {
  std::vector<std::string> names;
  for (const TEntity* c = parent.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
    names.push_back(static_cast<const RecordingEntity*>(c)->name());
    if (c->GetNextSibling() != nullptr) {
      EXPECT_EQ(c->GetNextSibling()->GetPreviousSibling(), c);
    }
    EXPECT_EQ(c->GetParent(), &parent);
  }
  return names;
}

using Names = std::vector<std::string>;

TEST_F(EntityTest, ChildrenAreListedOldestFirstAndChainedNewestFirst) {
  RecordingEntity parent("P", &log_);
  Make("A", &parent);
  Make("B", &parent);
  Make("C", &parent);
  EXPECT_EQ(ChildList(parent), (Names{"A", "B", "C"}));
  EXPECT_EQ(SiblingChain(parent), (Names{"C", "B", "A"}));
}

// Covers the head (newest), middle and tail (oldest) place of the chain. The detached child no
// longer belongs to the parent, so the test deletes it itself.
TEST_F(EntityTest, DetachingFromEveryPlaceOfTheChainKeepsBothViewsInStep) {
  for (const char* leaving : {"A", "B", "C"}) {
    SCOPED_TRACE(leaving);
    RecordingEntity parent("P", &log_);
    std::vector<RecordingEntity*> children{Make("A", &parent), Make("B", &parent), Make("C", &parent)};
    RecordingEntity* child = children[static_cast<std::size_t>(leaving[0] - 'A')];
    parent.DetachEntity(child);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetNextSibling(), nullptr);
    EXPECT_EQ(child->GetPreviousSibling(), nullptr);
    Names listed = {"A", "B", "C"};
    listed.erase(listed.begin() + (leaving[0] - 'A'));
    EXPECT_EQ(ChildList(parent), listed);
    EXPECT_EQ(SiblingChain(parent), Names(listed.rbegin(), listed.rend()));
    delete child;
  }
}

// Moving A leaves P1 with no child, so its list is freed. Attaching A to P2 a second time returns
// 0 and adds no second entry.
TEST_F(EntityTest, AttachingMovesAChildAndAttachingItAgainChangesNothing) {
  RecordingEntity first("P1", &log_);
  RecordingEntity second("P2", &log_);
  RecordingEntity* a = Make("A", &first);
  Make("B", &second);
  EXPECT_EQ(second.AttachEntity(a), 0);
  EXPECT_EQ(first.GetChildren(), nullptr);  // the emptied list is gone
  EXPECT_EQ(first.GetFirstChild(), nullptr);
  EXPECT_EQ(second.AttachEntity(a), 0);
  EXPECT_EQ(ChildList(second), (Names{"B", "A"}));
  EXPECT_EQ(SiblingChain(second), (Names{"A", "B"}));
}

TEST_F(EntityTest, RefusesWhatWouldMakeTheTreeALoop) {
  RecordingEntity root("R", &log_);
  RecordingEntity* child = Make("C", &root);
  RecordingEntity* grandchild = Make("G", child);
  // Refused in turn: a null child, the entity itself, the root below its own grandchild, and the
  // grandchild's own parent.
  EXPECT_EQ(root.AttachEntity(nullptr), 1);
  EXPECT_EQ(root.AttachEntity(&root), 1);
  EXPECT_EQ(grandchild->AttachEntity(&root), 1);
  EXPECT_EQ(grandchild->AttachEntity(child), 1);
  EXPECT_EQ(root.GetParent(), nullptr);
  EXPECT_EQ(child->GetParent(), &root);
  EXPECT_EQ(SiblingChain(*child), (Names{"G"}));
  // A search that finds nothing visits every node, so its ending shows the refusals left no loop.
  EXPECT_EQ(root.FindById(99, 0), nullptr);  // the walk ends
}

TEST_F(EntityTest, DeletingAParentDeletesItsChildrenOldestFirstAndLeavesNoMessageNamingThem) {
  RecordingEntity outsider("X", &log_);
  auto* parent = Make("P", nullptr);
  RecordingEntity* a = Make("A", parent);
  RecordingEntity* b = Make("B", parent);
  RecordingEntity* c = Make("C", parent);
  RecordingEntity* grandchild = Make("G", b);
  // Each of the five gets a posted and a timed message addressed to it, and one of each sent from
  // it to the outsider.
  for (TEntity* doomed : std::vector<TEntity*>{parent, a, b, c, grandchild}) {
    PostTo(doomed, 200, 3);             // for it
    PostTo(&outsider, 201, 3, doomed);  // from it
    ASSERT_EQ(timer_.Schedule(doomed, 10, 0, 202, 0, &outsider), 0);
    ASSERT_EQ(timer_.Schedule(&outsider, 10, 0, 203, 0, doomed), 0);
  }
  PostTo(&outsider, 204, 3, &outsider);
  ASSERT_EQ(timer_.Schedule(&outsider, 10, 0, 205, 0, &outsider), 0);
  ASSERT_EQ(timer_.Pending(), 11u);

  delete parent;
  // Each parent is logged before its children, and B's child G before C, so children go oldest
  // first with each subtree whole.
  EXPECT_EQ(deleted_, (Names{"P", "A", "B", "G", "C"}));
  // What they scheduled for the outsider still comes, from no one.
  EXPECT_EQ(timer_.Pending(), 6u);
  platform::test_hooks::AdvanceClock(20);
  timer_.Process();
  queue_.DispatchAll();
  // The five posted 201s from the deleted entities are not delivered. Only 204 was queued for the
  // outsider, and the timer's 203s and 205 come after it.
  EXPECT_EQ(log_, (Deliveries{"X:204", "X:203", "X:203", "X:203", "X:203", "X:203", "X:205"}));
}

TEST_F(EntityTest, SetIdZeroHandsOutConsecutiveIds) {
  TEntity a, b, c;
  a.SetId(0);
  b.SetId(0);
  // An explicit id takes nothing from the counter, so c's later 0 gets the value right after b's.
  c.SetId(7);
  EXPECT_EQ(b.GetId(), a.GetId() + 1);
  EXPECT_EQ(c.GetId(), 7);
  c.SetId(0);
  EXPECT_EQ(c.GetId(), b.GetId() + 1);
  EXPECT_EQ(*c.GetIdPtr(), c.GetId());
}

// A typed entity for searches.
class Typed : public TEntity {
 public:
  // The base's default constructor leaves no parent. type_ is set before Init, so the entity is
  // already typed when Init attaches it and sets its id.
  Typed(TEntity* parent, std::int32_t id, std::int16_t type) {
    type_ = type;
    Init(parent, id);
  }
};

TEST_F(EntityTest, FindByIdSearchesTheSubtreeInPreOrderNewestChildFirst) {
  // Parents are declared before their children, so the reverse destruction order removes each
  // child before its parent could delete it.
  TEntity holder;
  Typed before(&holder, 5, 3);  // the root's older sibling
  Typed root(&holder, 1, 0);
  Typed after(&holder, 6, 3);  // and its newer one
  Typed older(&root, 2, 3);
  Typed olderChild(&older, 4, 6);
  Typed newer(&root, 3, 4);
  Typed newerChild(&newer, 4, 4);
  Typed deep(&olderChild, 8, 6);

  struct Case {
    std::int32_t id;
    std::int16_t type;
    const TEntity* found;
  };
  // Id 4 occurs twice: with type 0 the newer branch wins, type 6 picks the older branch's child,
  // and type 3 matches neither. Ids 5 and 6 belong to the root's siblings, outside its subtree.
  for (const Case c : {Case{1, 0, &root}, Case{4, 0, &newerChild}, Case{4, 6, &olderChild}, Case{4, 3, nullptr},
                       Case{8, 0, &deep}, Case{2, 4, nullptr}, Case{5, 0, nullptr}, Case{6, 0, nullptr}}) {
    EXPECT_EQ(root.FindById(c.id, c.type), c.found) << c.id << " of type " << c.type;
  }
  EXPECT_EQ(older.FindById(3, 0), nullptr);  // a sibling of the start is not below it
  EXPECT_EQ(deep.FindAncestor(2), &older);
  EXPECT_EQ(deep.FindAncestor(8), nullptr);  // itself is no ancestor
  EXPECT_EQ(deep.FindAncestor(1), &root);
}

TEST_F(EntityTest, AnEntityThatOnlyCopiedItsParentLeavesThatParentsChildrenAlone) {
  RecordingEntity parent("P", &log_);
  RecordingEntity* child = Make("A", &parent);
  auto copy = std::make_unique<TEntity>();
  copy->CopyFrom(*child);
  EXPECT_EQ(copy->GetParent(), &parent);
  copy.reset();
  EXPECT_EQ(ChildList(parent), (Names{"A"}));
  EXPECT_EQ(SiblingChain(parent), (Names{"A"}));
}

TEST_F(EntityTest, ChangeFlagsSetsThenClears) {
  TEntity entity;
  // Only the low 16 bits come back: 0x10010 gives 0x0010, and after 0x10 is cleared the flags are
  // 0x10004 but 0x0004 is returned.
  EXPECT_EQ(entity.ChangeFlags(0x10010, 0), 0x0010);
  EXPECT_EQ(entity.ChangeFlags(0x4, 0x10), 0x0004);
  EXPECT_EQ(entity.GetFlags(), 0x10004u);
  EXPECT_EQ(entity.ChangeFlags(0x8, 0x8), 0x0004);  // clearing wins
}

TEST_F(EntityTest, TypeNamesAndDumpLines) {
  char name[32];
  EXPECT_STREQ(GetEntityTypeName(3, name, sizeof name), "Window");
  EXPECT_STREQ(GetEntityTypeName(28, name, sizeof name), "Prototye Button");
  EXPECT_STREQ(GetEntityTypeName(7, name, sizeof name), "Custom(7)");
  EXPECT_STREQ(GetEntityTypeName(29, name, sizeof name), "Custom(29)");
  EXPECT_STREQ(GetEntityTypeName(-1, name, sizeof name), "Custom(-1)");

  Typed root(nullptr, 1, 2);
  Typed page(&root, 10, 6);
  Typed item(&page, 11, 4);
  Typed loose(&root, 12, 7);
  std::vector<std::string> lines;
  DumpEntityTree(&root, "Tree", 0, [&](const std::string& line) { lines.push_back(line); });
  // The root has no margin and no parent. Loose is listed before page because it is the newer
  // child, and type 7 has no name.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "*** Tree ***",
                       "======================================== ",
                       " Application, 1 =ID, <No Parent>",
                       "-     Custom(7), 12 =ID",
                       "-     Page, 10 =ID",
                       "--         Window Item, 11 =ID",
                       "======================================== ",
                       "  ",
                   }));
}

TEST_F(EntityTest, DumpIndentStopsGrowingPastTwelveLevels) {
  TEntity root;
  std::vector<std::unique_ptr<TEntity>> chain;
  TEntity* parent = &root;
  for (int i = 0; i < 14; ++i) {
    chain.push_back(std::make_unique<Typed>(parent, i + 1, 0));
    parent = chain.back().get();
  }
  std::vector<std::string> lines;
  DumpEntityTree(&root, "", 0, [&](const std::string& line) { lines.push_back(line); });
  // Two header lines, the root and its 14 descendants, then two footer lines.
  ASSERT_EQ(lines.size(), 2u + 15u + 2u);
  // Depth 12 is the last real margin: 12 dashes and 48 spaces, 60 columns.
  EXPECT_EQ(lines[2 + 12], "------------" + std::string(48, ' ') + " Entity, 12 =ID");
  EXPECT_EQ(lines[2 + 13], "   ***Overflow*** Entity, 13 =ID");
  while (!chain.empty()) chain.pop_back();  // deepest first
}

}  // namespace
