#pragma once
// Which engine object keeps an object as a part of itself: some of the
// object's references belong to that holder, and the object goes when the
// holder does (a node's parent, the bone that shows a child armature, the
// world of a 3D physics object, the scene of its 3D physics world, the
// document root that keeps a builder animation manager, the manager that
// keeps a call-function action for a selector, the composite action that
// keeps an action as its part, the node a registered scene-graph listener
// belongs to).
//
// A script host uses the chain of holders to tell an object the engine
// keeps (some holder up the chain is referenced from outside the chain)
// from one that only a tree of objects, itself kept by script alone, keeps.
#include "base/CCRef.h"

NS_CC_BEGIN

class Physics3DWorld;
class Scene;

// The holder of `ref`, or null when it has none.
Ref* engineHolderOf(const Ref* ref);

// How many of the references to `ref` belong to its holder: one (a child
// list, a component list, a world's list), or for an armature's bone its
// place in the armature's bone lists too, or for a child armature those of
// the bone's display list; 0 without a holder. A reference the holder keeps
// through something that is itself kept from elsewhere does not count.
unsigned holderReferencesOf(const Ref* ref);

// Engine objects that keep references to `ref` on their own behalf besides
// its holder (a builder reader keeps the graph it read, its manager and the
// nodes of its owner lists): `visit(context, coHolder, references)` for
// each. Such references keep `ref` only as long as the co-holder itself is
// kept.
void forEachCoHolder(const Ref* ref, void (*visit)(void* context, Ref* coHolder, unsigned references),
                     void* context);

// The parts `holder` is the script holder of (a node's children, a
// composite action's parts, a toggle's sub-items, a component's physics
// object): `visit(context, part)` for each, so that a script object made for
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
// a part, the node of a registered scene-graph listener; null for anything
// else.
// The holder withdraws the link when `ref` leaves it (Node::removeChild, a
// bone's display list letting go of an armature, Node::removeComponent,
// Physics3DWorld::removePhysics3DObject, a root letting go of its manager, a
// manager of its function, a listener's removal).
Ref* scriptHolderOf(const Ref* ref);

// The scene that made `world` (Scene::initWithPhysics) while that scene
// lives; null for a world made on its own.
Scene* sceneOfPhysics3DWorld(const Physics3DWorld* world);

NS_CC_END
