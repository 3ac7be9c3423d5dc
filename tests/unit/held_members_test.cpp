// Retaining members declare their owner on what they hold, with how many
// references, and withdraw as they let go; an object nothing holds carries
// no holder.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "2d/CCActionInterval.h"
#include "2d/CCComponent.h"
#include "2d/CCNode.h"
#include "2d/CCProtectedNode.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCHeldLoops.h"
#include "base/CCRefHolder.h"
#include "base/ccRefHold.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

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
  Node* c = Node::create();
  Node* part = Node::create();
  const unsigned base = part->getReferenceCount();
  {
    Held<Node> one(a);
    Held<Node> other(c);
    Held<Node> alsoC(c);
    HeldVector<Node> list(b);
    EXPECT_TRUE(holdersOf(part).empty());
    one = part;
    other = part;
    alsoC = part;
    list.pushBack(part);
    list.pushBack(part);
    // Holders by count first, then single members' owners, each once.
    EXPECT_EQ(holdersOf(part), (Holders{{b, 2}, {a, 1}, {c, 2}}));
    EXPECT_EQ(part->declaredHolderCount(), 3u);
    EXPECT_EQ(part->referencesFrom(c), 2u);
    EXPECT_EQ(part->getReferenceCount(), base + 5);
    EXPECT_EQ(engineHoldersOf(part), (Holders{{b, 2}, {a, 1}, {c, 2}}));
    EXPECT_EQ(scriptHolderOf(part), b);
    // The first holder lets go: the next moves up.
    list.clear();
    EXPECT_EQ(holdersOf(part), (Holders{{a, 1}, {c, 2}}));
    EXPECT_EQ(scriptHolderOf(part), a);
    one.reset();
    other.reset();
    EXPECT_EQ(holdersOf(part), (Holders{{c, 1}}));
    EXPECT_EQ(scriptHolderOf(part), c);
    // A member handed the part it holds keeps it as it was.
    alsoC = part;
    EXPECT_EQ(holdersOf(part), (Holders{{c, 1}}));
    // Handing over its reference lets go as a holder but keeps the count.
    Node* yielded = alsoC.yield();
    EXPECT_TRUE(holdersOf(part).empty());
    EXPECT_EQ(part->getReferenceCount(), base + 1);
    yielded->release();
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

struct Thing : Ref {};

// Things made for a test and released at its end.
struct Things {
  std::vector<Thing*> list;
  explicit Things(size_t n) {
    for (size_t i = 0; i < n; ++i) list.push_back(new Thing());
  }
  ~Things() {
    for (Thing* t : list) t->release();
  }
  Thing* operator[](size_t i) const { return list[i]; }
};

// The holders `part` should have, in order, with counts; checks every
// question the part answers against it.
void expectHolders(const Ref* part, const Holders& expected, const std::vector<Thing*>& all) {
  ASSERT_EQ(holdersOf(part), expected);
  EXPECT_EQ(part->declaredHolderCount(), expected.size());
  EXPECT_EQ(part->hasDeclaredHolders(), !expected.empty());
  EXPECT_EQ(scriptHolderOf(part), expected.empty() ? nullptr : expected.front().first);
  for (Thing* t : all) {
    unsigned n = 0;
    for (const auto& e : expected)
      if (e.first == t) n = e.second;
    ASSERT_EQ(part->referencesFrom(t), n);
  }
}

}  // namespace

// Thousands of holders of one part, given back in a shuffled order, some
// with several references: the order of the rest, their counts and the
// first of them stay right at every step.
TEST(HeldMembers, ManyHoldersLetGoInAnyOrderKeepTheirOrder) {
  Things holders(2000);
  Thing part;
  Holders expected;
  for (size_t i = 0; i < holders.list.size(); ++i) {
    const unsigned n = i % 7 == 3 ? 3 : 1;
    for (unsigned k = 0; k < n; ++k) EXPECT_EQ(part.declareHolder(holders[i]), k == 0);
    expected.emplace_back(holders[i], n);
  }
  expectHolders(&part, expected, holders.list);
  std::vector<size_t> order(holders.list.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  uint32_t seed = 12345;
  for (size_t i = order.size(); i > 1; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[i - 1], order[(seed >> 8) % i]);
  }
  // Every few steps the first holder goes, so that the next moves up.
  for (size_t step = 0; step < order.size(); ++step) {
    Ref* holder = step % 5 == 0 ? expected.front().first : holders[order[step]];
    auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == holder; });
    if (it == expected.end()) continue;
    const bool last = it->second == 1;
    EXPECT_EQ(part.withdrawHolder(holder), last);
    if (last) expected.erase(it);
    else --it->second;
    if (step % 97 == 0 || expected.size() < 20) expectHolders(&part, expected, holders.list);
  }
  while (!expected.empty()) {
    Ref* holder = expected.back().first;
    part.withdrawHolder(holder);
    if (--expected.back().second == 0) expected.pop_back();
  }
  expectHolders(&part, expected, holders.list);
  // A holder that holds nothing withdraws nothing.
  EXPECT_FALSE(part.withdrawHolder(holders[0]));
}

// Holders come and go in a random mix, the table growing and shrinking past
// its small and hashed forms again and again.
TEST(HeldMembers, HoldersComingAndGoingKeepTheOrderTheyCameIn) {
  Things holders(300);
  Thing part;
  Holders expected;
  uint32_t seed = 777;
  for (int step = 0; step < 30000; ++step) {
    seed = seed * 1664525u + 1013904223u;
    // Phases that mostly take and mostly let go.
    const bool taking = ((step / 1500) % 2 == 0) ? (seed >> 28) < 11 : (seed >> 28) < 5;
    Thing* holder = holders[(seed >> 4) % holders.list.size()];
    auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == holder; });
    if (taking) {
      EXPECT_EQ(part.declareHolder(holder), it == expected.end());
      if (it == expected.end()) expected.emplace_back(holder, 1);
      else ++it->second;
    } else if (it != expected.end()) {
      EXPECT_EQ(part.withdrawHolder(holder), it->second == 1);
      if (--it->second == 0) expected.erase(it);
    } else {
      EXPECT_FALSE(part.withdrawHolder(holder));
    }
    if (step % 251 == 0) expectHolders(&part, expected, holders.list);
  }
  expectHolders(&part, expected, holders.list);
  for (const auto& e : expected)
    for (unsigned k = 0; k < e.second; ++k) part.withdrawHolder(e.first);
  EXPECT_FALSE(part.hasDeclaredHolders());
}

// One action shared by many composites: when its holding composite lets it
// go, the composite that took it next (and still keeps it) becomes its
// holder, whatever order the others went in.
TEST(HeldMembers, ASharedActionPassesToTheNextCompositeInOrder) {
  auto* shared = DelayTime::create(1);
  shared->retain();
  std::vector<Sequence*> sequences;
  for (int i = 0; i < 40; ++i) {
    auto* s = Sequence::createWithTwoActions(shared, DelayTime::create(1));
    s->retain();
    sequences.push_back(s);
  }
  // Only this test's references are left.
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(shared->getHoldingAction(), sequences[0]);
  // Later ones go first: the holder stays.
  for (int i : {39, 20, 5, 1}) {
    sequences[i]->release();
    sequences[i] = nullptr;
    EXPECT_EQ(shared->getHoldingAction(), sequences[0]);
  }
  // The holder goes: the next still there, in the order they took it.
  sequences[0]->release();
  sequences[0] = nullptr;
  EXPECT_EQ(shared->getHoldingAction(), sequences[2]);
  sequences[2]->release();
  sequences[2] = nullptr;
  EXPECT_EQ(shared->getHoldingAction(), sequences[3]);
  for (int i = 3; i < 40; ++i) {
    if (!sequences[i]) continue;
    Sequence* next = nullptr;
    for (int j = i + 1; j < 40 && !next; ++j) next = sequences[j];
    sequences[i]->release();
    sequences[i] = nullptr;
    EXPECT_EQ(shared->getHoldingAction(), next);
    EXPECT_EQ(shared->declaredHolderCount(),
              static_cast<size_t>(std::count_if(sequences.begin(), sequences.end(), [](Sequence* s) { return s; })));
  }
  EXPECT_EQ(shared->getHoldingAction(), nullptr);
  EXPECT_FALSE(shared->hasDeclaredHolders());
  shared->release();
}

// Setting the owner a component already has changes nothing.
// A member of no owner, or one holding its own owner, retains and declares
// nothing; one that held its owner can go on to hold others (its link made
// then), and a member's link and place among its owner's members go with
// it, in any order. (A member of a node kind refuses its own node: it
// would keep it for ever; one of any object, as a user object, may hold it.)
TEST(HeldMembers, MembersWithoutAnOwnerOrHoldingTheirOwnDeclareNothing) {
  Node* owner = Node::create();
  Node* part = Node::create();
  const unsigned ownerBase = owner->getReferenceCount(), partBase = part->getReferenceCount();
  {
    Held<Node> loose(nullptr);
    loose = part;
    EXPECT_EQ(loose.owner(), nullptr);
    EXPECT_EQ(part->getReferenceCount(), partBase + 1);
    EXPECT_TRUE(holdersOf(part).empty());
    Held<Node> ownNode(owner, "ownNode");
    EXPECT_FALSE(ownNode.reset(owner));
    EXPECT_EQ(ownNode.get(), nullptr);
    EXPECT_EQ(owner->getReferenceCount(), ownerBase);
    auto* first = new Held<Ref>(owner);
    auto* second = new Held<Ref>(owner);
    *first = owner;
    EXPECT_EQ(owner->getReferenceCount(), ownerBase + 1);
    EXPECT_TRUE(holdersOf(owner).empty());
    *first = part;
    *second = part;
    EXPECT_EQ(owner->getReferenceCount(), ownerBase);
    EXPECT_EQ(holdersOf(part), (Holders{{owner, 2}}));
    EXPECT_EQ(first->owner(), owner);
    // The first made goes first: out of the order they came.
    delete first;
    EXPECT_EQ(holdersOf(part), (Holders{{owner, 1}}));
    delete second;
    EXPECT_TRUE(holdersOf(part).empty());
    Held<Node> again(owner);
    again = part;
    EXPECT_EQ(holdersOf(part), (Holders{{owner, 1}}));
  }
  EXPECT_EQ(part->getReferenceCount(), partBase);
  EXPECT_EQ(owner->getReferenceCount(), ownerBase);
}

TEST(HeldMembers, AComponentGivenItsOwnerAgainKeepsOneReference) {
  Node* node = Node::create();
  auto* component = Component::create();
  const unsigned before = node->getReferenceCount();
  component->setOwner(node);
  component->setOwner(node);
  EXPECT_EQ(node->getReferenceCount(), before + 1);
  EXPECT_EQ(node->referencesFrom(component), 1u);
  component->setOwner(nullptr);
  EXPECT_EQ(node->getReferenceCount(), before);
  EXPECT_FALSE(node->hasDeclaredHolders());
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

TEST(HeldMembers, AMemberHoldingItsOwnerCountsAsTheOwnersOwnHold) {
  auto* node = new Node();
  node->setUserObject(node);
  EXPECT_EQ(node->getReferenceCount(), 2u);
  EXPECT_TRUE(holdersOf(node).empty());
  EXPECT_EQ(engineHoldersOf(node), (Holders{{node, 1}}));
  node->setUserObject(nullptr);
  EXPECT_TRUE(engineHoldersOf(node).empty());
  node->release();
}

TEST(HeldMembers, LoopSuspectsAreWhatWasLetGoSinceTheLastLook) {
  int destroyed = 0;
  releaseUnkeptHeldLoops();
  auto* owner = new Node();
  auto* config = new Node();
  owner->setUserObject(config);
  std::vector<Node*> sharers;
  for (int i = 0; i < 100; i++) {
    sharers.push_back(new Node());
    sharers.back()->setUserObject(config);
  }
  releaseUnkeptHeldLoops();
  // Nothing let go: nothing to look at, however many share the user object.
  EXPECT_EQ(heldLoopSuspectCount(), 0u);
  // A hold for the length of a call makes no suspect; a reference that
  // goes while others remain does, once.
  config->retain();
  config->releaseCallHold();
  EXPECT_EQ(heldLoopSuspectCount(), 0u);
  config->retain();
  config->release();
  config->retain();
  config->release();
  EXPECT_EQ(heldLoopSuspectCount(), 1u);
  EXPECT_EQ(releaseUnkeptHeldLoops(), 0);
  EXPECT_EQ(heldLoopSuspectCount(), 0u);
  // A suspect destroyed before the look leaves the suspects at once.
  struct Plain : Ref {
    explicit Plain(int* destroyed) : destroyed(destroyed) {}
    ~Plain() override { ++*destroyed; }
    int* destroyed;
  };
  auto* gone = new Plain(&destroyed);
  gone->retain();
  gone->release();
  EXPECT_EQ(heldLoopSuspectCount(), 1u);
  gone->release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(heldLoopSuspectCount(), 0u);
  EXPECT_EQ(releaseUnkeptHeldLoops(), 0);
  // A loop let go of by its last outside reference goes at the next look,
  // with what it holds; the sharers keep theirs.
  auto* a = new NotedNode(&destroyed);
  auto* b = new NotedNode(&destroyed);
  a->addChild(b);
  b->setUserObject(a);
  b->setUserObject(a);
  b->release();
  a->release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(releaseUnkeptHeldLoops(), 1);
  EXPECT_EQ(destroyed, 3);
  for (Node* sharer : sharers) sharer->release();
  owner->release();
  EXPECT_EQ(config->getReferenceCount(), 1u);
  config->release();
  releaseUnkeptHeldLoops();
}

TEST(HeldMembers, DrawingMakesNoLoopSuspects) {
  releaseUnkeptHeldLoops();
  // One user object anywhere: releases that leave references note suspects.
  auto* elsewhere = new Node();
  auto* config = new Node();
  elsewhere->setUserObject(config);
  config->release();
  // A widget with protected children (walked with a hold each) and a child.
  auto* widget = ProtectedNode::create();
  widget->retain();
  for (int i = 0; i < 20; i++) widget->addProtectedChild(Node::create(), i - 10);
  widget->addChild(Node::create());
  Renderer renderer;
  Texture2D* texture = Renderer::getWhiteTexture();
  ASSERT_NE(texture, nullptr);
  const V3F_C4B_T2F_Quad quad{};
  releaseUnkeptHeldLoops();
  for (int frame = 0; frame < 3; frame++) {
    widget->visit(&renderer, Mat4::IDENTITY, 0);
    // A batch's texture and a command's owner, held until the frame was
    // drawn (the batch until the next).
    renderer.addQuad(texture, BlendFunc::ALPHA_PREMULTIPLIED, quad, Mat4::IDENTITY);
    renderer.addFunction([] {}, widget);
    renderer.addQuad(texture, BlendFunc::ADDITIVE, quad, Mat4::IDENTITY);
    renderer.render(100, 100);
  }
  EXPECT_EQ(heldLoopSuspectCount(), 0u);
  widget->release();
  elsewhere->release();
  releaseUnkeptHeldLoops();
}

TEST(HeldMembers, HoldsOfOneCallMakeNoSuspectsUnlessALookRanUnderThem) {
  releaseUnkeptHeldLoops();
  int destroyed = 0;
  // A child whose user object is its parent: a loop once nothing else keeps
  // the parent.
  auto* parent = new NotedNode(&destroyed);
  auto* child = new NotedNode(&destroyed);
  parent->addChild(child);
  child->setUserObject(parent);
  child->release();
  EXPECT_EQ(releaseUnkeptHeldLoops(), 0);
  const uint64_t notedBefore = heldLoopSuspectsNoted();
  {
    // Holds for the length of a call, one and a list, taken and given back
    // while the parent is kept from outside: no suspect.
    RefHold hold(parent);
    CallHeldList<Node> list;
    list.pushBack(parent);
    list.pushBack(child);
    list.pushBack(nullptr);
    EXPECT_EQ(list.size(), 2u);
  }
  EXPECT_EQ(heldLoopSuspectsNoted(), notedBefore);
  EXPECT_EQ(heldLoopSuspectCount(), 0u);
  // Holds for a call may be held up the stack of the looks below (as of a
  // frame that script runs from inside a call).
  static bool callsHold = false;
  setCallHoldsQuery([] { return callsHold; });
  callsHold = true;
  {
    // The last outside reference goes while a call holds the parent: a look
    // then finds the loop kept by the call's hold...
    RefHold hold(parent);
    parent->release();
    EXPECT_EQ(heldLoopSuspectCount(), 1u);
    EXPECT_EQ(releaseUnkeptHeldLoops(), 0);
    EXPECT_EQ(destroyed, 0);
  }
  // ...so the hold, which spanned the look, ends as a plain release: the
  // parent is a suspect again, and the next look opens the loop.
  EXPECT_EQ(heldLoopSuspectCount(), 1u);
  EXPECT_EQ(heldLoopSuspectsNoted(), notedBefore + 2);
  callsHold = false;
  EXPECT_EQ(releaseUnkeptHeldLoops(), 1);
  EXPECT_EQ(destroyed, 2);
  releaseUnkeptHeldLoops();
  // Once a frame begins with no hold of a call held, they make no suspects
  // again; a look with none held changes nothing for them.
  auto* kept = new Node();
  auto* config = new Node();
  kept->setUserObject(config);
  config->release();
  heldLoopFrameBegins();
  releaseUnkeptHeldLoops();
  const uint64_t notedAfter = heldLoopSuspectsNoted();
  {
    RefHold hold(config);
    config->retain();
    config->release();
    EXPECT_EQ(heldLoopSuspectsNoted(), notedAfter + 1);
    EXPECT_EQ(releaseUnkeptHeldLoops(), 0);
  }
  EXPECT_EQ(heldLoopSuspectsNoted(), notedAfter + 1);
  kept->release();
  setCallHoldsQuery(nullptr);
  releaseUnkeptHeldLoops();
}

TEST(HeldMembers, TheFramesEndLooksWhenALookIsDue) {
  releaseUnkeptHeldLoops();
  int destroyed = 0;
  // A child whose user object is its parent, let go of: it goes once a look
  // comes, when one is asked for or after a second's frames.
  const auto dropLoop = [&destroyed] {
    auto* parent = new NotedNode(&destroyed);
    auto* child = new NotedNode(&destroyed);
    parent->addChild(child);
    child->setUserObject(parent);
    child->release();
    parent->release();
  };
  dropLoop();
  EXPECT_EQ(lookForHeldLoopsAtFrameEnd(), 0);
  EXPECT_EQ(destroyed, 0);
  heldLoopLookDue();
  EXPECT_EQ(lookForHeldLoopsAtFrameEnd(), 1);
  EXPECT_EQ(destroyed, 2);
  // (the frame after a look that opened a loop looks too, when anything
  // was let go by then)
  EXPECT_EQ(lookForHeldLoopsAtFrameEnd(), 0);
  dropLoop();
  int frames = 1;
  while (lookForHeldLoopsAtFrameEnd() == 0 && frames < 1000) ++frames;
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(frames, 60);
  // Nothing waiting: no look, however many frames end.
  const uint32_t looks = heldLoopLookCount();
  for (int i = 0; i < 200; i++) lookForHeldLoopsAtFrameEnd();
  EXPECT_EQ(heldLoopLookCount(), looks);
  // Thousands of suspects: the frame's end looks at once, and the list
  // gives its room back.
  auto* watcher = new Node();
  auto* config = new Node();
  watcher->setUserObject(config);
  std::vector<Node*> many;
  for (int i = 0; i < 20000; i++) {
    many.push_back(new Node());
    many.back()->retain();
    many.back()->release();
  }
  EXPECT_EQ(heldLoopSuspectCount(), 20000u);
  EXPECT_GE(heldLoopSuspectRoom(), 20000u);
  EXPECT_EQ(lookForHeldLoopsAtFrameEnd(), 0);
  EXPECT_EQ(heldLoopSuspectCount(), 0u);
  EXPECT_LE(heldLoopSuspectRoom(), 4096u);
  for (Node* node : many) node->release();
  config->release();
  watcher->release();
  releaseUnkeptHeldLoops();
}

// A member, list or table of nodes refuses a node above the node it belongs
// to (its owner's, or for a component the node that has it), and nothing
// changes; other nodes it takes.
TEST(HeldMembers, MembersOfNodesRefuseANodeAboveTheirNode) {
  Node* above = Node::create();
  Node* owner = Node::create();
  above->addChild(owner);
  auto* component = Component::create();
  owner->addComponent(component);
  const unsigned aboveBase = above->getReferenceCount();
  {
    HeldVector<Node> list(owner, "list");
    HeldMap<int, Node> table(owner, "table");
    Held<Node> kept(component, "kept");
    EXPECT_FALSE(list.pushBack(above));
    EXPECT_FALSE(list.insert(0, owner));
    EXPECT_FALSE(table.set(1, above));
    EXPECT_FALSE(kept.reset(above));
    EXPECT_FALSE(kept.reset(owner));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(kept.get(), nullptr);
    EXPECT_EQ(above->getReferenceCount(), aboveBase);
    EXPECT_TRUE(holdersOf(above).empty());
    Node* other = Node::create();
    EXPECT_TRUE(list.pushBack(other));
    EXPECT_TRUE(table.set(1, other));
    EXPECT_TRUE(kept.reset(other));
    EXPECT_EQ(holdersOf(other), (Holders{{owner, 2}, {component, 1}}));
  }
  owner->removeComponent(component);
}
