#pragma once
// Which engine objects keep an object as a part of themselves: some of the
// object's references belong to them, and the object goes when they do.
// The holder (one at most) is a node's parent, the bone that shows a child
// armature, the world of a 3D physics object, the scene of its 3D physics
// world, the document root that keeps a builder animation manager, the
// manager that keeps a call-function action for a selector, the first
// composite action that keeps an action as its part, the node a registered
// scene-graph listener belongs to. Besides it, any engine object may keep
// references to a part on its own behalf (Ref::heldReferencesTo): a scroll
// view its inner container, a list view its items and item model, a table
// its cells in use and recycled, a node its user object, a clipping node its
// stencil, a node grid its target, a rich text its elements and a custom
// element its node, every composite action that keeps an action, a builder
// reader the graph it read. Such an object notes itself as a holder when it
// takes the part (noteEngineHolder); how many references it keeps is asked
// of it whenever it matters, so letting go needs no note.
//
// A script host uses the holders to tell an object the engine keeps (a
// reference that no holder accounts for, somewhere up the holders) from one
// that only a tree of objects, itself kept by script alone, keeps.
#include "base/CCRef.h"

NS_CC_BEGIN

class Physics3DWorld;
class Scene;

// The holder of `ref`, or null when it has none.
Ref* engineHolderOf(const Ref* ref);

// How many of the references to `ref` belong to its holder: one (a child
// list, a component list, a world's list) and those the holder keeps
// besides (its heldReferencesTo: a scroll view's inner container is its
// child and its member), or for an armature's bone its place in the
// armature's bone lists too, or for a child armature those of the bone's
// display list, or for a composite's part its slots; 0 without a holder. A
// reference the holder keeps through something that is itself kept from
// elsewhere does not count.
unsigned holderReferencesOf(const Ref* ref);

// Every engine object that keeps references to `ref` on its own behalf, with
// how many: its holder (with holderReferencesOf(ref), plus what the holder
// keeps besides), then each other object that noted itself as a holder and
// still keeps some, then the builder readers that keep it in the graph they
// read: `visit(context, holder, references)`, once per holder. Such
// references keep `ref` only as long as that holder itself is kept. Objects
// being destroyed are left out.
void forEachEngineHolder(const Ref* ref, void (*visit)(void* context, Ref* holder, unsigned references),
                         void* context);

// `holder` took references to `part` that it keeps on its own behalf besides
// a child list, and counts them in its heldReferencesTo(part). The note
// lasts until either object is destroyed. When `holder` is then the object
// whose script object keeps the part's (scriptHolderOf), the part's script
// object is linked to it, unless `link` is false (the caller links).
void noteEngineHolder(Ref* holder, Ref* part, bool link = true);
// Called by Ref's destructor for an object in the table of notes.
void forgetEngineHolds(Ref* ref);

// The parts `holder` is the script holder of (a node's children, a
// composite action's parts, a toggle's sub-items, a component's physics
// object, the parts it noted holding that have no holder of their own):
// `visit(context, part)` for each, so that a script object made for
// the holder after it took them can keep theirs.
void forEachScriptPart(const Ref* holder, void (*visit)(void* context, Ref* part), void* context);
// Whether `holder` may have such parts now.
bool hasScriptParts(const Ref* holder);

// The holder whose script object keeps the script object of `ref` (and the
// callbacks kept with it) while the two are linked: a node's parent, the
// bone that shows a child armature, the node that holds a component, the
// scene of a 3D physics object's world (the world itself when no scene made
// it), the document root that keeps a builder animation manager, the manager
// that keeps a call-function action for a selector, the composite action of
// a part, the node of a registered scene-graph listener; for an object
// without such a holder, the first object noted as holding it that still
// keeps references to it (the node of a user object, a list view's item
// model, a table's recycled cell, a clipping node's stencil off its child
// list, a rich text element's node); null for anything else.
// The holder withdraws the link when `ref` leaves it (Node::removeChild, a
// bone's display list letting go of an armature, Node::removeComponent,
// Physics3DWorld::removePhysics3DObject, a root letting go of its manager, a
// manager of its function, a listener's removal).
Ref* scriptHolderOf(const Ref* ref);

// The scene that made `world` (Scene::initWithPhysics) while that scene
// lives; null for a world made on its own.
Scene* sceneOfPhysics3DWorld(const Physics3DWorld* world);

NS_CC_END
