// Chipmunk structures seen from script: ids, kinds and the life of owned
// structures.
#include "jsb_cp_registry.h"

#include <chipmunk/chipmunk_structs.h>
#include <js/GCAPI.h>
#include <js/TracingAPI.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "base/ccNativeMemory.h"
#include "extensions/physics-nodes/CCPhysicsSprite.h"
#include "platform/CCCommon.h"
#include "jsb_cp_natives.h"
#include "jsb_callback_wrapper.h"
#include "jsb_cstruct.h"
#include "jsb_host_state.h"
#include "jsb_kept_values.h"
#include "jsb_proxy.h"
#include "jsb_modules.h"
#include "jsb_report.h"

namespace {

// Ids: the low kIdIndexBits bits index a slot of the table, the bits above
// are the slot's generation, so an id is a positive int32 and never 0 (slot
// 0 is not used). A slot whose structure is gone is used again with the next
// generation: an id of a gone structure never names another one. A slot of
// a structure other than an arbiter is retired once its generations run out;
// an arbiter's slot stays among arbiters and its generations wrap (a stale
// arbiter id may name another arbiter, never anything else).
constexpr int kIdIndexBits = 22;
constexpr uint32_t kIdIndexMask = (1u << kIdIndexBits) - 1;
constexpr uint32_t kIdGenerations = 1u << (31 - kIdIndexBits);
constexpr uint32_t kNoSlot = 0;

struct IdEntry {
  void* structure;  // null once the structure is gone
  JsbCpKind kind;
  uint32_t generation;
  cpSpace* space;  // arbiters: the space they live in
  // Arbiters with an id: a list through their slots, so that a space that
  // goes finds its own among the few live ones.
  uint32_t prevArbiter, nextArbiter;
  // The bytes counted for the structure while its id lives (see heldBytes).
  size_t counted;
};

std::vector<IdEntry>& ids() {
  static std::vector<IdEntry> v(1, IdEntry{nullptr, JsbCpKind::None, 0, nullptr, kNoSlot, kNoSlot, 0});
  return v;
}
uint32_t g_liveArbiters = kNoSlot;  // first slot of the list

int32_t makeId(uint32_t slot) { return static_cast<int32_t>((ids()[slot].generation << kIdIndexBits) | slot); }

// The slot an id names while its structure lives, or kNoSlot.
uint32_t slotOf(int32_t id) {
  if (id <= 0) return kNoSlot;
  uint32_t slot = static_cast<uint32_t>(id) & kIdIndexMask;
  if (slot >= ids().size() || !ids()[slot].structure || makeId(slot) != id) return kNoSlot;
  return slot;
}
std::unordered_map<const void*, int32_t>& idOf() {
  static std::unordered_map<const void*, int32_t> m;
  return m;
}

// Owned structures: kind and whether the owning object has died.
struct Life {
  JsbCpKind kind;
  bool gone;
};
std::unordered_map<void*, Life>& lives() {
  static std::unordered_map<void*, Life> m;
  return m;
}
// Bodies: how many shapes and constraints made through the bindings refer to
// them.
std::unordered_map<const cpBody*, int>& bodyRefs() {
  static std::unordered_map<const cpBody*, int> m;
  return m;
}
size_t g_freed = 0;

// User data objects of bodies, kept while they are set: as native
// references of the object that owns the body (of its space, for a space's
// own static body) while there is one, so that data reaching the scene that
// keeps the space does not keep them both for ever (followed weakly here);
// else traced with the space members by the module's roots tracer.
struct UserData {
  JS::Heap<JSObject*> value;
  JS::Heap<JSObject*> owner;  // the object `value` is registered with, or null
};
std::unordered_map<const cpBody*, UserData>& userData() {
  static std::unordered_map<const cpBody*, UserData> m;
  return m;
}
// The structure's script object kept for one holding node: a native
// reference of the node's script object, traced strongly only while the
// engine holds the node beyond that object (see JSBKeptValues). A node that
// script dropped with its tree goes with the object it kept, even when that
// object reaches the tree (a space whose handlers close over the scene).
struct Keeper {
  cocos2d::Ref* holder = nullptr;
  JSBKeptValues kept;
  bool registered = false;  // the object is a native reference of the node's
};
// Holds of engine nodes: how many, and an object kept for each.
struct Hold {
  int count = 0;
  std::vector<std::unique_ptr<Keeper>> keepers;
};
// A space's own static body goes with its space: holding it holds the space.
cpSpace* spaceOfStaticBody(cpBody* body) {
  cpSpace* space = cpBodyGetSpace(body);
  return space && cpSpaceGetStaticBody(space) == body ? space : nullptr;
}
std::unordered_map<const void*, Hold>& holds() {
  static std::unordered_map<const void*, Hold> m;
  return m;
}
// Held spaces whose owning object died: they go with their last hold.
std::unordered_map<const void*, bool>& orphanedSpaces() {
  static std::unordered_map<const void*, bool> m;
  return m;
}

void traceKeptObjects(JSTracer* trc, void*) {
  for (auto& entry : userData()) {
    if (!entry.second.owner.unbarrieredGet()) JS::TraceEdge(trc, &entry.second.value, "cp body user data");
  }
  jsb_cp_trace_members(trc);
  jsb_cp_trace_handlers(trc);
  jsb_cp_trace_post_steps(trc);
}

// Weakly held objects follow their moves, or read as gone.
void sweepKeptObjects(JSTracer* trc, void*) {
  jsb_cp_sweep_handlers(trc);
  jsb_cp_sweep_post_steps(trc);
  // Data registered with an owner that died went with it.
  for (auto it = userData().begin(); it != userData().end();) {
    UserData& data = it->second;
    if (!data.owner.unbarrieredGet()) {
      ++it;
      continue;
    }
    bool ownerLives = JS_UpdateWeakPointerAfterGC(trc, &data.owner);
    bool valueLives = JS_UpdateWeakPointerAfterGC(trc, &data.value);
    it = ownerLives && valueLives ? std::next(it) : userData().erase(it);
  }
}

// Slots free for another structure, oldest first (a slot waits as long as
// possible before its next generation), and slots free for another arbiter
// (the library reuses arbiters all the time, a new one per contact).
std::deque<uint32_t>& freeSlots() {
  static std::deque<uint32_t> d;
  return d;
}
std::vector<uint32_t>& freeArbiterSlots() {
  static std::vector<uint32_t> v;
  return v;
}

void linkArbiter(uint32_t slot) {
  IdEntry& e = ids()[slot];
  e.prevArbiter = kNoSlot;
  e.nextArbiter = g_liveArbiters;
  if (g_liveArbiters != kNoSlot) ids()[g_liveArbiters].prevArbiter = slot;
  g_liveArbiters = slot;
}

void unlinkArbiter(uint32_t slot) {
  IdEntry& e = ids()[slot];
  if (e.prevArbiter != kNoSlot) {
    ids()[e.prevArbiter].nextArbiter = e.nextArbiter;
  } else {
    g_liveArbiters = e.nextArbiter;
  }
  if (e.nextArbiter != kNoSlot) ids()[e.nextArbiter].prevArbiter = e.prevArbiter;
  e.prevArbiter = e.nextArbiter = kNoSlot;
}

// What a structure holds, as malloc gives it out (measured with mallinfo2
// over thousands of each, glibc on x86-64): the library has no allocator of
// its own to count through. A shape's share of what a space keeps for it
// (its tree nodes, its slot in the space's lists, which the space keeps
// until it goes) is counted with the shape; a space's own static body
// with the space, and its buffers of contacts and arbiters as they grow
// (32 kB each, counted at each step).
constexpr size_t kSpaceBytes = 2448;
constexpr size_t kBodyBytes = 340;
constexpr size_t kInSpaceShapeBytes = 750;
constexpr size_t kCircleBytes = 256;
constexpr size_t kSegmentBytes = 336;
constexpr size_t kPolyBytes = 608;  // up to 6 corners inline
constexpr int kPolyInlineCorners = 6;
constexpr size_t kConstraintBytes = 256;
// The bindings' own records of each (its id, owner, handle and membership
// entries, its script object's private data): a space of 300 bodies gave
// back 310 bytes a structure more than the library's own.
constexpr size_t kRecordBytes = 310;

size_t libraryBytes(void* structure, JsbCpKind kind) {
  switch (kind) {
    case JsbCpKind::Space: {
      auto* space = static_cast<cpSpace*>(structure);
      return kSpaceBytes + static_cast<size_t>(space->allocatedBuffers->num) * CP_BUFFER_BYTES;
    }
    case JsbCpKind::Body:
      return spaceOfStaticBody(static_cast<cpBody*>(structure)) ? 0 : kBodyBytes;
    case JsbCpKind::Shape: {
      auto* shape = static_cast<cpShape*>(structure);
      switch (shape->klass->type) {
        case CP_CIRCLE_SHAPE:
          return kInSpaceShapeBytes + kCircleBytes;
        case CP_SEGMENT_SHAPE:
          return kInSpaceShapeBytes + kSegmentBytes;
        case CP_POLY_SHAPE: {
          int corners = cpPolyShapeGetCount(shape);
          size_t planes = corners > kPolyInlineCorners ? 2 * sizeof(cpSplittingPlane) * static_cast<size_t>(corners) : 0;
          return kInSpaceShapeBytes + kPolyBytes + planes;
        }
        default:
          return kInSpaceShapeBytes + kCircleBytes;
      }
    }
    case JsbCpKind::Constraint:
      return kConstraintBytes;
    default:
      return 0;
  }
}

size_t heldBytes(void* structure, JsbCpKind kind) {
  size_t bytes = libraryBytes(structure, kind);
  return bytes ? bytes + kRecordBytes : 0;
}

void setCounted(IdEntry& e, size_t bytes) {
  if (bytes == e.counted) return;
  cocos2d::NativeMemory::count(static_cast<int64_t>(bytes) - static_cast<int64_t>(e.counted));
  e.counted = bytes;
}

// The id of `structure` resolves no more; its slot waits for another.
void dropId(std::unordered_map<const void*, int32_t>::iterator it) {
  uint32_t slot = static_cast<uint32_t>(it->second) & kIdIndexMask;
  IdEntry& e = ids()[slot];
  setCounted(e, 0);
  e.structure = nullptr;
  e.space = nullptr;
  e.generation = (e.generation + 1) % kIdGenerations;
  if (e.kind == JsbCpKind::Arbiter) {
    unlinkArbiter(slot);
    freeArbiterSlots().push_back(slot);
  } else if (e.generation != 0) {
    freeSlots().push_back(slot);
  }
  idOf().erase(it);
}

// The structure is gone for script: its id resolves no more and its objects
// stand for nothing.
void forget(void* structure) {
  auto it = idOf().find(structure);
  if (it != idOf().end()) dropId(it);
  userData().erase(static_cast<cpBody*>(structure));
  jsb_cstruct_forget_handle(structure);
}

// Spaces whose owning object died while shapes or joints outside them still
// used their own static body, by that body: such a space goes once none of
// them uses it (the static body lives inside the space).
std::unordered_map<const cpBody*, cpSpace*>& spacesAwaitingStaticUsers() {
  static std::unordered_map<const cpBody*, cpSpace*> m;
  return m;
}
void spaceDied(cpSpace* space);
bool staticBodyUsedOutside(cpSpace* space);

void unref(cpBody* body) {
  auto it = bodyRefs().find(body);
  if (it == bodyRefs().end()) return;
  bool last = --it->second <= 0;
  if (last) bodyRefs().erase(it);
  auto awaiting = spacesAwaitingStaticUsers().find(body);
  if (awaiting != spacesAwaitingStaticUsers().end()) {
    cpSpace* space = awaiting->second;
    if (staticBodyUsedOutside(space)) return;
    spacesAwaitingStaticUsers().erase(awaiting);
    spaceDied(space);
    return;
  }
  if (last) jsb_cp_collect(body);
}

// Whether shapes or joints made through the bindings that are not in the
// space use its own static body (its members are the only parts a body in a
// space has in one).
bool staticBodyUsedOutside(cpSpace* space) {
  cpBody* own = cpSpaceGetStaticBody(space);
  auto refs = bodyRefs().find(own);
  if (refs == bodyRefs().end()) return false;
  struct Count {
    cpBody* body;
    int uses;
  } count{own, 0};
  cpBodyEachShape(own, [](cpBody*, cpShape*, void* data) { ++static_cast<Count*>(data)->uses; }, &count);
  cpBodyEachConstraint(
      own,
      [](cpBody*, cpConstraint* c, void* data) {
        auto* n = static_cast<Count*>(data);
        n->uses += (cpConstraintGetBodyA(c) == n->body) + (cpConstraintGetBodyB(c) == n->body);
      },
      &count);
  return refs->second > count.uses;
}

void ref(cpBody* body) {
  if (body) ++bodyRefs()[body];
}

void freeStructure(void* structure, JsbCpKind kind) {
  forget(structure);
  ++g_freed;
  switch (kind) {
    case JsbCpKind::Body:
      cpBodyFree(static_cast<cpBody*>(structure));
      break;
    case JsbCpKind::Shape: {
      auto* shape = static_cast<cpShape*>(structure);
      cpBody* body = cpShapeGetBody(shape);
      cpShapeFree(shape);
      unref(body);
      break;
    }
    case JsbCpKind::Constraint: {
      auto* constraint = static_cast<cpConstraint*>(structure);
      cpBody* a = cpConstraintGetBodyA(constraint);
      cpBody* b = cpConstraintGetBodyB(constraint);
      cpConstraintFree(constraint);
      unref(a);
      unref(b);
      break;
    }
    default:
      break;
  }
}

template <class T>
void collectInto(T* item, void* data) {
  static_cast<std::vector<T*>*>(data)->push_back(item);
}

template <class T>
void distinct(std::vector<T*>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

bool ownerDied(void* structure) {
  auto it = lives().find(structure);
  return it != lives().end() && it->second.gone;
}

// Whether every member goes with the space: each owned by an object that
// died, no body held by a node nor used by a shape or joint outside it.
bool membersGoWithSpace(cpSpace* space, const std::vector<cpConstraint*>& constraints,
                        const std::vector<cpShape*>& shapes, const std::vector<cpBody*>& bodies) {
  std::unordered_map<const cpBody*, int> uses;
  for (cpConstraint* c : constraints) {
    if (!ownerDied(c)) return false;
    ++uses[cpConstraintGetBodyA(c)];
    ++uses[cpConstraintGetBodyB(c)];
  }
  for (cpShape* s : shapes) {
    if (!ownerDied(s)) return false;
    ++uses[cpShapeGetBody(s)];
  }
  cpBody* own = cpSpaceGetStaticBody(space);
  for (cpBody* b : bodies) {
    if (b == own) continue;
    if (!ownerDied(b) || holds().count(b)) return false;
    auto refs = bodyRefs().find(b);
    if (refs != bodyRefs().end() && refs->second != uses[b]) return false;
  }
  return true;
}

// The owning object of a space died: its members leave it (those whose
// objects died go too), then the space goes. When all its members go with
// it (the usual end of a dropped level), they are not taken out one by one
// (each removal filters the space's cached contacts): the space goes whole,
// then they do (the library reads nothing of a member's space when it frees
// the member, and a space touches its bodies when it goes).
// With `onlyWhole`, a space whose members do not all go with it is left as
// it is (false).
bool releaseSpace(cpSpace* space, bool onlyWhole = false) {
  if (staticBodyUsedOutside(space)) {
    spacesAwaitingStaticUsers()[cpSpaceGetStaticBody(space)] = space;
    return true;
  }
  spacesAwaitingStaticUsers().erase(cpSpaceGetStaticBody(space));
  std::vector<cpConstraint*> constraints;
  std::vector<cpShape*> shapes;
  std::vector<cpBody*> bodies;
  cpSpaceEachConstraint(space, collectInto<cpConstraint>, &constraints);
  cpSpaceEachShape(space, collectInto<cpShape>, &shapes);
  cpSpaceEachBody(space, collectInto<cpBody>, &bodies);
  // (The library's lists can name an item twice, as after a sleeping group
  // woke up: each is taken out once.)
  distinct(constraints);
  distinct(shapes);
  distinct(bodies);
  bool whole = membersGoWithSpace(space, constraints, shapes, bodies);
  if (onlyWhole && !whole) return false;
  // No script runs while the space goes (separate handlers would be called
  // as its members leave it).
  jsb_cp_drop_handlers(space);
  jsb_cp_drop_post_steps(space);
  if (whole) {
    // Parts on a body outside the space (a static body left out of every
    // space) leave it first: freed in place, they would stay in that body's
    // lists, with the space's contacts.
    for (cpConstraint* c : constraints) {
      if (cpBodyGetSpace(cpConstraintGetBodyA(c)) != space || cpBodyGetSpace(cpConstraintGetBodyB(c)) != space) {
        cpSpaceRemoveConstraint(space, c);
      }
    }
    for (cpShape* s : shapes) {
      if (cpBodyGetSpace(cpShapeGetBody(s)) != space) cpSpaceRemoveShape(space, s);
    }
  } else {
    for (cpConstraint* c : constraints) {
      if (cpSpaceContainsConstraint(space, c)) cpSpaceRemoveConstraint(space, c);
    }
    for (cpShape* s : shapes) {
      if (cpSpaceContainsShape(space, s)) cpSpaceRemoveShape(space, s);
    }
    for (cpBody* b : bodies) {
      if (cpSpaceContainsBody(space, b) && b != cpSpaceGetStaticBody(space)) cpSpaceRemoveBody(space, b);
    }
  }
  jsb_cp_forget_members(space);
  // The space's own static body and its arbiters go with it.
  cpBody* own = cpSpaceGetStaticBody(space);
  forget(own);
  for (uint32_t slot = g_liveArbiters; slot != kNoSlot;) {
    const IdEntry& e = ids()[slot];
    slot = e.nextArbiter;
    if (e.space == space) forget(e.structure);
  }
  forget(space);
  ++g_freed;
  cpSpaceFree(space);
  if (whole) {
    // Joints and shapes before their bodies, which nothing uses then.
    for (cpConstraint* c : constraints) {
      lives().erase(c);
      freeStructure(c, JsbCpKind::Constraint);
    }
    for (cpShape* s : shapes) {
      lives().erase(s);
      freeStructure(s, JsbCpKind::Shape);
    }
    bodyRefs().erase(own);
    for (cpBody* b : bodies) {
      if (b == own) continue;
      lives().erase(b);
      bodyRefs().erase(b);
      freeStructure(b, JsbCpKind::Body);
    }
    return true;
  }
  for (cpConstraint* c : constraints) jsb_cp_collect(c);
  for (cpShape* s : shapes) jsb_cp_collect(s);
  for (cpBody* b : bodies) jsb_cp_collect(b);
  return true;
}

bool spaceBusy(cpSpace* space) { return cpSpaceIsLocked(space) || jsb_cp_space_running_post_steps(space); }

// Spaces whose owning object died while they were busy, or beyond what a
// frame releases: released at a later frame (or step), oldest first.
std::deque<cpSpace*>& dyingSpaces() {
  static std::deque<cpSpace*> d;
  return d;
}

// What one frame releases of dropped spaces, in members (bodies, shapes and
// joints): a collection that finds many dropped spaces frees them over
// several frames, not all in one slice. At least one space a frame goes,
// however large.
constexpr size_t kReleasedMembersPerFrame = 2048;
size_t g_releasedMembers = 0;  // this frame
unsigned g_releaseFrame = 0;   // the director's frame they were counted in
bool g_releasePosted = false;  // a later frame's release is queued
unsigned g_releasePostedAt = 0;  // the director's frame when it was

size_t membersOf(cpSpace* space) {
  return static_cast<size_t>(space->dynamicBodies->num) + static_cast<size_t>(space->staticBodies->num) +
         static_cast<size_t>(space->constraints->num) + static_cast<size_t>(cpSpatialIndexCount(space->dynamicShapes)) +
         static_cast<size_t>(cpSpatialIndexCount(space->staticShapes));
}

// The members (and the space itself) that releasing `space` counts when
// this frame may still release it, else 0.
size_t releaseShare(cpSpace* space) {
  unsigned frame = cocos2d::Director::getInstance()->getTotalFrames();
  if (frame != g_releaseFrame) {
    g_releaseFrame = frame;
    g_releasedMembers = 0;
  }
  size_t members = membersOf(space) + 1;
  if (g_releasedMembers && g_releasedMembers + members > kReleasedMembersPerFrame) return 0;
  return members;
}

// Whether this frame may still release `space` (counting it when it may).
bool takeReleaseShare(cpSpace* space) {
  size_t members = releaseShare(space);
  g_releasedMembers += members;
  return members > 0;
}

void releaseDyingSpaces(bool all);

// While a collection is under way, the members of the spaces it finalized
// may still be alive for it, their objects finalized in later slices:
// released then, a space would have to take them out one by one (each
// removal filters its cached contacts: tens of ms for a space of hundreds of
// bodies). Such a space waits until it goes whole (at the latest at the
// collection's end).
bool collectionUnderWay() {
  JSContext* cx = jsb_host_context();
  return cx && JS::IsIncrementalGCInProgress(cx);
}

// (Queued again when a reset of the director dropped what was queued.)
void postRelease() {
  auto* director = cocos2d::Director::getInstance();
  unsigned frame = director->getTotalFrames();
  if (g_releasePosted && frame <= g_releasePostedAt + 1) return;
  g_releasePosted = true;
  g_releasePostedAt = frame;
  director->getScheduler()->performFunctionInCocosThread([] {
    g_releasePosted = false;
    releaseDyingSpaces(false);
  });
}

// A space whose owning object died (or whose last hold ended after that):
// released now when it is idle and this frame's share allows, else later.
// One whose object a collection finalizes waits until the collection has
// finalized its members' objects too (and the space goes whole).
void spaceDied(cpSpace* space) {
  bool collecting = jsb_host_context() && JS::RuntimeHeapIsCollecting();
  if (!collecting && !spaceBusy(space) && dyingSpaces().empty() && takeReleaseShare(space)) {
    releaseSpace(space);
    return;
  }
  dyingSpaces().push_back(space);
  postRelease();
}

bool g_collectionEnding = false;  // its finalizers have all run

void collectionFinalized(JS::GCContext*, JSFinalizeStatus status, void*) {
  if (status != JSFINALIZE_COLLECTION_END) return;
  g_collectionEnding = true;
  releaseDyingSpaces(false);
  g_collectionEnding = false;
}

// While a collection is under way, a space whose members it has not all
// finalized yet waits (at most this many are looked at a call).
constexpr int kWaitingSpacesLookedAt = 4;

void releaseDyingSpaces(bool all) {
  bool onlyWhole = !all && !g_collectionEnding && collectionUnderWay();
  int waiting = 0;
  std::deque<cpSpace*> pending;
  pending.swap(dyingSpaces());
  while (!pending.empty()) {
    cpSpace* space = pending.front();
    if (all) {
      pending.pop_front();
      releaseSpace(space);
      continue;
    }
    if (spaceBusy(space)) {
      pending.pop_front();
      dyingSpaces().push_back(space);
      continue;
    }
    size_t share = releaseShare(space);
    if (!share) break;  // this frame's share is used
    pending.pop_front();
    if (releaseSpace(space, onlyWhole)) {
      g_releasedMembers += share;
    } else {
      dyingSpaces().push_back(space);
      if (++waiting == kWaitingSpacesLookedAt) break;
    }
  }
  for (cpSpace* space : pending) dyingSpaces().push_back(space);
  if (!dyingSpaces().empty()) postRelease();
}

bool registryBounded(cpFloat d, cpFloat bound = 1e100) { return std::fabs(d) < bound; }
bool registryFiniteVect(cpVect v) { return registryBounded(v.x) && registryBounded(v.y); }

void checkBody(cpBody* body, void* data) {
  if (!jsb_cp_body_is_sane(body)) *static_cast<bool*>(data) = false;
}

bool notNaN(cpFloat f) { return !std::isnan(f); }

void checkShape(cpShape* shape, void* data) {
  if (!registryBounded(cpShapeGetFriction(shape)) || !registryBounded(cpShapeGetElasticity(shape)) ||
      !registryFiniteVect(cpShapeGetSurfaceVelocity(shape))) {
    *static_cast<bool*>(data) = false;
  }
}

// Every number a joint feeds into the solver.
bool constraintIsSane(cpConstraint* c) {
  if (!notNaN(cpConstraintGetMaxForce(c)) || !notNaN(cpConstraintGetMaxBias(c)) ||
      !registryBounded(cpConstraintGetErrorBias(c))) {
    return false;
  }
  if (cpConstraintIsPinJoint(c)) {
    return registryFiniteVect(cpPinJointGetAnchorA(c)) && registryFiniteVect(cpPinJointGetAnchorB(c)) && registryBounded(cpPinJointGetDist(c));
  }
  if (cpConstraintIsSlideJoint(c)) {
    return registryFiniteVect(cpSlideJointGetAnchorA(c)) && registryFiniteVect(cpSlideJointGetAnchorB(c)) &&
           registryBounded(cpSlideJointGetMin(c)) && registryBounded(cpSlideJointGetMax(c));
  }
  if (cpConstraintIsPivotJoint(c)) return registryFiniteVect(cpPivotJointGetAnchorA(c)) && registryFiniteVect(cpPivotJointGetAnchorB(c));
  if (cpConstraintIsGrooveJoint(c)) {
    return registryFiniteVect(cpGrooveJointGetGrooveA(c)) && registryFiniteVect(cpGrooveJointGetGrooveB(c)) &&
           registryFiniteVect(cpGrooveJointGetAnchorB(c));
  }
  if (cpConstraintIsDampedSpring(c)) {
    return registryFiniteVect(cpDampedSpringGetAnchorA(c)) && registryFiniteVect(cpDampedSpringGetAnchorB(c)) &&
           registryBounded(cpDampedSpringGetRestLength(c)) && registryBounded(cpDampedSpringGetStiffness(c)) &&
           registryBounded(cpDampedSpringGetDamping(c));
  }
  if (cpConstraintIsDampedRotarySpring(c)) {
    return registryBounded(cpDampedRotarySpringGetRestAngle(c)) && registryBounded(cpDampedRotarySpringGetStiffness(c)) &&
           registryBounded(cpDampedRotarySpringGetDamping(c));
  }
  if (cpConstraintIsRotaryLimitJoint(c)) return registryBounded(cpRotaryLimitJointGetMin(c)) && registryBounded(cpRotaryLimitJointGetMax(c));
  if (cpConstraintIsRatchetJoint(c)) {
    return registryBounded(cpRatchetJointGetAngle(c)) && registryBounded(cpRatchetJointGetPhase(c)) && registryBounded(cpRatchetJointGetRatchet(c));
  }
  if (cpConstraintIsGearJoint(c)) return registryBounded(cpGearJointGetPhase(c)) && registryBounded(cpGearJointGetRatio(c));
  if (cpConstraintIsSimpleMotor(c)) return registryBounded(cpSimpleMotorGetRate(c));
  return true;
}

void checkConstraint(cpConstraint* c, void* data) {
  if (!constraintIsSane(c)) *static_cast<bool*>(data) = false;
}

}  // namespace

int32_t jsb_cp_id(void* structure, JsbCpKind kind) {
  if (!structure) return 0;
  // The structure's entry is made first: without the memory for it
  // (std::bad_alloc) no slot has been taken, and none names the structure.
  auto [it, made] = idOf().emplace(structure, 0);
  if (!made) return it->second;
  uint32_t slot;
  std::vector<uint32_t>& arbiterSlots = freeArbiterSlots();
  if (kind == JsbCpKind::Arbiter && !arbiterSlots.empty()) {
    slot = arbiterSlots.back();
    arbiterSlots.pop_back();
  } else if (kind != JsbCpKind::Arbiter && !freeSlots().empty()) {
    slot = freeSlots().front();
    freeSlots().pop_front();
  } else {
    if (ids().size() > kIdIndexMask) {
      idOf().erase(it);
      return 0;
    }
    slot = static_cast<uint32_t>(ids().size());
    try {
      ids().push_back({nullptr, kind, 0, nullptr, kNoSlot, kNoSlot, 0});
    } catch (...) {
      idOf().erase(it);
      throw;
    }
  }
  IdEntry& e = ids()[slot];
  e.structure = structure;
  e.kind = kind;
  if (kind == JsbCpKind::Arbiter) {
    cpBody *a, *b;
    cpArbiterGetBodies(static_cast<cpArbiter*>(structure), &a, &b);
    e.space = cpBodyGetSpace(a) ? cpBodyGetSpace(a) : cpBodyGetSpace(b);
    linkArbiter(slot);
  }
  int32_t id = makeId(slot);
  it->second = id;
  setCounted(e, heldBytes(structure, kind));
  return id;
}

int32_t jsb_cp_existing_id(const void* structure) {
  auto it = idOf().find(structure);
  return it == idOf().end() ? 0 : it->second;
}

void* jsb_cp_structure(int32_t id, JsbCpKind* kind) {
  uint32_t slot = slotOf(id);
  if (kind) *kind = slot ? ids()[slot].kind : JsbCpKind::None;
  return slot ? ids()[slot].structure : nullptr;
}

JsbCpKind jsb_cp_kind_of(const void* structure) {
  int32_t id = jsb_cp_existing_id(structure);
  return id ? ids()[static_cast<uint32_t>(id) & kIdIndexMask].kind : JsbCpKind::None;
}

int32_t jsb_cp_arbiter_id(cpArbiter* arbiter) { return jsb_cp_id(arbiter, JsbCpKind::Arbiter); }

void jsb_cp_forget_arbiter(cpArbiter* arbiter, JSObject* made) {
  // The object made for the callback is let go of directly; the records of
  // every object are walked only when script made others for the arbiter.
  if (made) {
    CStructProxy* proxy = jsb_cstruct_proxy_of(made);
    if (proxy && proxy->handle == arbiter) {
      while (jsb_object_for_handle(arbiter) == made) jsb_unregister_handle_object_of(arbiter, made);
      jsb_cstruct_set_handle(proxy, nullptr);
    }
  }
  if (jsb_object_for_handle(arbiter)) {
    forget(arbiter);
    return;
  }
  auto it = idOf().find(arbiter);
  if (it != idOf().end()) dropId(it);
}

cpSpace* jsb_cp_space_new() {
  // The library announces itself on standard output when its first space is
  // made: that text goes to the engine log instead.
  static bool announced = false;
  if (announced) return jsb_cp_space_made();
  jsb_cp_need_space_room(nullptr, false);
  announced = true;
  fflush(stdout);
  FILE* capture = tmpfile();
  int saved = capture ? dup(STDOUT_FILENO) : -1;
  if (saved < 0 || dup2(fileno(capture), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (capture) fclose(capture);
    return jsb_cp_space_made();
  }
  cpSpace* space = nullptr;
  try {
    space = jsb_cp_space_made();
  } catch (...) {
    // (Standard output back first.)
  }
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  rewind(capture);
  char line[512];
  while (fgets(line, sizeof line, capture)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) cocos2d::log("%s", text.c_str());
  }
  fclose(capture);
  if (!space) throw std::bad_alloc();
  return space;
}

cpBody* jsb_cp_body_new(cpFloat mass, cpFloat moment) {
  // The library aborts on a mass outside [0, infinity) or a negative (or NaN)
  // moment.
  if (!(mass >= 0 && mass < INFINITY) || !(moment >= 0)) return nullptr;
  return jsb_cp_body_made(mass, moment);
}

cpBody* jsb_cp_body_new_static() {
  cpBody* body = jsb_cp_body_made(0, 0);
  cpBodySetType(body, CP_BODY_TYPE_STATIC);
  return body;
}

// A new shape or joint records the bodies it uses; without the memory for
// that it goes again.
cpShape* jsb_cp_shape_made(cpShape* shape) {
  if (!shape) return shape;
  try {
    ref(cpShapeGetBody(shape));
  } catch (...) {
    cpShapeFree(shape);
    throw;
  }
  return shape;
}

cpConstraint* jsb_cp_constraint_made(cpConstraint* constraint) {
  if (!constraint) return constraint;
  cpBody* a = cpConstraintGetBodyA(constraint);
  try {
    ref(a);
  } catch (...) {
    cpConstraintFree(constraint);
    throw;
  }
  try {
    ref(cpConstraintGetBodyB(constraint));
  } catch (...) {
    cpConstraintFree(constraint);
    unref(a);
    throw;
  }
  return constraint;
}

void jsb_cp_record_owned(void* structure, JsbCpKind kind) {
  if (!structure) return;
  try {
    jsb_cp_id(structure, kind);
    jsb_cp_own(structure, kind);
  } catch (...) {
    // No memory for its records: the structure goes again, with what was
    // recorded of it (the bodies a shape or joint uses).
    lives().erase(structure);
    if (kind == JsbCpKind::Space) {
      forget(structure);
      cpSpaceFree(static_cast<cpSpace*>(structure));
    } else {
      freeStructure(structure, kind);
    }
    throw;
  }
}

cpSpace* jsb_cp_owned_space(cpSpace* space) {
  jsb_cp_record_owned(space, JsbCpKind::Space);
  return space;
}

cpShape* jsb_cp_owned_shape(cpShape* shape) {
  jsb_cp_record_owned(shape, JsbCpKind::Shape);
  return shape;
}

cpConstraint* jsb_cp_owned_constraint(cpConstraint* constraint) {
  jsb_cp_record_owned(constraint, JsbCpKind::Constraint);
  return constraint;
}

void jsb_cp_own(void* structure, JsbCpKind kind) {
  if (structure) lives()[structure] = {kind, false};
}

void jsb_cp_disown(void* structure) {
  auto it = lives().find(structure);
  if (it == lives().end()) return;
  it->second.gone = true;
  if (it->second.kind == JsbCpKind::Space) {
    lives().erase(it);
    auto* space = static_cast<cpSpace*>(structure);
    if (holds().count(space)) {
      orphanedSpaces()[space] = true;
      return;
    }
    // A space that is stepping, being queried or running its queued
    // functions goes when that is over.
    spaceDied(space);
  } else {
    jsb_cp_collect(structure);
  }
}

void jsb_cp_hand_over(void* structure) { lives().erase(structure); }

void jsb_cp_collect(void* structure) {
  auto it = lives().find(structure);
  if (it == lives().end() || !it->second.gone) return;
  JsbCpKind kind = it->second.kind;
  switch (kind) {
    case JsbCpKind::Body: {
      auto* body = static_cast<cpBody*>(structure);
      if (cpBodyGetSpace(body) || bodyRefs().count(body)) return;
      break;
    }
    case JsbCpKind::Shape:
      if (cpShapeGetSpace(static_cast<cpShape*>(structure))) return;
      break;
    case JsbCpKind::Constraint:
      if (cpConstraintGetSpace(static_cast<cpConstraint*>(structure))) return;
      break;
    default:
      return;
  }
  lives().erase(it);
  freeStructure(structure, kind);
}

bool jsb_cp_body_in_use(const cpBody* body) { return bodyRefs().count(body) > 0; }

void jsb_cp_rebind_shape(cpShape* shape, cpBody* body) {
  cpBody* old = cpShapeGetBody(shape);
  ref(body);
  cpShapeSetBody(shape, body);
  unref(old);
}

bool jsb_cp_may_free(void* structure) {
  if (lives().count(structure)) return false;
  switch (jsb_cp_kind_of(structure)) {
    case JsbCpKind::Body: {
      auto* body = static_cast<cpBody*>(structure);
      cpSpace* space = cpBodyGetSpace(body);
      // A space's own static body goes with its space.
      return !space && !bodyRefs().count(body);
    }
    case JsbCpKind::Shape:
      return !cpShapeGetSpace(static_cast<cpShape*>(structure));
    case JsbCpKind::Constraint:
      return !cpConstraintGetSpace(static_cast<cpConstraint*>(structure));
    case JsbCpKind::Space:
      return !holds().count(structure) && !cpSpaceIsLocked(static_cast<cpSpace*>(structure)) &&
             !staticBodyUsedOutside(static_cast<cpSpace*>(structure)) &&
             std::find(dyingSpaces().begin(), dyingSpaces().end(), structure) == dyingSpaces().end() &&
             !jsb_cp_space_running_post_steps(static_cast<cpSpace*>(structure));
    default:
      return false;
  }
}

void jsb_cp_free(void* structure) {
  JsbCpKind kind = jsb_cp_kind_of(structure);
  if (kind == JsbCpKind::Space) {
    releaseSpace(static_cast<cpSpace*>(structure));
  } else {
    freeStructure(structure, kind);
  }
}

void jsb_cp_finalize(JS::GCContext*, JSObject* obj) {
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  if (!proxy) return;
  void* handle = proxy->handle;
  bool owned = proxy->flags == JSB_CSTRUCT_OWNED;
  // Handlers installed through this object go with it (their functions were
  // its native references).
  jsb_cp_drop_handlers_of(proxy);
  jsb_detach_cstruct_proxy(obj);
  if (owned && handle) jsb_cp_disown(handle);
}

void jsb_cp_hold(void* structure, cocos2d::Ref* holder) {
  JsbCpKind kind = jsb_cp_kind_of(structure);
  if (kind != JsbCpKind::Body && kind != JsbCpKind::Space) return;
  if (kind == JsbCpKind::Body) {
    auto* body = static_cast<cpBody*>(structure);
    if (cpSpace* space = spaceOfStaticBody(body)) jsb_cp_hold(space, holder);
    ref(body);
  }
  Hold& hold = holds()[structure];
  ++hold.count;
  auto keeper = std::make_unique<Keeper>();
  keeper->holder = holder;
  hold.keepers.push_back(std::move(keeper));
  jsb_cp_keep_held_object(structure, holder, nullptr);
}

void jsb_cp_unhold(void* structure, cocos2d::Ref* holder) {
  auto it = holds().find(structure);
  if (it == holds().end()) return;
  // The object kept for this holder is withdrawn once the books are done
  // (not for a holder being destroyed: its script object is gone, and the
  // holder is never handed out).
  JSContext* cx = jsb_host_context();
  std::optional<JS::RootedValue> owner, target;
  auto& keepers = it->second.keepers;
  for (auto k = keepers.begin(); k != keepers.end(); ++k) {
    if ((*k)->holder != holder) continue;
    if ((*k)->registered && holder && holder->getReferenceCount() > 0 && cx) {
      owner.emplace(cx, (*k)->kept.owner());
      target.emplace(cx, (*k)->kept.get(0));
    }
    keepers.erase(k);
    break;
  }
  // Each hold of a body counted a use of it, and each hold of a space's own
  // static body a hold of its space.
  JsbCpKind kind = jsb_cp_kind_of(structure);
  cpSpace* staticSpace = kind == JsbCpKind::Body ? spaceOfStaticBody(static_cast<cpBody*>(structure)) : nullptr;
  bool last = --it->second.count <= 0;
  if (last) holds().erase(it);
  if (kind == JsbCpKind::Body) {
    unref(static_cast<cpBody*>(structure));
  } else if (last && orphanedSpaces().erase(structure)) {
    spaceDied(static_cast<cpSpace*>(structure));
  }
  if (staticSpace) jsb_cp_unhold(staticSpace, holder);
  if (owner && owner->isObject() && target->isObject()) jsb_unregister_native_ref(*owner, *target);
}

void jsb_cp_keep_held_object(const void* structure, cocos2d::Ref* holder, JSObject* obj) {
  auto it = holds().find(structure);
  if (it == holds().end()) return;
  Keeper* keeper = nullptr;
  for (auto& k : it->second.keepers) {
    if (k->holder == holder && k->kept.attached()) {
      keeper = k.get();
      break;
    }
  }
  if (!keeper) return;
  JSContext* cx = keeper->kept.context();
  JS::RootedValue target(cx, keeper->kept.get(0));
  if (!target.isObject()) {
    JSObject* found = obj ? obj : jsb_object_for_handle(const_cast<void*>(structure));
    if (!found) return;
    target.setObject(*found);
    keeper->kept.set(0, target);
  }
  JS::RootedValue owner(cx, keeper->kept.owner());
  if (!owner.isObject() && holder) {
    JSObject* wrapper = jsb_find_jsobject_of_native(holder);
    if (!wrapper) return;  // kept as a root until the holder has a script object
    owner.setObject(*wrapper);
    keeper->registered = true;
    // Both run script; the keeper is not touched afterwards.
    keeper->kept.setOwner(owner);
    jsb_register_native_ref(owner, target);
  } else if (owner.isObject() && !keeper->registered) {
    keeper->registered = true;
    jsb_register_native_ref(owner, target);
  }
}

void jsb_cp_set_user_data(cpBody* body, JSObject* obj) {
  JSContext* cx = jsb_host_context();
  auto it = userData().find(body);
  if (it != userData().end()) {
    if (it->second.value.get() == obj) return;
    JS::RootedValue owner(cx, JS::ObjectOrNullValue(it->second.owner.get()));
    JS::RootedValue old(cx, JS::ObjectOrNullValue(it->second.value.get()));
    userData().erase(it);
    if (owner.isObject()) jsb_unregister_native_ref(owner, old);
  }
  cpBodySetUserData(body, obj);
  if (!obj) return;
  JSObject* ownerObj = jsb_cstruct_owner_of(body);
  if (!ownerObj) {
    if (cpSpace* space = spaceOfStaticBody(body)) ownerObj = jsb_cstruct_owner_of(space);
  }
  UserData& data = userData()[body];
  data.value = obj;
  data.owner = ownerObj;
  if (ownerObj && cx) {
    JS::RootedValue owner(cx, JS::ObjectValue(*ownerObj));
    JS::RootedValue value(cx, JS::ObjectValue(*obj));
    jsb_register_native_ref(owner, value);
  }
}

JSObject* jsb_cp_user_data(cpBody* body) {
  auto it = userData().find(body);
  return it == userData().end() ? nullptr : it->second.value.get();
}

bool jsb_cp_body_is_sane(const cpBody* body) {
  cpFloat m = cpBodyGetMass(body), i = cpBodyGetMoment(body);
  if (std::isnan(m) || std::isnan(i) || m < 0 || i < 0) return false;
  if (cpBodyGetType(const_cast<cpBody*>(body)) == CP_BODY_TYPE_DYNAMIC && !(m > 0 && i > 0)) return false;
  return registryFiniteVect(cpBodyGetPosition(body)) && registryFiniteVect(cpBodyGetVelocity(body)) &&
         registryFiniteVect(cpBodyGetForce(body)) && registryBounded(cpBodyGetAngle(body)) && registryBounded(cpBodyGetAngularVelocity(body)) &&
         registryBounded(cpBodyGetTorque(body));
}

bool jsb_cp_space_can_step(cpSpace* space, cpFloat dt) {
  if (!registryBounded(dt, 1e6) || cpSpaceIsLocked(space)) return false;
  if (!registryFiniteVect(cpSpaceGetGravity(space)) || !registryBounded(cpSpaceGetDamping(space)) || cpSpaceGetDamping(space) < 0 ||
      !registryBounded(cpSpaceGetCollisionSlop(space)) || !registryBounded(cpSpaceGetCollisionBias(space)) ||
      !notNaN(cpSpaceGetIdleSpeedThreshold(space)) || !notNaN(cpSpaceGetSleepTimeThreshold(space))) {
    return false;
  }
  bool sane = true;
  cpSpaceEachBody(space, checkBody, &sane);
  if (sane) cpSpaceEachShape(space, checkShape, &sane);
  if (sane) cpSpaceEachConstraint(space, checkConstraint, &sane);
  return sane;
}

void jsb_chipmunk_module_attach(JSContext* cx) {
  JS_AddExtraGCRootsTracer(cx, traceKeptObjects, nullptr);
  JS_AddWeakPointerZonesCallback(cx, sweepKeptObjects, nullptr);
  JS_AddFinalizeCallback(cx, collectionFinalized, nullptr);
  cocos2d::extension::setPhysicsStructureKeeper({jsb_cp_hold, jsb_cp_unhold});
}

void jsb_cp_release_dying_spaces() { releaseDyingSpaces(false); }

void jsb_cp_space_step(cpSpace* space, cpFloat dt) {
  jsb_cp_need_space_room(space, true);
  cpSpaceStep(space, dt);
  // Its buffers of contacts and arbiters grow as it steps.
  auto id = idOf().find(space);
  if (id != idOf().end()) setCounted(ids()[static_cast<uint32_t>(id->second) & kIdIndexMask], heldBytes(space, JsbCpKind::Space));
  releaseDyingSpaces(false);
}

void jsb_chipmunk_module_tear_down(JSContext* cx) {
  releaseDyingSpaces(true);
  // Nodes that outlive the runtime keep their holds: what they hold goes when they let go of it.
  // Only the objects kept for them end here.
  for (auto& entry : holds()) entry.second.keepers.clear();
  userData().clear();
  jsb_cp_forget_all_members();
  jsb_cp_drop_all_handlers();
  jsb_cp_drop_post_steps(nullptr);
  JS_RemoveExtraGCRootsTracer(cx, traceKeptObjects, nullptr);
  JS_RemoveWeakPointerZonesCallback(cx, sweepKeptObjects);
  JS_RemoveFinalizeCallback(cx, collectionFinalized);
}

bool jsb_cp_fail_at(JSContext* cx, const char* file, int line, const char* function, const char* message) {
  jsb_report_logged(cx, file, line, function, "%s", message);
  return false;
}

bool jsb_cp_finite_vect(cpBody*, cpVect v) { return registryFiniteVect(v); }

namespace {
void releaseLeftovers() {
  std::vector<void*> spaces, parts, bodies;
  for (const IdEntry& e : ids()) {
    if (!e.structure || lives().count(e.structure)) continue;
    switch (e.kind) {
      case JsbCpKind::Space:
        spaces.push_back(e.structure);
        break;
      case JsbCpKind::Body:
        if (!spaceOfStaticBody(static_cast<cpBody*>(e.structure))) bodies.push_back(e.structure);
        break;
      case JsbCpKind::Shape:
      case JsbCpKind::Constraint:
        parts.push_back(e.structure);
        break;
      default:
        break;
    }
  }
  parts.insert(parts.end(), bodies.begin(), bodies.end());
  for (void* part : parts) lives()[part] = {jsb_cp_kind_of(part), true};
  for (void* space : spaces) {
    jsb_cp_own(space, JsbCpKind::Space);
    jsb_cp_disown(space);
  }
  releaseDyingSpaces(true);
  for (void* part : parts) jsb_cp_collect(part);
  // (Spaces that waited for parts outside them using their static bodies.)
  releaseDyingSpaces(true);
}
}  // namespace

void jsb_chipmunk_module_after_context() {
  // Every object has died with the runtime, and what script made through the handle API and never
  // freed has nobody left to free it: it goes like an owned structure whose object died, members
  // before their spaces' release and shapes and joints before their bodies. (A space's own static
  // body goes with its space; arbiters live in theirs.)
  // (Spaces whose objects the last collection finalized go first.)
  releaseDyingSpaces(true);
  try {
    releaseLeftovers();
  } catch (const std::bad_alloc&) {
    // A game that ends short of memory: what is left goes with the process.
    cocos2d::log("chipmunk: structures never freed are left to the system: out of memory");
  }
}

size_t jsb_cp_owned_count() { return lives().size(); }
size_t jsb_cp_freed_count() { return g_freed; }
size_t jsb_cp_id_count() { return ids().size() - 1; }
