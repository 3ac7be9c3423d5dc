#pragma once
// Which engine object keeps an object as a part of itself: some of the
// object's references belong to that holder, and the object goes when the
// holder does (a node's parent, the bone that shows a child armature, the
// world of a 3D physics object, the scene of its 3D physics world, the
// document root that keeps a builder animation manager, the manager that
// keeps a call-function action for a selector).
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

// The holder whose script object keeps the script object of `ref` (and the
// callbacks kept with it) while the two are linked: a node's parent, the
// bone that shows a child armature, the node that holds a component, the
// scene of a 3D physics object's world (the world itself when no scene made
// it), the document root that keeps a builder animation manager, the manager
// that keeps a call-function action for a selector; null for anything else.
// The holder withdraws the link when `ref` leaves it (Node::removeChild, a
// bone's display list letting go of an armature, Node::removeComponent,
// Physics3DWorld::removePhysics3DObject, a root letting go of its manager, a
// manager of its function).
Ref* scriptHolderOf(const Ref* ref);

// The scene that made `world` (Scene::initWithPhysics) while that scene
// lives; null for a world made on its own.
Scene* sceneOfPhysics3DWorld(const Physics3DWorld* world);

NS_CC_END
