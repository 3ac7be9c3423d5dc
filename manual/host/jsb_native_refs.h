#pragma once
// The native references: script values kept alive for an owner object on
// behalf of native code, and the held parts of an engine object's script
// object. The host keeps them itself, in C++, with no call into script: an
// owner's registrations are a Map from target to its count, and a holder's
// held parts a Set, each stored on the owner under a key of the host's own
// (a symbol script never names; an owner that takes no new property, a
// frozen object or a proxy, keeps them in a weak map of the host's). Each
// operation costs O(1) however many targets an owner has.
//
// The same operations are defined for scripts on `jsb` before the boot
// scripts run (jsb.registerNativeRef, ensureNativeRef, unregisterNativeRef,
// unregisterAllNativeRefs, holdPart, letGoOfPart), with jsb.nativeRefsOf and
// jsb.heldPartsOf to read them (copies). A boot script that defines its own
// functions under those names only replaces what scripts call: the host
// never calls them.
#include <jsapi.h>

// Keeps `target` alive for `owner` until withdrawn as many times as it was
// registered (nothing for a null or undefined target).
bool jsb_native_refs_add(JSContext* cx, JS::HandleObject owner, JS::HandleValue target);
// Registers `target` once unless it is registered already.
bool jsb_native_refs_ensure(JSContext* cx, JS::HandleObject owner, JS::HandleValue target);
// Withdraws one registration (nothing when there is none).
bool jsb_native_refs_remove(JSContext* cx, JS::HandleObject owner, JS::HandleValue target);
// Withdraws all of the owner's registrations.
bool jsb_native_refs_clear(JSContext* cx, JS::HandleObject owner);
// The script object `part` is a held part of `holder`'s, once however many
// references the holder's native keeps, until let go.
bool jsb_native_refs_hold_part(JSContext* cx, JS::HandleObject holder, JS::HandleObject part);
bool jsb_native_refs_let_go_of_part(JSContext* cx, JS::HandleObject holder, JS::HandleObject part);

// The operations above, each reporting a failure (out of memory) itself:
// the native that got there goes on. Nothing while a collection runs.
void jsb_native_refs_add_reported(JS::HandleValue owner, JS::HandleValue target);
void jsb_native_refs_ensure_reported(JS::HandleValue owner, JS::HandleValue target);
void jsb_native_refs_remove_reported(JS::HandleValue owner, JS::HandleValue target);
void jsb_native_refs_clear_reported(JS::HandleValue owner);
void jsb_native_refs_hold_part_reported(JS::HandleValue holder, JS::HandleValue part);
void jsb_native_refs_let_go_of_part_reported(JS::HandleValue holder, JS::HandleValue part);

// Defines the script functions on `jsb` (writable and configurable).
bool jsb_native_refs_define(JSContext* cx, JS::HandleObject jsb);
// Runtime teardown: the host's keys go (before the context is destroyed).
void jsb_native_refs_detach();
