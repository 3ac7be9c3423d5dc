#pragma once
// The tail of the engine's create() factories: an initialised object is
// autoreleased and returned, a failed one is released and null returned.
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

template <class T>
T* finishCreate(T* object, bool ok) {
  if (ok) return static_cast<T*>(object->autorelease());
  object->release();
  return nullptr;
}

NS_CC_END
