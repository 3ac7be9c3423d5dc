#pragma once
// Nodes that a node walks besides its children: a clipping node's stencil, a
// node grid's target. Such a node may itself walk another, so these walks
// nest and their holds chain; both are kept from going as deep as a chain is.
// These holds never close a loop (a node that would end up holding itself
// through its child lists, stencils and targets is refused), so whatever
// script drops of such nodes is freed.
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

class Node;

namespace sidewalk {

// `holder` (a clipping node, a node grid) holds `node` besides its children
// from now on / no longer (defined in CCNode.cpp, whose loop checks read them).
void holdAside(Node* holder, const Node* node);
void letGoAside(Node* holder, const Node* node);
// The same for a node that `holder` keeps as a part without walking it: a
// layer multiplex's layers, a toggle's sub-items, a list view's item model,
// a rich text's custom nodes, a progress timer's or render texture's sprite.
// One call per reference (a part held twice is noted twice).
void holdPart(Node* holder, const Node* node);
void letGoPart(Node* holder, const Node* node);
// `holder` took `node` into a member, not as a child (a scale-9 sprite's
// sprite, a switch's mask). Nothing is noted for a node without children
// (it is noted as it takes its first); one with children is noted as held
// aside by `holder` for as long as `holder` keeps it. Nothing to undo.
void keepsInMember(Node* holder, const Node* node);

// `holder` shows `part` in `slot` instead of what it held there (null:
// nothing), noted as a part; a part that holds `holder` is refused with the
// line `refusal` and nothing changes. True when `slot` holds `part` now.
template <class T>
bool replacePart(Node* holder, Held<T>& slot, T* part, const char* refusal);

// Whether `holder` is `node` or holds it, at any depth through child lists,
// stencils, targets and parts: walked up from `node` through its parents and
// the nodes that hold it aside. A holder that holds nothing is only itself.
bool holds(const Node* holder, const Node* node);

// The words of the refusal of `holder` taking `part` as a child or control
// part when `part` holds it through stencils, targets or parts ("a node
// cannot be added into ... that it holds"); null when it does not.
const char* takingRefusal(const Node* part, const Node* holder);

template <class T>
bool replacePart(Node* holder, Held<T>& slot, T* part, const char* refusal) {
  if (part == slot.get()) return true;
  if (part && holds(part, holder)) {
    log("%s", refusal);
    return false;
  }
  T* old = slot.get();
  if (!slot.reset(part)) return false;
  letGoPart(holder, old);  // (a key only: `old` may be gone)
  holdPart(holder, part);
  return true;
}

// Gives back a reference held on a walked node. A node that goes with it may
// hold the next of a chain of any length: they are released one after the
// other, not each inside the destruction of the one before.
inline void releaseInTurn(Ref* node) {
  static std::vector<Ref*> pending;
  static bool releasing = false;
  if (!node) return;
  pending.push_back(node);
  if (releasing) return;
  releasing = true;
  while (!pending.empty()) {
    Ref* next = pending.back();
    pending.pop_back();
    next->release();
  }
  releasing = false;
}

// One more walk of a kind under way, for its scope.
class Nesting {
 public:
  explicit Nesting(int& count) : _count(count) { ++_count; }
  ~Nesting() { --_count; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& _count;
};

}  // namespace sidewalk

NS_CC_END
