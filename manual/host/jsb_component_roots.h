#pragma once
// The script objects of components that nodes hold.
//
// A component's script object (a `cc.Component.extend` instance, a
// component made with `new` or `create`) is called by its node for as long
// as the node holds it, and last of all by `onRemove` when the node lets it
// go, also when the node is destroyed because script dropped it. So the
// object stays alive while its component is in a node's list, even when
// script keeps neither: it is traced strongly while the engine keeps the
// node (some holder up the node's chain is referenced from outside the
// chain), and as a gray root otherwise, so that a node whose wrapper dies
// is destroyed (after the collection) with its components' objects still
// there for their `onRemove`.
//
// A component's object that reaches its own node's wrapper (a field, a
// closure) would keep that node alive for ever through the gray root. At
// the end of each full collection the registry looks for such trees: a
// component the engine does not keep, its node and everything up their
// holders (parents, and the declared holders of a stencil, a user object,
// a custom node, a targeted action's target, a loop of user objects...)
// whose wrappers are all marked only gray (reachable from nothing but the
// objects of components of trees like it) are garbage: those wrappers give
// their references back there, and the tree is destroyed as if they had
// been collected (script that still reaches such a wrapper finds it without
// a native). Nothing is broken while gray marks are not known, or while a
// live tree has a component object that only the gray roots reach (it
// could reach such a wrapper).
#include <jsapi.h>
#include <js/SliceBudget.h>

#include "base/CCRef.h"

// A node took (held = true) or let go of `component`.
void jsb_component_roots_hold(cocos2d::Ref* component, bool held);

// Registry hooks (jsb_proxy.cpp): the strong edges (extra roots tracer),
// the gray roots, and the look for dead trees at the end of a collection.
void jsb_component_roots_trace(JSTracer* trc);
bool jsb_component_roots_trace_gray(JSTracer* trc, js::SliceBudget& budget, void* data);
void jsb_component_roots_collection_ended();
// Runtime teardown: the registry forgets every component.
void jsb_component_roots_clear();
size_t jsb_component_roots_count();
