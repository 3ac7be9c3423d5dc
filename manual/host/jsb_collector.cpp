// The host's part in collections (see jsb_collector.h).
#include "jsb_collector.h"

#include <js/GCAPI.h>
#include <js/MemoryFunctions.h>
#include <js/SliceBudget.h>

#include <algorithm>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "2d/CCAction.h"
#include "2d/CCAnimation.h"
#include "2d/CCDrawNode.h"
#include "2d/CCLabel.h"
#include "2d/CCNode.h"
#include "2d/CCRenderTexture.h"
#include "2d/CCScene.h"
#include "2d/CCSprite.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "base/ccNativeMemory.h"
#include "jsb_host_state.h"
#include "renderer/CCTexture2D.h"

namespace {

constexpr JS::MemoryUse kMeterUse = JS::MemoryUse::Embedding2;

struct Collector {
  JSContext* cx = nullptr;
  JS::PersistentRootedObject* meter = nullptr;
  size_t counted = 0;         // told to the collector, on the meter
  size_t engineCounted = 0;   // of it, the engine's total (cocos2d::NativeMemory)
  std::thread::id thread;     // the context's
  size_t engineTrigger = 0;   // the count that starts a collection
  size_t kept = 0;            // counted once the last collection's garbage went
  unsigned keptAt = 0;        // the director's frame then
  bool rebase = false;        // a collection ended: measure what the engine keeps
  size_t deferred = 0;        // given back during a collection, to take off after it
  size_t atCycleBegin = 0;    // counted when the running collection began
  size_t takenInCycle = 0;    // taken off during it
  size_t sceneGarbage = 0;    // left by scenes since the last collection
  size_t heapAfterLast = 0;   // the script heap's size when the last collection ended
  bool wanted = false;        // a collection is to start at the next frame
  bool posted = false;        // the frame's share is queued on the scheduler
  unsigned postedAt = 0;      // the director's frame when it was queued
  size_t started = 0;
};

Collector& c = *new Collector();

// The meter only carries the count: it is rooted while the context lives.
// A class with a finalizer is never made in the nursery: the meter is
// tenured, as associated memory wants.
void meterFinalize(JS::GCContext*, JSObject*) {}
const JSClassOps kMeterOpsFinal = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, meterFinalize, nullptr, nullptr, nullptr};
const JSClass kMeterClass = {"NativeMemoryMeter", JSCLASS_FOREGROUND_FINALIZE, &kMeterOpsFinal};

void takeOff(size_t bytes) {
  if (!bytes || !c.meter) return;
  JS::RemoveAssociatedMemory(*c.meter, bytes, kMeterUse);
  c.counted -= bytes;
}

// Bytes given back while a collection runs come off what it counts as
// retained; only what was counted before it began may (the rest would
// leave the collector's retained size below zero): that comes off after.
void settleDeferred() {
  if (!c.deferred || JS::RuntimeHeapIsBusy()) return;
  size_t bytes = c.deferred;
  c.deferred = 0;
  takeOff(bytes);
}

enum class Kind : uint8_t {
  kOther,
  kNode,
  kSprite,
  kRenderTexture,
  kDrawNode,
  kTexture,
  kAction,
  kLabel,
  kLabelBMFont,
  kLabelTTF
};

Kind kindOf(const cocos2d::Ref* native) {
  // The kind of each engine class, found once.
  static std::unordered_map<const std::type_info*, Kind> kinds;
  const std::type_info* type = &typeid(*native);
  auto it = kinds.find(type);
  if (it != kinds.end()) return it->second;
  Kind kind = Kind::kOther;
  if (dynamic_cast<const cocos2d::RenderTexture*>(native)) kind = Kind::kRenderTexture;
  else if (dynamic_cast<const cocos2d::Label*>(native)) kind = Kind::kLabel;
  else if (dynamic_cast<const cocos2d::LabelBMFont*>(native)) kind = Kind::kLabelBMFont;
  else if (dynamic_cast<const cocos2d::LabelTTF*>(native)) kind = Kind::kLabelTTF;
  else if (dynamic_cast<const cocos2d::DrawNode*>(native)) kind = Kind::kDrawNode;
  else if (dynamic_cast<const cocos2d::Sprite*>(native)) kind = Kind::kSprite;
  else if (dynamic_cast<const cocos2d::Node*>(native)) kind = Kind::kNode;
  else if (dynamic_cast<const cocos2d::Texture2D*>(native)) kind = Kind::kTexture;
  else if (dynamic_cast<const cocos2d::Action*>(native) || dynamic_cast<const cocos2d::Animation*>(native))
    kind = Kind::kAction;
  kinds.emplace(type, kind);
  return kind;
}

size_t textureBytes(const cocos2d::Texture2D* texture) {
  if (!texture) return 0;
  size_t bytes = texture->getPixels().size();
  if (texture->getName()) {
    // What the GL keeps of it (in the process with a software GL).
    bytes += static_cast<size_t>(texture->getPixelsWide()) * static_cast<size_t>(texture->getPixelsHigh()) *
             texture->getBitsPerPixelForFormat() / 8;
  }
  return bytes;
}

// A texture that nothing but `holder` keeps (a label's text, a render
// target's colour buffer) is the holder's; a shared one (the cache's) is not.
size_t ownTextureBytes(const cocos2d::Texture2D* texture) {
  return texture && texture->getReferenceCount() == 1 ? textureBytes(texture) : 0;
}

void post();

// Brings the engine's share of the count up to its total: called after
// each change of the total, and at each frame's share of a collection.
// Only on the context's thread; an increase found while the collector
// runs waits for the next change or frame. Past the trigger it asks for a
// collection at the next frame: the collector's own malloc trigger follows
// what the last collection's finalizers gave back, and a collected native
// goes later, when the autorelease pool lets go of it, so that trigger
// would climb with every collection.
void syncEngineMemory() {
  if (!c.meter || std::this_thread::get_id() != c.thread) return;
  size_t now = cocos2d::NativeMemory::total();
  if (now == c.engineCounted) return;
  if (now > c.engineCounted && JS::RuntimeHeapIsBusy()) return;
  int64_t delta = static_cast<int64_t>(now) - static_cast<int64_t>(c.engineCounted);
  c.engineCounted = now;
  jsb_collector_count(delta);
}

// Past the trigger, a collection at the next frame: the whole count (the
// engine's total and the wrappers' estimates alike) is what it follows.
// Slow growth starts one too, once it has gone on long enough.
void checkTrigger() {
  if (c.wanted || c.rebase || std::this_thread::get_id() != c.thread || JS::RuntimeHeapIsBusy() ||
      JS::IsIncrementalGCInProgress(c.cx))
    return;
  bool due = c.counted >= c.engineTrigger;
  if (!due && c.counted >= c.kept + jsbcollector::kSlowGrowthBytes) {
    unsigned frame = cocos2d::Director::getInstance()->getTotalFrames();
    due = frame >= c.keptAt + jsbcollector::kSlowGrowthFrames;
  }
  if (due) {
    c.wanted = true;
    post();
  }
}

// What is counted once a collection's garbage is gone sets the count at
// which the next one starts.
void rebaseEngineTrigger() {
  c.rebase = false;
  size_t kept = c.counted;
  c.kept = kept;
  c.keptAt = cocos2d::Director::getInstance()->getTotalFrames();
  c.engineTrigger = kept + std::max(jsbcollector::kEngineGrowthBytes, kept / 2);
}

// The frame's share: a slice of the collection under way, or the start of
// the one asked for.
void frameShare() {
  c.posted = false;
  JSContext* cx = c.cx;
  if (!cx || cx != jsb_host_context()) return;
  settleDeferred();
  syncEngineMemory();
  if (c.rebase && !JS::IsIncrementalGCInProgress(cx)) rebaseEngineTrigger();
  js::SliceBudget budget{js::TimeBudget(jsbcollector::kSliceMilliseconds)};
  if (JS::IsIncrementalGCInProgress(cx)) {
    JS::IncrementalGCSlice(cx, JS::GCReason::API, budget);
  } else if (c.wanted) {
    c.wanted = false;
    c.sceneGarbage = 0;
    ++c.started;
    JS::PrepareForFullGC(cx);
    JS::StartIncrementalGC(cx, JS::GCOptions::Normal, JS::GCReason::API, budget);
  }
  settleDeferred();
  // A scene left while a collection was under way was still reachable when
  // that one began: the collection asked for then starts once it is over.
  if (JS::IsIncrementalGCInProgress(cx) || c.wanted || c.rebase) post();
}

// Queues the frame's share on the director's scheduler (once; again when a
// reset of the director dropped what was queued).
void post() {
  auto* director = cocos2d::Director::getInstance();
  unsigned frame = director->getTotalFrames();
  if (c.posted && frame <= c.postedAt + 1) return;
  c.posted = true;
  c.postedAt = frame;
  director->getScheduler()->performFunctionInCocosThread(frameShare);
}

}  // namespace

void jsb_collector_attach(JSContext* cx) {
  if (!cx || c.cx == cx) return;
  c = Collector{};
  c.cx = cx;
  JS_SetGCParameter(cx, JSGC_INCREMENTAL_GC_ENABLED, 1);
  JS_SetGCParameter(cx, JSGC_SLICE_TIME_BUDGET_MS, static_cast<uint32_t>(jsbcollector::kSliceMilliseconds));
  JSObject* meter = JS_NewObject(cx, &kMeterClass);
  if (!meter) {
    JS_ClearPendingException(cx);
    return;
  }
  c.meter = new JS::PersistentRootedObject(cx, meter);
  c.thread = std::this_thread::get_id();
  // What the engine holds, from now on as it changes.
  c.rebase = true;
  syncEngineMemory();
  rebaseEngineTrigger();
  cocos2d::NativeMemory::setListener(syncEngineMemory);
}

void jsb_collector_detach(JSContext* cx) {
  if (!cx || c.cx != cx) return;
  cocos2d::NativeMemory::setListener(nullptr);
  c.deferred = 0;
  c.engineCounted = 0;
  takeOff(c.counted);
  delete c.meter;
  c.meter = nullptr;
  c.cx = nullptr;
}

size_t jsb_native_retained_bytes(const cocos2d::Ref* native) {
  if (!native) return 0;
  switch (kindOf(native)) {
    case Kind::kNode:
    case Kind::kDrawNode:
      return jsbcollector::kNodeBytes;
    case Kind::kSprite:
      return jsbcollector::kSpriteBytes;
    case Kind::kAction:
      return jsbcollector::kActionBytes;
    case Kind::kRenderTexture:
      return 2 * jsbcollector::kNodeBytes;
    case Kind::kLabel:
      return jsbcollector::kLabelBytes;
    case Kind::kLabelBMFont:
      return jsbcollector::kLabelBMFontBytes;
    case Kind::kLabelTTF:
      return jsbcollector::kLabelTTFBytes;
    case Kind::kOther:
    case Kind::kTexture:
      return 0;
  }
  return 0;
}

namespace {

// What a node of a scene that left the stage holds, its buffers with it:
// its own figure, a texture only it keeps, a render target, recorded
// vertices. An estimate for starting a collection, not counted.
size_t sceneNodeBytes(const cocos2d::Ref* native) {
  switch (kindOf(native)) {
    case Kind::kOther:
    case Kind::kAction:  // not in a tree
      return 0;
    case Kind::kNode:
      return jsbcollector::kNodeBytes;
    case Kind::kLabel:
      return jsbcollector::kLabelBytes;
    case Kind::kLabelBMFont:
      return jsbcollector::kLabelBMFontBytes;
    case Kind::kLabelTTF:
      return jsbcollector::kLabelTTFBytes;
    case Kind::kSprite:
      return jsbcollector::kSpriteBytes + ownTextureBytes(static_cast<const cocos2d::Sprite*>(native)->getTexture());
    case Kind::kRenderTexture: {
      const cocos2d::Sprite* sprite = static_cast<const cocos2d::RenderTexture*>(native)->getSprite();
      return 2 * jsbcollector::kNodeBytes + (sprite ? textureBytes(sprite->getTexture()) : 0);
    }
    case Kind::kDrawNode: {
      auto* node = static_cast<const cocos2d::DrawNode*>(native);
      return jsbcollector::kNodeBytes +
             (node->getTriangles().capacity() + node->getLines().capacity()) * sizeof(cocos2d::DrawNode::Vertex) +
             node->getPoints().capacity() * sizeof(cocos2d::DrawNode::Point);
    }
    case Kind::kTexture:
      return textureBytes(static_cast<const cocos2d::Texture2D*>(native));
  }
  return 0;
}

}  // namespace

void jsb_collector_count(int64_t delta) {
  if (!c.meter || !delta) return;
  if (delta > 0) {
    settleDeferred();
    JS::AddAssociatedMemory(*c.meter, static_cast<size_t>(delta), kMeterUse);
    c.counted += static_cast<size_t>(delta);
    checkTrigger();
    return;
  }
  auto bytes = static_cast<size_t>(-delta);
  if (JS::RuntimeHeapIsCollecting()) {
    size_t room = c.atCycleBegin > c.takenInCycle ? c.atCycleBegin - c.takenInCycle : 0;
    size_t now = std::min(bytes, room);
    c.takenInCycle += now;
    c.deferred += bytes - now;
    bytes = now;
  }
  takeOff(bytes);
}

void jsb_collector_scene_left(cocos2d::Node* scene) {
  if (!scene || !c.cx) return;
  // The whole tree, without recursion.
  size_t bytes = 0;
  std::vector<cocos2d::Node*> pending{scene};
  while (!pending.empty()) {
    cocos2d::Node* node = pending.back();
    pending.pop_back();
    bytes += sceneNodeBytes(node);
    for (cocos2d::Node* child : node->getChildren()) pending.push_back(child);
  }
  c.sceneGarbage += bytes;
  // What script made since the last collection may be the scene's too.
  size_t heap = JS_GetGCParameter(c.cx, JSGC_BYTES);
  size_t grown = heap > c.heapAfterLast ? heap - c.heapAfterLast : 0;
  if (c.sceneGarbage + grown < jsbcollector::kSceneGarbageBytes) return;
  c.wanted = true;
  post();
}

void jsb_collector_slice(JSContext* cx, JS::GCProgress progress) {
  if (!c.cx || cx != c.cx) return;
  switch (progress) {
    case JS::GC_CYCLE_BEGIN:
      c.atCycleBegin = c.counted;
      c.takenInCycle = 0;
      break;
    case JS::GC_SLICE_END:
      // A collection the engine started (by malloc or heap growth) goes on
      // at the next frame too.
      if (JS::IsIncrementalGCInProgress(cx)) post();
      break;
    case JS::GC_CYCLE_END:
      // What the trees held is collected by now (or kept for good).
      c.sceneGarbage = 0;
      c.heapAfterLast = JS_GetGCParameter(cx, JSGC_BYTES);
      // What the collection freed goes when the autorelease pool lets go
      // of it, at the end of the frame: measured at the next one.
      c.rebase = true;
      post();
      break;
    default:
      break;
  }
}

size_t jsb_collector_counted_bytes() { return c.counted; }
size_t jsb_collector_started_count() { return c.started; }
