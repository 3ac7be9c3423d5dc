#pragma once
// Which engine objects keep an object as a part of themselves: some of the
// object's references belong to them, and the object goes when they do.
//
// Two kinds of holders. The structural holder (one at most, the object's
// Ref::structuralHolder) is a node's parent, the bone that shows a child
// armature, the toggle that keeps a menu item as a sub-item, the node of a
// component, the world of a 3D physics object, the scene of its 3D physics
// world, the document root that keeps a builder animation manager, the
// manager that keeps a call-function action for a selector, the first
// composite action that keeps an action as its part, the node a registered
// scene-graph listener belongs to. Besides, every engine object that keeps
// references through a retaining member (Held, HeldVector: base/CCHeld.h)
// is a declared holder of what it keeps, with how many references: a scroll
// view of its inner container, a list view of its items and item model, a
// table of its cells, a node of its user object, a clipping node of its
// stencil, a composite action of its parts, a follow action of the node it
// follows, a scene of its default camera... The object keeps the list of
// its declared holders itself, so asking is a direct look-up, and an object
// nothing holds carries none.
//
// A script host uses the holders to tell an object the engine keeps (a
// reference that no holder accounts for, somewhere up the holders) from one
// that only a tree of objects, itself kept by script alone, keeps; and links
// the script object of a part to the script objects of all its holders, so
// that the part's callbacks stay while any of them is kept, and go with the
// last.
#include "base/CCHeld.h"
#include "base/CCRef.h"

NS_CC_BEGIN

class Physics3DWorld;
class Scene;

// The structural holder of `ref`, or null when it has none.
Ref* engineHolderOf(const Ref* ref);

// How many of the references to `ref` its structural holder keeps through
// its structure: one (a child list, a component list, a world's list), for
// an armature's bone its place in the armature's bone lists too, for a child
// armature those of the bone's display list; 0 without such a holder. What
// the holder declares besides (a scroll view's inner container is its child
// and its member) is counted apart.
unsigned holderReferencesOf(const Ref* ref);

// Every engine object that keeps references to `ref` on its own behalf, with
// how many: its structural holder (its structural references and those it
// declared), then each other declared holder, then `ref` itself for the
// references its own members keep to it (a node that is its own user
// object), then the builder readers that keep it in the graph they read:
// `visit(context, holder, references)`,
// once per holder. Such references keep `ref` only as long as that holder
// itself is kept. Declared holders being destroyed are left out.
void forEachEngineHolder(const Ref* ref, void (*visit)(void* context, Ref* holder, unsigned references),
                         void* context);

// How many references to `ref` its engine holders keep, all told
// (forEachEngineHolder's references summed).
unsigned engineHeldReferences(const Ref* ref);

// A walk of the holders that keep references to `ref` without declaring
// them one by one (a builder reader's graph): `visit(context, holder,
// references)` for each. A floor that has such holders adds its walk once,
// and forEachEngineHolder runs it after the declared holders.
using EngineHolderWalk = void (*)(const Ref* ref, void (*visit)(void* context, Ref* holder, unsigned references),
                                  void* context);
void addEngineHolderWalk(EngineHolderWalk walk);

// The script engine's note of a part its holder took first or let go of
// last, taken at once: true when it was (both have script objects and no
// collection is under way), false to leave it to ScriptEngineProtocol's
// partHeld / partLetGo. Set by the script engine while it runs (null: none).
using HeldPartNote = bool (*)(Ref* holder, Ref* part, bool held);
void setHeldPartNote(HeldPartNote note);

// The structural parts of `holder` (a node's children, a composite action's
// parts, a toggle's sub-items, a component's physics object):
// `visit(context, part)` for each, so that a script object made for the
// holder after it took them can keep theirs.
void forEachScriptPart(const Ref* holder, void (*visit)(void* context, Ref* part), void* context);
// Whether `holder` may have such parts now.
bool hasScriptParts(const Ref* holder);

// The holder whose script object keeps the script object of `ref` (and the
// callbacks kept with it) up a chain of holders: its structural script
// holder (a node's parent, the node of a component, the scene of a 3D
// physics object's world, the composite action of a part, ...), else its
// first declared holder that is not being destroyed; null for anything
// else. The script objects of its other declared holders keep it too.
Ref* scriptHolderOf(const Ref* ref);

// The scene that made `world` (Scene::initWithPhysics) while that scene
// lives; null for a world made on its own.
Scene* sceneOfPhysics3DWorld(const Physics3DWorld* world);

NS_CC_END
