// The hand-written native of cc.AudioEngine: end.
#include "audio/SimpleAudioEngine.h"
#include "jsb_generated_support.h"

// Destroys the engine. The script object linked to it is unlinked first, so
// a wrapper kept from getInstance fails as one without a native instead of
// reaching the destroyed engine; the next getInstance makes a new engine
// and a new script object.
bool js_cocos2dx_SimpleAudioEngine_end(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 0, 0, "js_cocos2dx_SimpleAudioEngine_end")) return false;
  if (CocosDenshion::SimpleAudioEngine* engine = CocosDenshion::SimpleAudioEngine::peekInstance())
    jsb_drop_proxy_of_native(cx, engine);
  CocosDenshion::SimpleAudioEngine::end();
  args.rval().setUndefined();
  return true;
}
