// Retaining members declare their owner on what they hold, with how many
// references, and withdraw as they let go; an object nothing holds carries
// no holder.
#include <gtest/gtest.h>

#include <vector>

#include "2d/CCActionInterval.h"
#include "2d/CCNode.h"
#include "base/CCHeldLoops.h"
#include "base/CCRefHolder.h"

using namespace cocos2d;

namespace {

// The declared holders of `ref`, with their counts.
std::vector<std::pair<Ref*, unsigned>> holdersOf(const Ref* ref) {
  std::vector<std::pair<Ref*, unsigned>> out;
  ref->forEachDeclaredHolder([&](const Ref::HolderEntry& e) { out.emplace_back(e.holder, e.count); });
  return out;
}

// Every holder forEachEngineHolder reports, with its count.
std::vector<std::pair<Ref*, unsigned>> engineHoldersOf(const Ref* ref) {
  std::vector<std::pair<Ref*, unsigned>> out;
  forEachEngineHolder(
      ref, [](void* c, Ref* holder, unsigned n) { static_cast<decltype(out)*>(c)->emplace_back(holder, n); }, &out);
  return out;
}

using Holders = std::vector<std::pair<Ref*, unsigned>>;

}  // namespace

TEST(HeldMembers, TakingDeclaresAndLettingGoWithdrawsWithCounts) {
  Node* a = Node::create();
  Node* b = Node::create();
  Node* part = Node::create();
  const unsigned base = part->getReferenceCount();
  {
    Held<Node> one(a);
    HeldVector<Node> list(b);
    EXPECT_TRUE(holdersOf(part).empty());
    one = part;
    list.pushBack(part);
    list.pushBack(part);
    EXPECT_EQ(holdersOf(part), (Holders{{a, 1}, {b, 2}}));
    EXPECT_EQ(part->getReferenceCount(), base + 3);
    EXPECT_EQ(engineHoldersOf(part), (Holders{{a, 1}, {b, 2}}));
    EXPECT_EQ(scriptHolderOf(part), a);
    // The first holder lets go: the next moves up.
    one.reset();
    EXPECT_EQ(holdersOf(part), (Holders{{b, 2}}));
    EXPECT_EQ(scriptHolderOf(part), b);
    list.eraseObject(part);
    EXPECT_EQ(holdersOf(part), (Holders{{b, 1}}));
  }
  EXPECT_TRUE(holdersOf(part).empty());
  EXPECT_EQ(part->getReferenceCount(), base);
}

TEST(HeldMembers, AChildThatIsAlsoAMemberCountsBothUnderItsParent) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  parent->setUserObject(child);
  EXPECT_EQ(engineHoldersOf(child), (Holders{{parent, 2}}));
  parent->setUserObject(nullptr);
  EXPECT_EQ(engineHoldersOf(child), (Holders{{parent, 1}}));
}

TEST(HeldMembers, AFreshActionHasNoHolderAndACompositeIsItsFirst) {
  auto* delay = DelayTime::create(1);
  EXPECT_TRUE(holdersOf(delay).empty());
  EXPECT_EQ(scriptHolderOf(delay), nullptr);
  auto* first = Sequence::createWithTwoActions(delay, DelayTime::create(1));
  auto* second = Sequence::createWithTwoActions(DelayTime::create(1), delay);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(delay->getHoldingAction(), first);
  EXPECT_EQ(holdersOf(delay), (Holders{{first, 1}, {second, 1}}));
}

namespace {

// A node that notes its destruction.
class NotedNode : public Node {
 public:
  explicit NotedNode(int* destroyed) : _destroyed(destroyed) {}
  ~NotedNode() override { ++*_destroyed; }

 private:
  int* _destroyed;
};

}  // namespace

TEST(HeldMembers, AFreshReferenceBecomesTheMembers) {
  int destroyed = 0;
  Node* owner = new Node();
  {
    Held<Node> one(owner);
    HeldVector<Node> list(owner);
    HeldMap<int, Node> map(owner);
    one = makeFresh<NotedNode>(&destroyed);
    EXPECT_EQ(one->getReferenceCount(), 1u);
    list.pushBack(Fresh<Node>(new NotedNode(&destroyed)));
    list.insert(0, makeFresh<NotedNode>(&destroyed));
    map.set(7, makeFresh<NotedNode>(&destroyed));
    EXPECT_EQ(list[0]->getReferenceCount(), 1u);
    EXPECT_EQ(list[1]->getReferenceCount(), 1u);
    EXPECT_EQ(map.get(7)->getReferenceCount(), 1u);
    EXPECT_EQ(holdersOf(map.get(7)), (Holders{{owner, 1}}));
    // Taken again: the member keeps one reference, the Fresh gives its back.
    Node* same = one.get();
    same->retain();
    one.reset(Fresh<Node>(same));
    EXPECT_EQ(same->getReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 4);
  {
    // Nobody took it: it goes with the Fresh.
    auto fresh = makeFresh<NotedNode>(&destroyed);
    EXPECT_TRUE(static_cast<bool>(fresh));
  }
  EXPECT_EQ(destroyed, 5);
  owner->release();
}

TEST(HeldMembers, ALoopOfUserObjectsGoesOnceNothingOutsideKeepsIt) {
  int destroyed = 0;
  // A node that is its own user object, a child whose user object is its
  // parent, and two nodes each other's user object.
  auto* self = new NotedNode(&destroyed);
  self->setUserObject(self);
  auto* parent = new NotedNode(&destroyed);
  auto* child = new NotedNode(&destroyed);
  parent->addChild(child);
  child->setUserObject(parent);
  child->release();
  auto* a = new NotedNode(&destroyed);
  auto* b = new NotedNode(&destroyed);
  a->setUserObject(b);
  b->setUserObject(a);
  b->release();
  // Kept from outside (the references of `new`): nothing goes.
  releaseUnkeptHeldLoops();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(child->getUserObject(), parent);
  self->release();
  parent->release();
  releaseUnkeptHeldLoops();
  EXPECT_EQ(destroyed, 3);
  // One held by a holder outside the loop stays, and goes after it.
  auto* outside = new Node();
  outside->addChild(a);
  a->release();
  releaseUnkeptHeldLoops();
  EXPECT_EQ(destroyed, 3);
  outside->removeChild(a, true);
  releaseUnkeptHeldLoops();
  EXPECT_EQ(destroyed, 5);
  outside->release();
}
