// Retaining members declare their owner on what they hold, with how many
// references, and withdraw as they let go; an object nothing holds carries
// no holder.
#include <gtest/gtest.h>

#include <vector>

#include "2d/CCActionInterval.h"
#include "2d/CCNode.h"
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
