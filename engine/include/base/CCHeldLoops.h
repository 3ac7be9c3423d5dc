#pragma once
// Loops of holds. A retaining member whose object may, through its own
// holders, hold the member's owner back (a node that is its own user object,
// or whose user object is its parent, its scene or another node whose user
// object it is) closes a loop that reference counts never open: once nothing
// outside the loop keeps any of its objects, they would keep each other for
// ever. Such a member is watched while it holds an object; after each frame
// (once the autorelease pool is drained) and when the director goes, a loop
// through a watched member whose every object is kept only by the others'
// holds (engine holders: base/CCRefHolder.h) is opened by letting go of that
// member, and the loop goes. Anything else that keeps one of its objects (a
// script object's reference, an engine root, a holder outside the loop, an
// autorelease) keeps the loop as it is.
#include "base/CCHeld.h"

NS_CC_BEGIN

// Watches `member` while it holds something (idempotent); `unwatchHeldLoop`
// before the member goes.
void watchHeldLoop(Held<Ref>* member);
void unwatchHeldLoop(Held<Ref>* member);
// Opens every loop through a watched member that nothing outside keeps.
// Returns how many were opened.
int releaseUnkeptHeldLoops();

NS_CC_END
