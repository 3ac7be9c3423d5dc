#pragma once
// The end of a factory: the new object autoreleased when its initialisation
// succeeded, else released and null.
#include "base/CCRef.h"

NS_CC_BEGIN

template <class T>
T* autoreleaseIf(T* object, bool ok) {
  if (object && ok) {
    object->autorelease();
    return object;
  }
  if (object) object->release();
  return nullptr;
}

NS_CC_END
