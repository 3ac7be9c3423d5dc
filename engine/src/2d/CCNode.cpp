#include "2d/CCNode.h"
#include "base/CCEngineRoots.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "2d/CCAction.h"
#include "2d/CCCamera.h"
#include "2d/CCActionManager.h"
#include "2d/CCComponent.h"
#include "2d/CCComponentContainer.h"
#include "2d/CCProtectedNode.h"
#include "2d/CCScene.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCHeldLoops.h"
#include "base/CCRefHolder.h"
#include "base/CCScheduler.h"
#include "base/ccNamePattern.h"
#include "base/ccRefHold.h"
#include "base/CCTouch.h"
#include "physics/CCPhysicsBody.h"
#include "platform/CCCommon.h"
#include "renderer/CCGLProgram.h"
#include "ccSideWalks.h"

NS_CC_BEGIN

int Node::s_globalOrderOfArrival = 1;
uint64_t Node::s_sceneGraphVersion = 0;
uint64_t Node::s_transformClock = 0;

// A depth-first walk's places in the child lists it is in, on a stack of
// its own (no call per level), its frames reused from list to list. Each
// list is walked as it was when the walk entered it: a change made to it
// meanwhile goes to a copy (childrenWillChange), and the list's node is
// held, so whatever a callback does to the tree the walk reads live nodes.
class NodeWalkStack {
 public:
  NodeWalkStack() = default;
  NodeWalkStack(const NodeWalkStack&) = delete;
  NodeWalkStack& operator=(const NodeWalkStack&) = delete;
  ~NodeWalkStack() {
    while (!_frames.empty()) pop();
  }
  size_t depth() const { return _frames.size(); }
  // Enters `node`'s children; `segment` is handed back with each of them.
  void push(const Node* node, size_t segment) {
    Node* held = const_cast<Node*>(node);
    // A node whose destruction has begun is not held (it goes when that
    // ends, after the walk).
    const bool hold = !held->isDestroying();
    if (hold) held->retain();
    ++held->_childWalks;
    _frames.push_back({held, held->_children.asStdVector().data(), held->_children.size(), 0, segment, hold});
  }
  // The next child of the innermost list and its segment; null once that
  // list is done, which the walk then leaves.
  Node* next(size_t* segment) {
    Frame& frame = _frames.back();
    if (frame.next == frame.count) {
      pop();
      return nullptr;
    }
    *segment = frame.segment;
    return frame.children[frame.next++];
  }

 private:
  void pop() {
    const Frame frame = _frames.back();
    _frames.pop_back();
    Node* node = frame.node;
    if (--node->_childWalks == 0 && node->_childrenKeptForWalks) node->releaseChildrenKeptForWalks();
    if (frame.held) node->releaseCallHold();
  }
  struct Frame {
    Node* node;
    Node* const* children;
    size_t count;
    size_t next;
    size_t segment;
    bool held;
  };
  std::vector<Frame> _frames;
};

namespace {
// Parent links made by setParent to a node whose child list does not hold
// the child: parent -> children. Consulted only by nodes that have such a
// link, so the common case costs nothing.
std::unordered_multimap<const Node*, Node*>& strayLinks() {
  static std::unordered_multimap<const Node*, Node*> links;
  return links;
}

void eraseStrayLink(const Node* parent, Node* child) {
  auto range = strayLinks().equal_range(parent);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == child) {
      strayLinks().erase(it);
      return;
    }
  }
}

// Nodes held besides the child lists: held -> holders (each hold marked
// walked for a stencil or grid target, which its holder walks, else a part
// kept aside: a multiplex's layer, a toggle's sub-item, a list view's item
// model, a rich text's custom node, a progress timer's, render texture's or
// scale-9 sprite's sprite), and how many each holder holds so.
//
// A child that left the child lists of a node that still keeps it in a
// member (a menu item's label or image, a control's or widget's renderer
// taken out by script) is held aside too, `outOfList`: noted once per pair
// as it leaves, followed only while the holder still declares a reference
// to it (Ref::referencesFrom, read on the child: a holder that let go is
// never looked at), and forgotten as either goes (`outOfListParts`: holder
// -> such children). The member may be another object's that the holder
// keeps (a bone's display entries, a node's component): `keeper`, the
// member's owner, is the one whose reference is read (a keeper that let
// go is replaced by another of the holder's that still keeps the child).
struct AsideHold {
  Node* holder;
  bool walked;
  bool outOfList = false;
  const Ref* keeper = nullptr;
};
struct AsideHolds {
  std::unordered_multimap<const Node*, AsideHold> holdersOf;
  std::unordered_map<const Node*, int> heldCount;
  std::unordered_map<const Node*, std::vector<const Node*>> outOfListParts;
};
AsideHolds& asideHolds() {
  static AsideHolds holds;
  return holds;
}

// Whether `keeper` keeps `part` in a member other than a user object (a
// loop of user objects is the collector's: it frees it).
bool keepsAsPart(const Ref* keeper, const Node* part) {
  return part->referencesFrom(keeper) != 0 && !heldOnlyByWatchedMember(keeper, part);
}

// How far up the holders of a member's owner its node is looked for.
constexpr int kNodeOfOwnerSteps = 8;

// The node a member's owner belongs to: the owner when it is a node, else
// the first node up its structural holders and declared holders (a bone's
// display entry -> its display manager -> the bone; a component -> its
// node), leaving out holds of user objects. Null when there is none.
Node* nodeOfOwner(Ref* owner) {
  Ref* at = owner;
  for (int step = 0; at && step < kNodeOfOwnerSteps; ++step) {
    if (Node* node = at->asNode()) return node;
    if (at->isDestroying()) return nullptr;
    Ref* next = at->structuralHolder();
    if (!next) {
      const Ref* below = at;
      next = at->findDeclaredHolder([below](const Ref* holder) {
        return holder != below && !holder->isDestroying() && !heldOnlyByWatchedMember(holder, below);
      });
    }
    at = next;
  }
  return nullptr;
}

// Notes `part` as held aside by `holder` that keeps it in a member, of its
// own or of `keeper`'s (once per pair; see AsideHold).
void noteOutOfList(Node* holder, const Node* part, const Ref* keeper = nullptr) {
  if (!keeper) keeper = holder;
  AsideHolds& holds = asideHolds();
  auto range = holds.holdersOf.equal_range(part);
  for (auto it = range.first; it != range.second; ++it) {
    AsideHold& hold = it->second;
    if (hold.holder != holder || !hold.outOfList) continue;
    if (hold.keeper != keeper && part->referencesFrom(hold.keeper) == 0) hold.keeper = keeper;
    return;
  }
  holds.holdersOf.emplace(part, AsideHold{holder, false, true, keeper});
  ++holds.heldCount[holder];
  holds.outOfListParts[holder].push_back(part);
}

// Whether the holder of a note `hold` of `part` held aside out of a list
// still keeps it (through the member noted, or another of its own). A
// keeper that is another object counts while it still belongs to the
// holder (a component taken off its node, or added to another, keeps its
// node for that one).
bool stillKeptAside(AsideHold& hold, const Node* part) {
  if (part->referencesFrom(hold.keeper) != 0 &&
      (hold.keeper == hold.holder || nodeOfOwner(const_cast<Ref*>(hold.keeper)) == hold.holder))
    return true;
  if (hold.keeper == hold.holder) return false;
  Ref* other = part->findDeclaredHolder([&](Ref* keeper) {
    return keeper != part && nodeOfOwner(keeper) == hold.holder && keepsAsPart(keeper, part);
  });
  if (other) hold.keeper = other;
  return other != nullptr;
}

// A node about to take a child is noted as held aside by each node that
// keeps it in a member without being its parent or list holder (a scale-9
// sprite's sprite, a switch's mask, a bone's display, a component's node):
// the child cannot be one of those holders, nor a node that holds one.
void noteMemberHolders(const Node* node, const Node* parent, const Node* heldBy) {
  // (every holder looked at, none found: a walk of the node's own lists)
  node->findDeclaredHolder([&](Ref* owner) {
    if (owner == parent || owner == heldBy || owner == node) return false;
    Node* holder = nodeOfOwner(owner);
    if (holder && holder != node && keepsAsPart(owner, node)) noteOutOfList(holder, node, owner);
    return false;
  });
}

// Whether a walk up from `node` reaches `holder`: through the list holders
// that `up(node, push)` hands to `push`, and through the nodes that hold one
// aside (only those that walk it, with `walkedOnly`). Each node is walked
// once.
template <class Up>
bool reachedUpward(const Node* node, const Node* holder, Up&& up, bool walkedOnly) {
  auto& holdersOf = asideHolds().holdersOf;
  // Reused (a walk starts none): most walks are a short chain of parents,
  // their nodes seen in a list before a set is built for them.
  constexpr size_t kSeenInList = 32;
  static std::vector<const Node*> pending, seenList;
  static std::unordered_set<const Node*> seenSet;
  pending.assign(1, node);
  seenList.assign(1, node);
  if (!seenSet.empty()) seenSet.clear();
  auto firstSight = [&](const Node* next) {
    if (seenList.size() < kSeenInList) {
      if (std::find(seenList.begin(), seenList.end(), next) != seenList.end()) return false;
      seenList.push_back(next);
      if (seenList.size() == kSeenInList) seenSet.insert(seenList.begin(), seenList.end());
      return true;
    }
    return seenSet.insert(next).second;
  };
  auto push = [&](const Node* next) {
    if (next && firstSight(next)) pending.push_back(next);
  };
  while (!pending.empty()) {
    const Node* at = pending.back();
    pending.pop_back();
    if (at == holder) return true;
    up(at, push);
    auto range = holdersOf.equal_range(at);
    for (auto it = range.first; it != range.second; ++it) {
      AsideHold& hold = it->second;
      if (hold.outOfList && (walkedOnly || !stillKeptAside(hold, at))) continue;
      if (hold.walked || !walkedOnly) push(hold.holder);
    }
  }
  return false;
}

// Whether `holder` is `node` or holds it through child lists and the nodes
// held aside, walking up from `node` through the list holders `up` gives. A
// node that holds nothing holds no other node: a fresh stencil or part
// costs no walk, however long a chain it ends.
template <class Up>
bool holdsThrough(const Node* holder, const Node* node, Up&& up, bool walkedOnly = false) {
  if (holder == node) return true;
  const auto* protectedNode = dynamic_cast<const ProtectedNode*>(holder);
  if (holder->getChildrenCount() == 0 && (!protectedNode || protectedNode->getProtectedChildren().empty()) &&
      asideHolds().heldCount.count(holder) == 0)
    return false;
  return reachedUpward(node, holder, up, walkedOnly);
}

// Whether a child may hold its new parent through the nodes held aside: not
// while no node holds one, nor when the child holds no child (`leaf`) and
// nothing aside.
bool mayHoldAside(const Node* child, bool leaf) {
  const AsideHolds& holds = asideHolds();
  return !holds.holdersOf.empty() && (!leaf || holds.heldCount.count(child) != 0);
}

// What a refusal says of a child that holds its new parent through the
// nodes held aside (null when it does not).
template <class Up>
const char* heldLoopRefusal(const Node* child, const Node* parent, Up&& up) {
  if (asideHolds().holdersOf.empty() || !holdsThrough(child, parent, up)) return nullptr;
  if (holdsThrough(child, parent, up, true)) return "a node cannot be added into a stencil or grid target that it holds";
  return "a node cannot be added into a layer, sub-item, item model, custom node, label, image or sprite that it holds";
}

// How a refusal's log line names a node: its class, and its name or tag.
std::string describeClass(const Ref* ref);
std::string describeNode(const Node* node) {
  std::string text = describeClass(node);
  if (!node->getName().empty()) {
    text += " \"" + logName(node->getName()) + "\"";
  } else if (node->getTag() != Node::INVALID_TAG) {
    text += " (tag " + std::to_string(node->getTag()) + ")";
  }
  return text;
}

// How a refusal's log line names an object's class.
std::string describeClass(const Ref* ref) {
  const char* mangled = typeid(*ref).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

// Calls a lifecycle callback through a copy, so a callback that replaces or
// clears its own slot does not destroy the function while it runs.
void runCallback(const std::function<void()>& slot) {
  if (!slot) return;
  std::function<void()> callback = slot;
  callback();
}

bool isRegexSpecial(const std::string& pattern) {
  return pattern.find_first_of("\\^$.|?*+()[]{}") != std::string::npos;
}

// Whole-name matcher of one path segment: a plain name compares as text, a
// pattern as an ECMAScript regular expression (ccNamePattern.h: matched in
// time linear in the name, without recursion); an invalid pattern compares
// as text, and a refused one (too long, or a back reference) matches no
// name, with a log line.
class NameMatcher {
 public:
  explicit NameMatcher(const std::string& pattern) : _pattern(pattern) {
    if (!isRegexSpecial(pattern)) return;
    NamePattern compiled(pattern);
    switch (compiled.status()) {
      case NamePattern::Status::Ok:
        _regex.emplace(std::move(compiled));
        break;
      case NamePattern::Status::Invalid:
        break;
      case NamePattern::Status::Refused: {
        _refused = true;
        log("Node.enumerateChildren: the pattern \"%s\" is refused: %s", logName(pattern).c_str(),
            compiled.reason().c_str());
        break;
      }
    }
  }
  bool operator()(const std::string& name) const {
    if (_refused) return false;
    if (_regex) return _regex->matches(name);
    return name == _pattern;
  }

 private:
  std::string _pattern;
  std::optional<NamePattern> _regex;
  bool _refused = false;
};

// The matchers of a path's segments ("a/b/c"), made once per enumeration.
std::vector<NameMatcher> pathMatchers(const std::string& path) {
  std::vector<NameMatcher> matchers;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    matchers.emplace_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return matchers;
}

// Calls `callback` for the children of the node on top of `walk` that the
// path selects from segment `segment` on, and for their descendants that it
// selects; the walk ends where it began. True when the callback stopped
// the enumeration.
bool enumeratePath(NodeWalkStack& walk, const Node* node, size_t segment, const std::vector<NameMatcher>& path,
                   const std::function<bool(Node*)>& callback) {
  const size_t floor = walk.depth();
  walk.push(node, segment);
  while (walk.depth() > floor) {
    Node* child = walk.next(&segment);
    if (!child || !path[segment](child->getName())) continue;
    if (segment + 1 == path.size()) {
      if (callback(child)) return true;
    } else {
      walk.push(child, segment + 1);
    }
  }
  return false;
}

// The path matched from `node` and from each of its descendants in turn,
// depth first, each node's children listed after its own matches are done.
bool enumerateRecursive(const Node* node, const std::vector<NameMatcher>& path,
                        const std::function<bool(Node*)>& callback) {
  NodeWalkStack matches;
  if (enumeratePath(matches, node, 0, path, callback)) return true;
  NodeWalkStack descendants;
  descendants.push(node, 0);
  size_t unused;
  while (descendants.depth() > 0) {
    Node* child = descendants.next(&unused);
    if (!child) continue;
    if (enumeratePath(matches, child, 0, path, callback)) return true;
    descendants.push(child, 0);
  }
  return false;
}
}  // namespace

namespace sidewalk {

namespace {

void noteAside(Node* holder, const Node* node, bool walked) {
  if (!holder || !node) return;
  asideHolds().holdersOf.emplace(node, AsideHold{holder, walked});
  ++asideHolds().heldCount[holder];
}

void forgetAside(Node* holder, const Node* node, bool walked) {
  if (!holder || !node) return;
  AsideHolds& holds = asideHolds();
  auto range = holds.holdersOf.equal_range(node);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.holder != holder || it->second.walked != walked || it->second.outOfList) continue;
    holds.holdersOf.erase(it);
    auto count = holds.heldCount.find(holder);
    if (count != holds.heldCount.end() && --count->second == 0) holds.heldCount.erase(count);
    return;
  }
}

const auto parentsOnly = [](const Node* at, auto& push) { push(at->getParent()); };

}  // namespace

void holdAside(Node* holder, const Node* node) { noteAside(holder, node, true); }
void letGoAside(Node* holder, const Node* node) { forgetAside(holder, node, true); }
void holdPart(Node* holder, const Node* node) { noteAside(holder, node, false); }
void keepsInMember(Node* holder, const Node* node) {
  if (holder && node && node->getChildrenCount() != 0) noteOutOfList(holder, node);
}
void letGoPart(Node* holder, const Node* node) { forgetAside(holder, node, false); }

bool holds(const Node* holder, const Node* node) {
  return holder && node && holdsThrough(holder, node, parentsOnly);
}

const char* takingRefusal(const Node* part, const Node* holder) {
  return part && holder ? heldLoopRefusal(part, holder, parentsOnly) : nullptr;
}

}  // namespace sidewalk

namespace {
// The line of a member's refusal (out of line: most takes never log).
__attribute__((noinline, cold)) void logMemberRefusal(const Ref* owner, const char* member, const Node* part,
                                                      const Node* holder) {
  log("%s::%s: %s holds %s; a member cannot keep the node it belongs to or a node that holds it",
      describeClass(owner).c_str(), member ? member : "(a member)", describeNode(part).c_str(),
      describeNode(holder).c_str());
}
}  // namespace

bool memberMayTakeNode(Ref* owner, Node* part, const char* member) {
  if (!owner) return true;  // (a member of no owner)
  const bool leaf = part->holdsNoChild() && !part->_hasStrayChildren;
  const bool mayHold = mayHoldAside(part, leaf);
  // A node that holds nothing can hold no node but itself (most parts, made
  // for their holder): only a node owner's own take is looked at further.
  if (leaf && !mayHold && part != owner && owner->asNode()) return true;
  Node* holder = nodeOfOwner(owner);
  if (!holder || part->isDestroying()) return true;
  bool loop = part == holder;
  if (!loop && mayHold) {
    // (what keeps the holder in a member of its own is looked at as well)
    if (holder->hasHolderBesides(holder->_parent, holder->_heldBy))
      noteMemberHolders(holder, holder->_parent, holder->_heldBy);
    const auto listsUp = [](const Node* at, auto& push) {
      push(at->_parent);
      push(at->_heldBy);
    };
    loop = reachedUpward(holder, part, listsUp, false);
  } else if (!loop && !leaf) {
    for (const Node* at = holder->_parent; at && !loop; at = at->_parent) loop = at == part;
    for (const Node* at = holder->_heldBy; at && !loop; at = at->_heldBy) loop = at == part;
  }
  if (loop) {
    logMemberRefusal(owner, member, part, holder);
    return false;
  }
  // A part with children of its own, kept out of its holder's lists: what
  // is under it cannot take the holder (Node::canAdopt). One in the lists
  // of the holder or of its container (a list view's items) is noted only
  // as it leaves them (Node::childLeft).
  if (leaf) return true;
  for (const Node* list : {part->_heldBy, part->_parent}) {
    if (list && (list == holder || list->_heldBy == holder)) return true;
  }
  noteOutOfList(holder, part, owner);
  return true;
}

// ---------------------------------------------------------------------------
// Construction

namespace {

// Puts `service` in `slot`: the references a node keeps to its services are
// their roots' (every node shares them; none keeps them on its own behalf).
template <class T>
void useService(EngineRoot root, T*& slot, T* service) {
  if (service == slot) return;
  if (service) rootRetain(root, service);
  T* old = slot;
  slot = service;
  if (old) rootRelease(root, old);
}

}  // namespace

Node::Node() {
  Director* director = Director::getInstance();
  useService(EngineRoot::kScheduler, _scheduler, director->getScheduler());
  useService(EngineRoot::kActionManager, _actionManager, director->getActionManager());
  useService(EngineRoot::kEventDispatcher, _eventDispatcher, director->getEventDispatcher());
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  _scriptType = engine ? engine->scriptKind() : kScriptTypeNone;
  updateRotationQuat();
}

Ref* Node::structuralHolder() const { return _parent; }
bool Node::mayHaveStructuralParts() const { return !_children.empty(); }

void Node::forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const {
  for (Node* child : _children) visit(context, child);
}

Node::~Node() {
  if (!asideHolds().outOfListParts.empty()) forgetOutOfListHolds();
  // (a user object is watched while it is set: setUserObject)
  if (_userObject) unwatchHeldLoop(&_userObject);
  _userObject.reset();
  _glProgram.reset();
  _glProgramState.reset();
  for (Node* child : _children) {
    if (child->_parent == this) {
      child->_parent = nullptr;
      child->touchTransform();
    }
    child->_heldBy = nullptr;
  }
  _children.clear();
  if (_hasStrayChildren) {
    auto range = strayLinks().equal_range(this);
    for (auto it = range.first; it != range.second; ++it) {
      it->second->_parent = nullptr;
      it->second->_strayParentLink = false;
      it->second->touchTransform();
    }
    strayLinks().erase(this);
  }
  if (_strayParentLink) eraseStrayLink(_parent, this);
  if (_componentContainer) {
    // Their onRemove handlers run now (script running inside the
    // destruction, perhaps inside a cleanup that let go of this node).
    Director::NoFrameWhile running(Director::NoFrameReason::kNodeDestruction);
    removeAllComponents();
  }
  CC_SAFE_DELETE(_componentContainer);
  if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
  Action::nodeDestroyed(this);  // actions that still name this node forget it
  GLProgramState::nodeDestroyed(this);  // and so do program states bound to it
  if (_scheduler) _scheduler->unscheduleAllForTarget(this);
  useService(EngineRoot::kActionManager, _actionManager, static_cast<ActionManager*>(nullptr));
  useService(EngineRoot::kScheduler, _scheduler, static_cast<Scheduler*>(nullptr));
  EventDispatcher::nodeDestroyed(this);  // no dispatcher keeps listeners of a dead node
  useService(EngineRoot::kEventDispatcher, _eventDispatcher, static_cast<EventDispatcher*>(nullptr));
  if (_physicsBody) {
    _physicsBody->setNode(nullptr);
    _physicsBody.reset();
  }
}

Node* Node::create() {
  auto* node = new (std::nothrow) Node();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

std::string Node::getDescription() const {
  char text[64];
  std::snprintf(text, sizeof(text), "<Node | Tag = %d>", _tag);
  return text;
}

// ---------------------------------------------------------------------------
// Script-side ownership

// (a target that was never linked to a script object, as most natives made
// by the engine, has nothing to link or unlink: the script side's hint)
void Node::linkScriptRef(Ref* owner, Ref* target) {
  if (!owner || !target || !target->_scriptRecord) return;
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
    engine->linkNativeRef(owner, target);
}

void Node::unlinkScriptRef(Ref* owner, Ref* target) {
  if (!owner || !target || !target->_scriptRecord) return;
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
    engine->unlinkNativeRef(owner, target);
}

// ---------------------------------------------------------------------------
// Hierarchy

bool Node::isAtOrAbove(const Node* node) const {
  for (const Node* n = node; n; n = n->_parent)
    if (n == this) return true;
  for (const Node* n = node; n; n = n->_heldBy)
    if (n == this) return true;
  return false;
}

// A node still in a child list counts as having a parent even after
// setParent(null) unlinked it, and the ancestors are walked through the lists
// that hold them as well as through the parents: either way a new child may
// never close a loop that visiting would follow forever. A child that holds
// no node and is no node's parent can close one only as this node itself.
bool Node::canAdopt(Node* child, const char* what) const {
  if (!child) return false;
  if (child->_parent || child->_heldBy) {
    log("%s: the node already has a parent; remove it from its parent first", what);
    return false;
  }
  const bool leaf = child->holdsNoChild() && !child->_hasStrayChildren;
  bool loop = child == this;
  if (!leaf) {
    for (const Node* ancestor = _parent; ancestor && !loop; ancestor = ancestor->_parent) loop = ancestor == child;
    for (const Node* holder = _heldBy; holder && !loop; holder = holder->_heldBy) loop = holder == child;
  }
  if (loop) {
    log("%s: a node cannot be added to itself or to one of its descendants", what);
    return false;
  }
  // A loop through the nodes held aside (their holds are retains too).
  if (hasHolderBesides(_parent, _heldBy)) noteMemberHolders(this, _parent, _heldBy);
  const auto listsUp = [](const Node* at, auto& push) {
    push(at->_parent);
    push(at->_heldBy);
  };
  if (const char* refusal = mayHoldAside(child, leaf) ? heldLoopRefusal(child, this, listsUp) : nullptr) {
    log("%s: %s", what, refusal);
    return false;
  }
  const int room = kMaxTreeDepth - levelsAbove() - 1;  // the levels the child may have below it
  if (!fitsIn(child, room)) {
    logTooDeep(what, child);
    return false;
  }
  return true;
}

void Node::logTooDeep(const char* what, const Node* child) const {
  log("%s: the tree would be more than %d levels deep; %s is not added under %s", what, kMaxTreeDepth,
      describeNode(child).c_str(), describeNode(this).c_str());
}

bool Node::takeChild(Node* child, int localZOrder, bool cleanup) {
  if (!child) return false;
  if (child->_heldBy == this && child->_parent == this) return true;
  for (const Node* ancestor = this; ancestor; ancestor = ancestor->_heldBy) {
    if (ancestor == child) {
      log("Node::takeChild: a node cannot be added to itself or to one of its descendants");
      return false;
    }
  }
  const auto listsUp = [](const Node* at, auto& push) {
    push(at->_parent);
    push(at->_heldBy);
  };
  const bool leaf = child->holdsNoChild() && !child->_hasStrayChildren;
  if (hasHolderBesides(_parent, _heldBy)) noteMemberHolders(this, _parent, _heldBy);
  if (const char* refusal = mayHoldAside(child, leaf) ? heldLoopRefusal(child, this, listsUp) : nullptr) {
    log("Node::takeChild: %s", refusal);
    return false;
  }
  if (!hasRoomFor(child)) {
    logTooDeep("Node::takeChild", child);
    return false;
  }
  RefHold hold(child);
  if (child->_parent || child->_heldBy) child->removeFromParentAndCleanup(cleanup);
  addChild(child, localZOrder);
  return child->_parent == this;
}

int Node::levelsAbove() const {
  int levels = 0;
  for (const Node* holder = _heldBy; holder && levels <= kMaxTreeDepth; holder = holder->_heldBy) ++levels;
  return levels;
}

bool Node::fitsIn(const Node* child, int room) {
  if (room < 0) return false;
  if (child->_heightBound <= room) return true;
  // The kept height is a bound that removals leave as it was: measure.
  const int height = heightBelow(child, room);
  if (height > room) return false;
  child->_heightBound = height;
  return true;
}

bool Node::hasRoomFor(const Node* child) const {
  return child && fitsIn(child, kMaxTreeDepth - levelsAbove() - 1);
}

void Node::childLinked(const Node* child) {
  int height = child->_heightBound + 1;
  for (Node* holder = this; holder && holder->_heightBound < height; holder = holder->_heldBy, ++height)
    holder->_heightBound = height;
}

int Node::heightBelow(const Node* root, int limit) {
  int height = 0;
  std::vector<std::pair<const Node*, int>> pending{{root, 0}};
  while (!pending.empty()) {
    auto [node, level] = pending.back();
    pending.pop_back();
    if (level > limit) return limit + 1;
    height = std::max(height, level);
    for (const Node* child : node->_children) pending.emplace_back(child, level + 1);
    if (const Vector<Node*>* second = node->secondChildList())
      for (const Node* child : *second) pending.emplace_back(child, level + 1);
  }
  return height;
}

void Node::addChild(Node* child) {
  if (!child) return;
  addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
  if (!child) return;
  addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
  if (!canAdopt(child, "Node::addChild")) return;
  linkScriptRef(this, child);
  insertChild(child, localZOrder);
  if (setTag) {
    child->setTag(tag);
  } else {
    child->setName(name);
  }
  finishAdopting(child);
}

void Node::finishAdopting(Node* child) {
  child->setParent(this);
  child->updateOrderOfArrival();
  if (_running) {
    child->onEnter();
    // A child added from its parent's onEnter gets its transition end with
    // the parent's.
    if (_isTransitionFinished) child->onEnterTransitionDidFinish();
  }
  // Only the new child's subtree takes this node's colour and opacity, and
  // only when they change something: a white, opaque parent leaves a child
  // as it is unless the child still shows a colour or opacity it took from
  // an earlier parent.
  if (_cascadeColorEnabled &&
      (_displayedColor != Color3B::WHITE || child->_displayedColor != child->_realColor))
    child->updateDisplayedColor(_displayedColor);
  if (_cascadeOpacityEnabled && (_displayedOpacity != 255 || child->_displayedOpacity != child->_realOpacity))
    child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::insertChild(Node* child, int z) {
  _transformUpdated = true;
  _reorderChildDirty = true;
  childrenWillChange();
  _children.pushBack(child);
  child->_heldBy = this;
  child->_localZOrder = z;
  childLinked(child);
  sceneGraphChanged();
}

void Node::setParent(Node* parent) {
  for (const Node* ancestor = parent; ancestor; ancestor = ancestor->_parent) {
    if (ancestor == this) {
      log("Node::setParent: a node cannot be its own parent or the parent of one of its ancestors");
      return;
    }
  }
  if (_strayParentLink) {
    eraseStrayLink(_parent, this);
    _strayParentLink = false;
  }
  _parent = parent;
  if (parent && parent != _heldBy) {
    // The parent does not hold this node: remember the link so that the
    // parent's destruction clears it.
    strayLinks().emplace(parent, this);
    _strayParentLink = true;
    parent->_hasStrayChildren = true;
  }
  markTranslationDirty();
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
  // The handlers below may run frames that free this node or the child (a
  // handler that lets go of them): both stay until the removal is done. So
  // does a child whose last reference is the list's (its destruction may let
  // go of this node), or that may be noted as held aside once out of the
  // list (childLeft). Else nothing here can free either: nothing is held.
  const bool handlers = _running || doCleanup;
  RefHold holdThis(handlers ? this : nullptr);
  RefHold holdChild(handlers || child->getReferenceCount() == 1 || child->hasDeclaredHolders() ? child : nullptr);
  if (_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (doCleanup) child->cleanup();
  unlinkScriptRef(this, child);
  // Handlers above may have changed the list.
  index = _children.getIndex(child);
  if (index < 0) return;
  child->setParent(nullptr);
  child->_heldBy = nullptr;
  childrenWillChange();
  _children.erase(static_cast<size_t>(index));
  sceneGraphChanged();
  // (asked here: most children that leave have no declared holder; one not
  // held may be gone)
  if (holdChild.holds() && child->hasDeclaredHolders()) childLeft(child);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || _children.empty()) return;
  ssize_t index = _children.getIndex(child);
  if (index >= 0) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) {
    removeChild(child, cleanup);
  } else {
    log("Node::removeChildByTag: child not found");
  }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) {
    removeChild(child, cleanup);
  } else {
    log("Node::removeChildByName: child not found");
  }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (_parent && _parent == _heldBy) {
    _parent->removeChild(this, cleanup);
  } else if (_heldBy) {
    _heldBy->removeChild(this, cleanup);
  }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  Vector<Node*> children;
  childrenWillChange();
  children.swap(_children);
  sceneGraphChanged();
  for (Node* child : children) {
    child->_heldBy = nullptr;
    if (_running) {
      child->onExitTransitionDidStart();
      child->onExit();
    }
    if (cleanup) child->cleanup();
    unlinkScriptRef(this, child);
    if (child->_parent == this) child->setParent(nullptr);
    if (child->hasDeclaredHolders()) childLeft(child);
  }
}

// A child that leaves while this node, or the node that holds this one as
// a child (a scroll view keeping the items of its container), keeps it in a
// member is noted as held aside (once): that holder cannot go under it, nor
// under a node it holds.
void Node::childLeft(Node* child) {
  if (!child->hasDeclaredHolders()) return;
  Node* holder = this;
  if (!keepsAsPart(this, child)) {
    if (!_heldBy || !keepsAsPart(_heldBy, child)) {
      // A member of an object this node keeps (a bone's display entry).
      if (!child->hasHolderBesides(this, _heldBy)) return;
      Node* found = nullptr;
      Ref* keeper = child->findDeclaredHolder([&](Ref* owner) {
        if (owner == child || owner->asNode()) return false;
        found = nodeOfOwner(owner);
        return (found == this || (found && found == _heldBy)) && keepsAsPart(owner, child);
      });
      if (keeper) noteOutOfList(found, child, keeper);
      return;
    }
    holder = _heldBy;
  }
  noteOutOfList(holder, child);
}

// Forgets the notes of the nodes held aside by a holder keeping them in a
// member, where this node is the part or the holder.
void Node::forgetOutOfListHolds() {
  AsideHolds& holds = asideHolds();
  auto uncount = [&holds](const Node* holder) {
    auto count = holds.heldCount.find(holder);
    if (count != holds.heldCount.end() && --count->second == 0) holds.heldCount.erase(count);
  };
  auto range = holds.holdersOf.equal_range(this);
  for (auto it = range.first; it != range.second;) {
    if (!it->second.outOfList) {
      ++it;
      continue;
    }
    const Node* holder = it->second.holder;
    auto parts = holds.outOfListParts.find(holder);
    if (parts != holds.outOfListParts.end()) {
      auto& list = parts->second;
      auto at = std::find(list.begin(), list.end(), this);
      if (at != list.end()) list.erase(at);
      if (list.empty()) holds.outOfListParts.erase(parts);
    }
    uncount(holder);
    it = holds.holdersOf.erase(it);
  }
  auto parts = holds.outOfListParts.find(this);
  if (parts == holds.outOfListParts.end()) return;
  for (const Node* part : parts->second) {
    auto held = holds.holdersOf.equal_range(part);
    for (auto it = held.first; it != held.second; ++it) {
      if (it->second.holder != this || !it->second.outOfList) continue;
      holds.holdersOf.erase(it);
      uncount(this);
      break;
    }
  }
  holds.outOfListParts.erase(parts);
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child) return;
  _reorderChildDirty = true;
  child->updateOrderOfArrival();
  child->_localZOrder = localZOrder;
  sceneGraphChanged();
}

void Node::sortAllChildren() {
  if (!_reorderChildDirty) return;
  childrenWillChange();
  auto& data = const_cast<std::vector<Node*>&>(_children.asStdVector());
  std::stable_sort(data.begin(), data.end(), [](const Node* a, const Node* b) {
    return a->_localZOrder < b->_localZOrder ||
           (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
  });
  _reorderChildDirty = false;
}

Node* Node::getChildByTag(int tag) const {
  for (Node* child : _children)
    if (child->_tag == tag) return child;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : _children)
    if (child->_name == name) return child;
  return nullptr;
}

void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
  if (name.empty() || !callback) return;
  size_t start = 0, length = name.size();
  bool recursive = false;
  if (length > 2 && name[0] == '/' && name[1] == '/') {
    recursive = true;
    start = 2;
    length -= 2;
  }
  bool fromParent = false;
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "/..") == 0) {
    fromParent = true;
    length = length >= 3 ? length - 3 : 0;
  }
  std::string path = name.substr(start, length);
  const Node* target = this;
  if (fromParent) {
    if (!_parent) return;
    target = _parent;
  }
  // Keeps the node alive whatever the callback does to the tree.
  RefHold keep(const_cast<Node*>(target));
  std::vector<NameMatcher> matchers = pathMatchers(path);
  if (recursive) {
    enumerateRecursive(target, matchers, callback);
  } else {
    NodeWalkStack walk;
    enumeratePath(walk, target, 0, matchers, callback);
  }
}

Scene* Node::getScene() const {
  if (!_parent) return nullptr;
  Node* root = _parent;
  while (root->_parent) root = root->_parent;
  return dynamic_cast<Scene*>(root);
}

void Node::setUserObject(Ref* userObject) {
  _userObject = userObject;
  // The user object may hold this node back (its parent, its scene, itself).
  if (userObject) {
    watchHeldLoop(&_userObject);
  } else {
    unwatchHeldLoop(&_userObject);
  }
}

// ---------------------------------------------------------------------------
// Running state

namespace {

// The handlers of a cleanup are the one way script runs inside it (the
// cleanup itself only lets go of actions and schedules; a node that goes
// with them reaches script through its components, see ~Node). (Out of
// line: a cleanup without script costs nothing more.)
__attribute__((noinline)) bool sendCleanupEventToScript(Node* node) {
  Director::NoFrameWhile running(Director::NoFrameReason::kNodeCleanup);
  return ScriptEngineManager::sendNodeEventToJSExtended(node, kNodeOnCleanup);
}

}  // namespace

bool Node::sendNodeEventToScript(int event) {
  if (__builtin_expect(_scriptType != kScriptTypeJavascript, 1)) return false;
  if (event == kNodeOnCleanup) return sendCleanupEventToScript(this);
  return ScriptEngineManager::sendNodeEventToJSExtended(this, event);
}

void Node::onEnter() {
  if (sendNodeEventToScript(kNodeOnEnter)) return;
  enterNode();
}

void Node::enterNode() {
  runCallback(_onEnterCallback);
  if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onEnter();
  _isTransitionFinished = false;
  sortAllChildren();
  Vector<Node*> children = _children;
  for (Node* child : children) child->onEnter();
  resume();
  _running = true;
}

void Node::onEnterTransitionDidFinish() {
  if (sendNodeEventToScript(kNodeOnEnterTransitionDidFinish)) return;
  enterTransitionDidFinishNode();
}

void Node::enterTransitionDidFinishNode() {
  runCallback(_onEnterTransitionDidFinishCallback);
  _isTransitionFinished = true;
  Vector<Node*> children = _children;
  for (Node* child : children) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  if (sendNodeEventToScript(kNodeOnExitTransitionDidStart)) return;
  exitTransitionDidStartNode();
}

void Node::exitTransitionDidStartNode() {
  runCallback(_onExitTransitionDidStartCallback);
  Vector<Node*> children = _children;
  for (Node* child : children) child->onExitTransitionDidStart();
}

void Node::onExit() {
  if (sendNodeEventToScript(kNodeOnExit)) return;
  exitNode();
}

void Node::exitNode() {
  runCallback(_onExitCallback);
  if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onExit();
  pause();
  _running = false;
  Vector<Node*> children = _children;
  for (Node* child : children) child->onExit();
}

void Node::cleanup() {
  if (sendNodeEventToScript(kNodeOnCleanup)) return;
  cleanupNode();
}

void Node::cleanupNode() {
  stopAllActions();
  unscheduleAllCallbacks();
  Vector<Node*> children = _children;
  for (Node* child : children) child->cleanup();
}

// ---------------------------------------------------------------------------
// Geometry

void Node::syncNormalizedPosition() const {
  if (!_usingNormalizedPosition || !_parent) return;
  const Size& size = _parent->getContentSize();
  Vec2 position(_normalizedPosition.x * size.width, _normalizedPosition.y * size.height);
  if (!position.equals(_position)) {
    _position = position;
    _transformDirty = _inverseDirty = _transformUpdated = true;
    touchTransform();
  }
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
  if (_position.x == x && _position.y == y && !_usingNormalizedPosition) return;
  _position.x = x;
  _position.y = y;
  markTranslationDirty();
  _usingNormalizedPosition = false;
}

const Vec2& Node::getPosition() const {
  syncNormalizedPosition();
  return _position;
}

void Node::getPosition(float* x, float* y) const {
  const Vec2& position = getPosition();
  if (x) *x = position.x;
  if (y) *y = position.y;
}

void Node::setPositionX(float x) { setPosition(x, getPosition().y); }
float Node::getPositionX() const { return getPosition().x; }
void Node::setPositionY(float y) { setPosition(getPosition().x, y); }
float Node::getPositionY() const { return getPosition().y; }

void Node::setPosition3D(const Vec3& position) {
  setPositionZ(position.z);
  setPosition(position.x, position.y);
}

Vec3 Node::getPosition3D() const {
  const Vec2& position = getPosition();
  return Vec3(position.x, position.y, _positionZ);
}

void Node::setPositionZ(float z) {
  if (_positionZ == z) return;
  _positionZ = z;
  markTranslationDirty();
}

void Node::setNormalizedPosition(const Vec2& position) {
  if (_usingNormalizedPosition && position.equals(_normalizedPosition)) return;
  _normalizedPosition = position;
  _usingNormalizedPosition = true;
  markTranslationDirty();
  syncNormalizedPosition();
}

void Node::setAnchorPoint(const Vec2& point) {
  if (point.equals(_anchorPoint)) return;
  _anchorPoint = point;
  _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
  markTranslationDirty();
}

void Node::setContentSize(const Size& size) {
  if (size.equals(_contentSize)) return;
  _contentSize = size;
  _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
  markTranslationDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
  if (ignore == _ignoreAnchorPointForPosition) return;
  _ignoreAnchorPointForPosition = ignore;
  markTranslationDirty();
}

Rect Node::getBoundingBox() const {
  Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
  return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

void Node::setRotation(float rotation) {
  if (_rotationZ_X == rotation && _rotationZ_Y == rotation) return;
  _rotationZ_X = _rotationZ_Y = rotation;
  markTransformDirty();
  updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX) {
  if (_rotationZ_X == rotationX) return;
  _rotationZ_X = rotationX;
  markTransformDirty();
  updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
  if (_rotationZ_Y == rotationY) return;
  _rotationZ_Y = rotationY;
  markTransformDirty();
  updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
  _rotationX = rotation.x;
  _rotationY = rotation.y;
  _rotationZ_X = _rotationZ_Y = rotation.z;
  markTransformDirty();
  updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat) {
  _rotationQuat = quat;
  updateRotation3D();
  markTransformDirty();
}

// The quaternion of the X and Y angles and, when both skew rotations agree,
// the Z angle (clockwise, hence the minus sign).
void Node::updateRotationQuat() {
  float halfRadX = MATH_DEG_TO_RAD(_rotationX / 2.0f);
  float halfRadY = MATH_DEG_TO_RAD(_rotationY / 2.0f);
  float halfRadZ = _rotationZ_X == _rotationZ_Y ? -MATH_DEG_TO_RAD(_rotationZ_X / 2.0f) : 0.0f;
  float cx = std::cos(halfRadX), sx = std::sin(halfRadX);
  float cy = std::cos(halfRadY), sy = std::sin(halfRadY);
  float cz = std::cos(halfRadZ), sz = std::sin(halfRadZ);
  _rotationQuat.x = sx * cy * cz - cx * sy * sz;
  _rotationQuat.y = cx * sy * cz + sx * cy * sz;
  _rotationQuat.z = cx * cy * sz - sx * sy * cz;
  _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D() {
  float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
  float rx = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y));
  float sy = std::max(-1.0f, std::min(1.0f, 2.0f * (w * y - z * x)));
  float ry = std::asin(sy);
  float rz = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z));
  _rotationX = MATH_RAD_TO_DEG(rx);
  _rotationY = MATH_RAD_TO_DEG(ry);
  _rotationZ_X = _rotationZ_Y = -MATH_RAD_TO_DEG(rz);
}

void Node::setScale(float scale) {
  if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
  _scaleX = _scaleY = _scaleZ = scale;
  markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
  if (_scaleX == scaleX && _scaleY == scaleY) return;
  _scaleX = scaleX;
  _scaleY = scaleY;
  markTransformDirty();
}

void Node::setScaleX(float scaleX) {
  if (_scaleX == scaleX) return;
  _scaleX = scaleX;
  markTransformDirty();
}

void Node::setScaleY(float scaleY) {
  if (_scaleY == scaleY) return;
  _scaleY = scaleY;
  markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
  if (_scaleZ == scaleZ) return;
  _scaleZ = scaleZ;
  markTransformDirty();
}

void Node::setSkewX(float skewX) {
  if (_skewX == skewX) return;
  _skewX = skewX;
  markTransformDirty();
}

void Node::setSkewY(float skewY) {
  if (_skewY == skewY) return;
  _skewY = skewY;
  markTransformDirty();
}

// ---------------------------------------------------------------------------
// Drawing order

void Node::setLocalZOrder(int localZOrder) {
  if (_localZOrder == localZOrder) return;
  _localZOrder = localZOrder;
  if (_parent && _parent == _heldBy) _parent->reorderChild(this, localZOrder);
}

void Node::setGlobalZOrder(float globalZOrder) {
  if (_globalZOrder == globalZOrder) return;
  _globalZOrder = globalZOrder;
  sceneGraphChanged();
}

// ---------------------------------------------------------------------------
// Transforms

const Mat4& Node::getNodeToParentTransform() const { return localTransform(); }

// The translation times the rotation, scale and skew part: the position as
// the last column, less the anchor point carried through the part. Written
// as the four floats of the last column (the fourth kept).
__attribute__((always_inline)) inline void Node::translation(float* column) const {
  const float* m = _transform.m;
#if defined(__SSE2__)
  // (x, y, 0, 0) of a Vec2, which is only 4-byte aligned: an unaligned
  // 64-bit load. Lanes x, y, z then take the sums below, in the same order.
  auto pair = [](const Vec2& v) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v))); };
  const __m128 anchor = pair(_anchorPointInPoints);
  __m128 t = _mm_movelh_ps(pair(_position), _mm_set_ss(_positionZ));  // x, y, z, 0
  if (_ignoreAnchorPointForPosition) t = _mm_add_ps(t, _mm_movelh_ps(anchor, _mm_set_ss(-0.0f)));  // z as it is
  if (_mm_movemask_ps(_mm_cmpneq_ps(anchor, _mm_setzero_ps())) & 3) {
    const __m128 negated = _mm_xor_ps(anchor, _mm_set1_ps(-0.0f));
    const __m128 ax = _mm_shuffle_ps(negated, negated, 0x00), ay = _mm_shuffle_ps(negated, negated, 0x55);
    t = _mm_add_ps(t, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(m), ax), _mm_mul_ps(_mm_loadu_ps(m + 4), ay)));
  }
  const __m128 last = _mm_loadu_ps(m + 12);
  _mm_storeu_ps(column, _mm_shuffle_ps(t, _mm_unpackhi_ps(t, last), _MM_SHUFFLE(3, 0, 1, 0)));
#else
  float x = _position.x, y = _position.y, z = _positionZ;
  if (_ignoreAnchorPointForPosition) {
    x += _anchorPointInPoints.x;
    y += _anchorPointInPoints.y;
  }
  if (!_anchorPointInPoints.isZero()) {
    float ax = -_anchorPointInPoints.x, ay = -_anchorPointInPoints.y;
    x += m[0] * ax + m[4] * ay;
    y += m[1] * ax + m[5] * ay;
    z += m[2] * ax + m[6] * ay;
  }
  const float w = m[15];
  column[0] = x;
  column[1] = y;
  column[2] = z;
  column[3] = w;
#endif
}

__attribute__((always_inline)) inline const Mat4& Node::localTransform() const {
  if (_usingNormalizedPosition) syncNormalizedPosition();
  if (_transformDirty) {
    if (_linearDirty) [](const Node* self) __attribute__((noinline)) {
      // The rotation, scale and skew part; it stays while only the
      // translation changes (a moving node).
      Mat4::createRotation(self->_rotationQuat, &self->_transform);
      if (self->_rotationZ_X != self->_rotationZ_Y) {
        // Separate skew rotations of the X and Y axes.
        float radiansX = -MATH_DEG_TO_RAD(self->_rotationZ_X);
        float radiansY = -MATH_DEG_TO_RAD(self->_rotationZ_Y);
        float cx = std::cos(radiansX), sx = std::sin(radiansX);
        float cy = std::cos(radiansY), sy = std::sin(radiansY);
        float* m = self->_transform.m;
        float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = cy * m0 - sx * m1;
        m[4] = cy * m4 - sx * m5;
        m[8] = cy * m8 - sx * m9;
        m[1] = sy * m0 + cx * m1;
        m[5] = sy * m4 + cx * m5;
        m[9] = sy * m8 + cx * m9;
      }
      if (self->_scaleX != 1.0f) {
        self->_transform.m[0] *= self->_scaleX;
        self->_transform.m[1] *= self->_scaleX;
        self->_transform.m[2] *= self->_scaleX;
      }
      if (self->_scaleY != 1.0f) {
        self->_transform.m[4] *= self->_scaleY;
        self->_transform.m[5] *= self->_scaleY;
        self->_transform.m[6] *= self->_scaleY;
      }
      if (self->_scaleZ != 1.0f) {
        self->_transform.m[8] *= self->_scaleZ;
        self->_transform.m[9] *= self->_scaleZ;
        self->_transform.m[10] *= self->_scaleZ;
      }
      if (self->_skewX != 0.0f || self->_skewY != 0.0f) {
        Mat4 skew;
        skew.m[1] = std::tan(MATH_DEG_TO_RAD(self->_skewY));
        skew.m[4] = std::tan(MATH_DEG_TO_RAD(self->_skewX));
        self->_transform = self->_transform * skew;
      }
      self->_linearDirty = false;
    }(this);
    translation(_transform.m + 12);
    _transformDirty = false;
    _inverseDirty = true;
  }
  if (_additionalTransform) {
    return [](const Node* self) __attribute__((noinline)) -> const Mat4& {
      self->_fullTransform = self->_transform * *self->_additionalTransform;
      return self->_fullTransform;
    }(this);
  }
  return _transform;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
  Mat4 t(getNodeToParentTransform());
  for (const Node* p = _parent; p && p != ancestor; p = p->_parent) t = p->getNodeToParentTransform() * t;
  return t;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
  AffineTransform result;
  GLToCGAffine(getNodeToParentTransform().m, &result);
  return result;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
  AffineTransform t = getNodeToParentAffineTransform();
  for (const Node* p = _parent; p && p != ancestor; p = p->_parent)
    t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
  return t;
}

void Node::setNodeToParentTransform(const Mat4& transform) {
  syncNormalizedPosition();
  _transform = transform;
  _transformDirty = false;
  // The next geometry change makes the whole transform again.
  _linearDirty = true;
  _inverseDirty = true;
  _transformUpdated = true;
  touchTransform();
}

const Mat4& Node::getParentToNodeTransform() const {
  const Mat4& transform = getNodeToParentTransform();
  if (_inverseDirty) {
    _inverse = transform.getInversed();
    _inverseDirty = false;
  }
  return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
  AffineTransform result;
  GLToCGAffine(getParentToNodeTransform().m, &result);
  return result;
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

void NodeWorldTransformCache::refresh(const Node& node) {
  _world = node.getNodeToWorldTransform();
  _clock = Node::transformClock();
  _valid = true;
  _inverseValid = false;
}

bool Node::worldTransformUnchangedSince(uint64_t clock) const {
  for (const Node* node = this; node; node = node->_parent) {
    // A parent's new size moves a child placed by normalized position.
    if (node->_usingNormalizedPosition) node->syncNormalizedPosition();
    if (node->_transformStamp > clock || node->_transformAlwaysFresh) return false;
  }
  return true;
}

AffineTransform Node::getNodeToWorldAffineTransform() const { return getNodeToParentAffineTransform(nullptr); }

Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
  return AffineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
  if (additionalTransform) {
    _additionalTransform = std::make_unique<Mat4>(*additionalTransform);
  } else {
    _additionalTransform.reset();
  }
  _inverseDirty = true;
  _transformUpdated = true;
  touchTransform();
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform) {
  Mat4 matrix;
  CGAffineToGL(additionalTransform, matrix.m);
  setAdditionalTransform(&matrix);
}

void Node::updateTransform() {
  Vector<Node*> children = _children;
  for (Node* child : children) child->updateTransform();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  Vec3 result;
  getWorldToNodeTransform().transformPoint(Vec3(worldPoint.x, worldPoint.y, 0.0f), &result);
  return Vec2(result.x, result.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  Vec3 result;
  getNodeToWorldTransform().transformPoint(Vec3(nodePoint.x, nodePoint.y, 0.0f), &result);
  return Vec2(result.x, result.y);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
  return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
  return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

// ---------------------------------------------------------------------------
// Colour and opacity

void Node::setOpacity(GLubyte opacity) {
  _displayedOpacity = _realOpacity = opacity;
  updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(GLubyte parentOpacity) {
  _displayedOpacity = static_cast<GLubyte>(_realOpacity * parentOpacity / 255.0);
  if (_cascadeOpacityEnabled) {
    for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
  }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (_cascadeOpacityEnabled == enabled) return;
  _cascadeOpacityEnabled = enabled;
  if (enabled) {
    updateCascadeOpacity();
  } else {
    disableCascadeOpacity();
  }
}

void Node::updateCascadeOpacity() {
  GLubyte parentOpacity = 255;
  if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
  updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
  _displayedOpacity = _realOpacity;
  for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
  _displayedColor = _realColor = color;
  updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  _displayedColor.r = static_cast<GLubyte>(_realColor.r * parentColor.r / 255.0);
  _displayedColor.g = static_cast<GLubyte>(_realColor.g * parentColor.g / 255.0);
  _displayedColor.b = static_cast<GLubyte>(_realColor.b * parentColor.b / 255.0);
  if (_cascadeColorEnabled) {
    for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
  }
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (_cascadeColorEnabled == enabled) return;
  _cascadeColorEnabled = enabled;
  if (enabled) {
    updateCascadeColor();
  } else {
    disableCascadeColor();
  }
}

void Node::updateCascadeColor() {
  Color3B parentColor = Color3B::WHITE;
  if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
  updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
  _displayedColor = _realColor;
  for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
  _cameraMask = mask;
  if (applyChildren) {
    for (Node* child : _children) child->setCameraMask(mask, applyChildren);
  }
}

// ---------------------------------------------------------------------------
// Actions

// A node always has its three services: a null one is refused, so nothing
// that asks a node for its scheduler, action manager or dispatcher gets null.
void Node::setActionManager(ActionManager* actionManager) {
  if (actionManager == _actionManager) return;
  if (!actionManager) {
    log("Node::setActionManager: a node needs an action manager; null ignored");
    return;
  }
  if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
  useService(EngineRoot::kActionManager, _actionManager, actionManager);
}

Action* Node::runAction(Action* action) {
  if (!action || !_actionManager) return nullptr;
  _actionManager->addAction(action, this, !_running);
  return action;
}

void Node::stopAllActions() {
  if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  if (_actionManager && action) _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
  if (_actionManager) _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
  if (_actionManager) _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags) {
  if (_actionManager && flags > 0) _actionManager->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag) { return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr; }

ssize_t Node::getNumberOfRunningActions() const {
  return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

// ---------------------------------------------------------------------------
// Scheduling

void Node::setScheduler(Scheduler* scheduler) {
  if (scheduler == _scheduler) return;
  if (!scheduler) {
    log("Node::setScheduler: a node needs a scheduler; null ignored");
    return;
  }
  if (_scheduler) _scheduler->unscheduleAllForTarget(this);
  useService(EngineRoot::kScheduler, _scheduler, scheduler);
}

bool Node::isScheduled(const std::string& key) const { return _scheduler && _scheduler->isScheduled(key, this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const { return _scheduler && _scheduler->isScheduled(selector, this); }

void Node::scheduleUpdateWithPriority(int priority) {
  if (_scheduler) _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
  if (_scheduler) _scheduler->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
  if (_scheduler && callback) _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
  schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
  schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
  if (_scheduler) _scheduler->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
  if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

void Node::pause() {
  if (_scheduler) _scheduler->pauseTarget(this);
  if (_actionManager) _actionManager->pauseTarget(this);
  if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
  if (_scheduler) _scheduler->resumeTarget(this);
  if (_actionManager) _actionManager->resumeTarget(this);
  if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::update(float delta) {
  if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->visit(delta);
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
  if (dispatcher == _eventDispatcher) return;
  if (!dispatcher) {
    log("Node::setEventDispatcher: a node needs an event dispatcher; null ignored");
    return;
  }
  useService(EngineRoot::kEventDispatcher, _eventDispatcher, dispatcher);
}

// ---------------------------------------------------------------------------
// Components

Component* Node::getComponent(const std::string& name) {
  return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component) {
  if (!component) return false;
  if (!_componentContainer) _componentContainer = new ComponentContainer(this);
  // Components are updated through the node's per-frame update.
  scheduleUpdate();
  return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
  return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
  return component && _componentContainer && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
  if (_componentContainer) _componentContainer->removeAll();
}

// ---------------------------------------------------------------------------
// Rendering state

void Node::setGLProgram(GLProgram* program) {
  if (program == _glProgram) return;
  _glProgram = program;
}

void Node::setGLProgramState(GLProgramState* state) {
  if (state == _glProgramState) return;
  _glProgramState = state;
}

void Node::setPhysicsBody(PhysicsBody* body) {
  if (body == _physicsBody) return;
  if (_physicsBody) _physicsBody->setNode(nullptr);
  _physicsBody = body;
  if (body) body->setNode(this);
}

bool Node::isVisitableByVisitingCamera() const {
  Camera* camera = Camera::getVisitingCamera();
  return !camera || camera->draws(_cameraMask);
}

void Node::visit() {
  // On its own (as between a render texture's begin and end): into the
  // director's renderer, under the director's model-view matrix.
  Director* director = Director::getInstance();
  visit(director->getRenderer(), director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 0);
}

namespace {

// Bit for bit (cheaper than a comparison of floats, and a transform made
// from the same bits is the same).
inline bool sameBits(const Mat4& a, const Mat4& b) {
  uint64_t x[8], y[8];
  std::memcpy(x, a.m, sizeof x);
  std::memcpy(y, b.m, sizeof y);
  // The translation first: it is what differs most often.
  return ((x[6] ^ y[6]) | (x[7] ^ y[7]) | (x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]) |
          (x[4] ^ y[4]) | (x[5] ^ y[5])) == 0;
}

// The stamps of world transforms: each one made gets the next.
uint64_t s_lastModelViewStamp = 0;

}  // namespace

__attribute__((always_inline)) inline uint32_t Node::updateWorldTransform(const Mat4& parentTransform,
                                                                          uint32_t parentFlags) {
  uint32_t flags = parentFlags;
  if (_usingNormalizedPosition) syncNormalizedPosition();
  // The parent's own world transform carries its stamp: the same stamp as
  // last time, the same transform. Any other is compared bit for bit.
  const Node* parent = _parent;
  const uint64_t parentStamp =
      parent && &parentTransform == &parent->_modelViewTransform ? parent->_modelViewStamp : 0;
  bool parentChanged = false;
  if (parentStamp == 0 || parentStamp != _visitParentStamp || (flags & FLAGS_TRANSFORM_DIRTY) || _modelViewStale) {
    // Out of the usual path (a child of an unchanged parent).
    parentChanged = [](Node* self, const Mat4& parentTransform, uint32_t flags) __attribute__((noinline)) {
      if (!(flags & FLAGS_TRANSFORM_DIRTY) && !self->_modelViewStale &&
          sameBits(parentTransform, self->_visitParentTransform))
        return false;
      if (&parentTransform != &self->_visitParentTransform) self->_visitParentTransform = parentTransform;
      self->_visitParentIsIdentity = parentTransform == Mat4::IDENTITY;
      self->_modelViewStale = false;
      return true;
    }(this, parentTransform, flags);
  }
  _visitParentStamp = parentStamp;
  if (parentChanged || _transformUpdated || _transformDirty) {
    // A parent that is the identity is not multiplied. Only a node whose
    // transform is always made afresh may have its own way of making it.
    const Mat4& local = _transformAlwaysFresh ? getNodeToParentTransform() : localTransform();
    if (_visitParentIsIdentity) {
      _modelViewTransform = local;
    } else {
      Mat4::multiply(_visitParentTransform, local, &_modelViewTransform);
    }
    _modelViewStamp = ++s_lastModelViewStamp;
    flags |= FLAGS_TRANSFORM_DIRTY;
  }
  _transformUpdated = false;
  return flags;
}

__attribute__((noinline)) uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
  return updateWorldTransform(parentTransform, parentFlags);
}

__attribute__((always_inline)) inline void Node::drawAndVisitChildren(Renderer* renderer, uint32_t flags) {
  if (_children.empty() && !_reorderChildDirty) {
    if (renderer) {
      if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    } else {
      draw();
    }
    return;
  }
  visitChildren(renderer, _modelViewTransform, flags);
}

// The hot path of a frame; a node without children (most sprites) is drawn
// here at once.
void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  uint32_t flags = parentFlags;
  // The usual frame of a child: its parent's own world transform, the same
  // as at the last visit (same stamp), and either nothing changed or the
  // node only moved under a parent that is the identity. The same effects
  // as updateWorldTransform's, without a call; anything else goes there.
  const Node* parent = _parent;
  const uint64_t parentStamp = parent ? parent->_modelViewStamp : 0;
  if (parentStamp != 0 && parentStamp == _visitParentStamp && &parentTransform == &parent->_modelViewTransform &&
      !(parentFlags & FLAGS_TRANSFORM_DIRTY) && !_modelViewStale && !_usingNormalizedPosition) {
    if (!_transformDirty && !_transformUpdated) {
      // Nothing changed.
    } else if (_transformDirty && !_linearDirty && _visitParentIsIdentity && !_additionalTransform &&
               !_transformAlwaysFresh) {
      // Moved: the new translation goes into the node's transform and, the
      // parent being the identity, the world transform is that transform.
      translation(_transform.m + 12);
      _modelViewTransform = _transform;
      _transformDirty = false;
      _inverseDirty = true;
      _modelViewStamp = ++s_lastModelViewStamp;
      flags |= FLAGS_TRANSFORM_DIRTY;
      _transformUpdated = false;
    } else {
      return visitWithWorldTransformUpdate(renderer, parentTransform, parentFlags);
    }
  } else {
    return visitWithWorldTransformUpdate(renderer, parentTransform, parentFlags);
  }
  drawAndVisitChildren(renderer, flags);
}

// The rest of visit's cases, out of line so that the usual ones need no
// stack frame.
__attribute__((noinline)) void Node::visitWithWorldTransformUpdate(Renderer* renderer, const Mat4& parentTransform,
                                                                   uint32_t parentFlags) {
  drawAndVisitChildren(renderer, updateWorldTransform(parentTransform, parentFlags));
}

void Node::keepChildrenForWalks() {
  if (!_childrenKeptForWalks) _childrenKeptForWalks = std::make_unique<std::vector<Vector<Node*>>>();
  // The walked list moves aside with its references; the node goes on
  // with a copy (a reference more on each child).
  _childrenKeptForWalks->push_back(std::move(_children));
  _children = _childrenKeptForWalks->back();
}

void Node::releaseChildrenKeptForWalks() {
  // Released after the list is detached: a child let go here may run code
  // that changes this node's children again.
  std::unique_ptr<std::vector<Vector<Node*>>> kept = std::move(_childrenKeptForWalks);
}

void Node::visitChildren(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (_reorderChildDirty) sortAllChildren();
  if (_children.empty()) {
    if (renderer) {
      if (isVisitableByVisitingCamera()) draw(renderer, transform, flags);
    } else {
      draw();
    }
    return;
  }
  // The list as it is now (see childrenWillChange), without a copy.
  ++_childWalks;
  Node* const* children = _children.asStdVector().data();
  const size_t count = _children.size();
  size_t i = 0;
  for (; i < count && children[i]->_localZOrder < 0; ++i) children[i]->visit(renderer, transform, flags);
  if (renderer) {
    if (isVisitableByVisitingCamera()) draw(renderer, transform, flags);
  } else {
    draw();
  }
  for (; i < count; ++i) children[i]->visit(renderer, transform, flags);
  if (--_childWalks == 0 && _childrenKeptForWalks) releaseChildrenKeptForWalks();
}

NS_CC_END
