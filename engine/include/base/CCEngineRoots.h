#pragma once
// The engine roots: the services that keep engine objects alive on no
// engine object's behalf, for as long as they use them. A reference one of
// them takes is taken through rootRetain (given back through rootRelease),
// naming the root, and declares no holder: a script host reads a reference
// that no holder accounts for as the engine's own, so whatever a root keeps
// is kept, with everything it holds. Every other reference an engine object
// keeps to another goes through a retaining member (base/CCHeld.h), or is a
// hold for the length of a call (RefHold, a retain/release pair).
#include <cstdint>

#include "base/CCRef.h"

NS_CC_BEGIN

enum class EngineRoot : uint8_t {
  kDirector,         // the running scene, the scene stack, the next scene, the view
  kScheduler,        // scheduled targets, functions queued for the main thread
  kActionManager,    // the targets of running actions, and those actions
  kEventDispatcher,  // registered listeners, the event and touches in dispatch
  kCaches,           // textures, sprite frames, animations, programs, fonts, builder and studio data
  kAudioEngine,      // the scheduler it ticks on, players and preloads under way
  kNetwork,          // requests in flight (HTTP, web sockets, socket.io)
  kAutoreleasePool,  // objects handed to the current pool, until it is drained
};

// The root's name, for logs ("action manager").
const char* engineRootName(EngineRoot root);

// `root` takes a reference to `ref`, or gives one back.
inline void rootRetain(EngineRoot, Ref* ref) { ref->retain(); }
inline void rootRelease(EngineRoot, Ref* ref) { ref->release(); }
// Gives back a reference the root took for one walk of its own (a frame's
// render batches and commands): as Ref::releaseCallHold, it makes the
// object no suspect of a loop of holds.
inline void rootReleaseWalkHold(EngineRoot, Ref* ref) { ref->releaseCallHold(); }

NS_CC_END
