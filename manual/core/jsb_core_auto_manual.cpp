// Hand-written natives that the core module's description (auto/cocos2dx.bind)
// names instead of generating them.
#include "base/CCAsyncTaskPool.h"
#include "jsb_generated_support.h"

// cc.AsyncTaskPool.destroyInstance: the pool's script object is unlinked
// before the engine frees the pool, so it never points at freed memory; later
// calls on it report "Invalid Native Object".
bool js_cocos2dx_AsyncTaskPool_destroyInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 0, 0, "js_cocos2dx_AsyncTaskPool_destroyInstance")) return false;
  if (cocos2d::AsyncTaskPool* pool = cocos2d::AsyncTaskPool::peekInstance()) jsb_drop_proxy_of_native(cx, pool);
  cocos2d::AsyncTaskPool::destroyInstance();
  args.rval().setUndefined();
  return true;
}
