#include "base/CCRefHolder.h"

#include <algorithm>
#include <vector>

#include "base/CCEngineRoots.h"
#include "base/CCScriptSupport.h"

NS_CC_BEGIN

const char* engineRootName(EngineRoot root) {
  switch (root) {
    case EngineRoot::kDirector:
      return "director";
    case EngineRoot::kScheduler:
      return "scheduler";
    case EngineRoot::kActionManager:
      return "action manager";
    case EngineRoot::kEventDispatcher:
      return "event dispatcher";
    case EngineRoot::kCaches:
      return "caches";
    case EngineRoot::kAudioEngine:
      return "audio engine";
    case EngineRoot::kNetwork:
      return "network";
    case EngineRoot::kAutoreleasePool:
      return "autorelease pool";
  }
  return "engine root";
}

// --- retaining members ---------------------------------------------------------

namespace {

HeldPartNote g_heldPartNote = nullptr;

// Only an object that was ever linked to a script object needs its link to
// follow its holders: one that gets its script object later is linked to
// its holders then.
void tellScriptEngine(Ref* owner, Ref* part, bool held) {
  if (!part->_scriptRecord) return;
  if (g_heldPartNote && g_heldPartNote(owner, part, held)) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  if (held) engine->partHeld(owner, part);
  else engine->partLetGo(owner, part);
}

}  // namespace

void setHeldPartNote(HeldPartNote note) { g_heldPartNote = note; }

// An owner's references to a part are told to the script engine once per
// pair: when the first is taken, by count or through a member, and when
// the last goes.
void takeHold(Ref* owner, Ref* part) {
  part->retain();
  declareHold(owner, part);
}

void declareHold(Ref* owner, Ref* part) {
  if (owner == part) part->takeSelfHold();
  if (owner && owner != part && part->declareHolder(owner) && part->_scriptRecord &&
      !owner->holdsThroughMembers(part))
    tellScriptEngine(owner, part, true);
}

void withdrawHold(Ref* owner, Ref* part) {
  if (owner == part) part->dropSelfHold();
  if (owner && owner != part && part->withdrawHolder(owner) && part->_scriptRecord &&
      !owner->holdsThroughMembers(part))
    tellScriptEngine(owner, part, false);
}

void tellHoldLinked(HoldLink& link, Ref* part, bool held) {
  Ref* owner = link.owner;
  if (owner->holdsThroughMembers(part, &link) || part->countedReferencesFrom(owner) != 0) return;
  tellScriptEngine(owner, part, held);
}

// --- asking ----------------------------------------------------------------------

namespace {

// Walks of holders that keep references without declaring them one by one,
// added by the floors that have them.
std::vector<EngineHolderWalk>& extraHolderWalks() {
  static auto* walks = new std::vector<EngineHolderWalk>();
  return *walks;
}

}  // namespace

void addEngineHolderWalk(EngineHolderWalk walk) {
  auto& walks = extraHolderWalks();
  if (walk && std::find(walks.begin(), walks.end(), walk) == walks.end()) walks.push_back(walk);
}

Ref* engineHolderOf(const Ref* ref) { return ref ? ref->structuralHolder() : nullptr; }

unsigned holderReferencesOf(const Ref* ref) { return ref ? ref->structuralReferences() : 0; }

void forEachEngineHolder(const Ref* ref, void (*visit)(void* context, Ref* holder, unsigned references),
                         void* context) {
  if (!ref) return;
  Ref* primary = ref->structuralHolder();
  if (primary) visit(context, primary, ref->structuralReferences() + ref->referencesFrom(primary));
  ref->forEachDeclaredHolder([&](const Ref::HolderEntry& e) {
    if (e.holder != primary && !e.holder->isDestroying()) visit(context, e.holder, e.count);
  });
  // (what it keeps of itself is as kept as it is)
  if (unsigned own = ref->selfHolds()) visit(context, const_cast<Ref*>(ref), own);
  for (EngineHolderWalk walk : extraHolderWalks()) walk(ref, visit, context);
}

namespace {

void addHeldReferences(void* context, Ref*, unsigned references) { *static_cast<unsigned*>(context) += references; }

}  // namespace

unsigned engineHeldReferences(const Ref* ref) {
  unsigned counted = 0;
  forEachEngineHolder(ref, addHeldReferences, &counted);
  return counted;
}

void forEachScriptPart(const Ref* holder, void (*visit)(void* context, Ref* part), void* context) {
  if (holder) holder->forEachStructuralPart(visit, context);
}

bool hasScriptParts(const Ref* holder) { return holder && holder->mayHaveStructuralParts(); }

// Its structural script holder, else the first declared holder (in the
// order they came) that is not being destroyed: found without a walk, but
// for holders whose destruction is under way.
Ref* scriptHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (Ref* holder = ref->structuralScriptHolder()) return holder;
  return ref->findDeclaredHolder([](const Ref* holder) { return !holder->isDestroying(); });
}

NS_CC_END
