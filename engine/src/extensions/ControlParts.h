#pragma once
// Helpers of the controls that are made of parts (sprites, timers, pickers).
#include "2d/CCNode.h"

NS_CC_BEGIN
namespace extension {

// Holds `value` in `slot` (retained), letting go of the old value.
template <class T>
void holdPart(Held<T>& slot, T* value) {
  slot = value;
}

// Whether `candidate` is `node` or one of its ancestors.
inline bool isSelfOrAncestor(Node* node, Node* candidate) {
  for (Node* n = node; n; n = n->getParent())
    if (n == candidate) return true;
  return false;
}

// Makes `part` a child of `control` (moved from its old parent), unless it
// is the control or one of its ancestors, or a child already.
inline void adoptPart(Node* control, Node* part, int z = 0) {
  if (!part || isSelfOrAncestor(control, part) || part->getParent() == control) return;
  control->takeChild(part, z, true);
}

}  // namespace extension
NS_CC_END
