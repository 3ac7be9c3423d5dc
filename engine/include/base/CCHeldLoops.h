#pragma once
// Loops of holds. A retaining member whose object may, through its own
// holders, hold the member's owner back (a node that is its own user object,
// or whose user object is its parent, its scene or another node whose user
// object it is) closes a loop that reference counts never open: once nothing
// outside the loop keeps any of its objects, they would keep each other for
// ever. Such a member is watched while it holds an object.
//
// While any member is watched, an object becomes a suspect when one of its
// references goes and others remain (Ref::release; a hold for the length of
// a call, Ref::releaseCallHold, makes none): only then can it have become
// part of a group that nothing outside keeps. The suspects are looked at
// when the director goes, and at the end of a frame (once the autorelease
// pool is drained) when a look is due: a collection of script objects
// ended since the last (the script side tells, heldLoopLookDue), the last
// look opened a loop, suspects piled up (thousands), or the first waiting
// one has waited a second's frames. Each suspect is then looked at once: up its holders (engine holders, base/CCRefHolder.h), until
// one of them is found kept from outside (a reference no holder accounts
// for: a script object's, an engine root's such as a running action's, the
// autorelease pool's, a holder being destroyed). When none is, the suspect
// and everything above it keep one another alone: every watched member among
// them that holds one of them lets go, and the group goes. So the work
// follows what was let go since the last look, never how many members are
// watched or how many objects share one, and an object let go of many times
// between two looks (a texture a thousand sprites share) is looked at once;
// a frame in which nothing was let go does none. A suspect destroyed before
// the look leaves the suspects at once. Holds for the length of a call or
// of one walk (a visit's hold of the children it walks, a frame's render
// batches and commands) make no suspects: drawing lets nothing go.
#include "base/CCHeld.h"

NS_CC_BEGIN

// Watches `member` while it holds something (idempotent); `unwatchHeldLoop`
// before the member goes. An owner has one watched member at most.
void watchHeldLoop(Held<Ref>* member);
void unwatchHeldLoop(Held<Ref>* member);
// Whether `owner` holds `part` through its watched member alone (a user
// object), so that only the collector frees a loop through that hold.
bool heldOnlyByWatchedMember(const Ref* owner, const Ref* part);
// Opens every loop, among the suspects and what holds them, that nothing
// outside keeps, now. Returns how many members let go.
int releaseUnkeptHeldLoops();
// The same at the end of a frame when a look is due (see above); else
// nothing. Returns how many members let go.
int lookForHeldLoopsAtFrameEnd();
// How many looks there have been (a hold that spans one is not a hold of
// one walk: the look took what it holds as kept because of it).
uint32_t heldLoopLookCount();
// Holds for the length of a call (Ref::endCallHold) are taken without a
// look at the loop pass: a look that runs while some may be held up its
// stack (a frame that script ran from inside a native's call or a
// callback) sets g_callHoldsSpanLook, and until a frame begins with none
// held they end as plain releases (suspects again, as the look took their
// objects as kept by them). `mayBeHeld` answers whether such holds may be
// held now (the script engine knows; null, as without one: none are).
void setCallHoldsQuery(bool (*mayBeHeld)());
// A frame begins (the director's outermost mainLoop).
void heldLoopFrameBeginsSlow();
inline void heldLoopFrameBegins() {
  if (__builtin_expect(g_callHoldsSpanLook, false)) heldLoopFrameBeginsSlow();
}
// Asks for a look at the next frame's end (a collection of script objects
// gave back references).
void heldLoopLookDue();
// How many suspects wait for the next look, and how many the list has room
// for (for tests and benchmarks).
size_t heldLoopSuspectCount();
// How many times an object has joined the suspects since the process
// began (a frame that lets nothing go adds none).
uint64_t heldLoopSuspectsNoted();
size_t heldLoopSuspectRoom();

NS_CC_END
