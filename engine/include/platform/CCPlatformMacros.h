/*
 * Supplies the engine's namespace brackets and its shorthand for pointer ownership and two-step
 * creation; the pointer macros repeat their argument, so pass a plain variable.
 */
#pragma once

#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }
#define USING_NS_CC using namespace cocos2d

#define CC_SAFE_DELETE(p) do { delete (p); (p) = nullptr; } while (0)
#define CC_SAFE_RELEASE(p) do { if (p) { (p)->release(); } } while (0)
// Nulls the pointer too, so a repeat does nothing, whereas CC_SAFE_RELEASE leaves it set.
#define CC_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define CC_SAFE_RETAIN(p) do { if (p) { (p)->retain(); } } while (0)

#define CC_DLL
#define CC_UNUSED_PARAM(x) (void)(x)
// Has no do/while wrapper, because the break would then leave that wrapper instead of the caller's
// loop.
#define CC_BREAK_IF(cond) if (cond) break

// Declares `static T* create()` that news, inits and autoreleases.
#define CREATE_FUNC(T)                          \
  static T* create() {                          \
    T* object = new (std::nothrow) T();         \
    if (object && object->init()) {             \
      object->autorelease();                    \
      return object;                            \
    }                                           \
    delete object;                              \
    return nullptr;                             \
  }
