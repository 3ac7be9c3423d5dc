// Hand-written natives of the skeletal-animation module: the constructors
// and `ctor` (their forms go by argument count), `initWithFile`, the
// lookups and track control whose results are record snapshots, and the
// module's hand-written start-up.
#include <string>

#include "jsb_cocos2dx_spine_auto.h"
#include "jsb_cocos2dx_spine_manual_auto.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"
#include "jsb_spine_records.h"
#include "platform/CCCommon.h"
#include "spine/SkeletonAnimation.h"

using spine::SkeletonAnimation;
using spine::SkeletonRenderer;

namespace {

// The file arguments of the constructors, `ctor`, `create` and
// `initWithFile`: (skeleton file, atlas file [, scale]).
struct SkeletonFiles {
  std::string skeleton;
  std::string atlas;
  float scale = 1;
};

// Reads the 2- or 3-argument form; false when the count or an argument
// does not fit (a NaN scale included).
bool readFiles(JSContext* cx, const JS::CallArgs& args, SkeletonFiles& out) {
  if (args.length() != 2 && args.length() != 3) return false;
  if (jsb_gen_read<std::string>(cx, args[0], out.skeleton) || jsb_gen_read<std::string>(cx, args[1], out.atlas))
    return false;
  if (args.length() == 3 && jsb_gen_read<float>(cx, args[2], out.scale)) return false;
  return true;
}

// "<native> : cannot load the skeleton "<file>" with the atlas "<file>"".
bool cannotLoad(JSContext* cx, const JsbGenSite& site, const SkeletonFiles& files) {
  std::string message = std::string(site.native) + " : cannot load the skeleton \"" +
                        cocos2d::logName(files.skeleton) + "\" with the atlas \"" + cocos2d::logName(files.atlas) + "\"";
  return jsb_gen_logged(cx, site, message.c_str());
}

// A new node of class T for the constructor forms: 0 arguments, or the
// files. Null after a report when the arguments fit no form or the files
// cannot be loaded.
template <class T>
T* newNode(JSContext* cx, const JS::CallArgs& args, const JsbGenSite& site) {
  if (args.length() == 0) {
    T* node = new (std::nothrow) T();
    if (!node) jsb_gen_out_of_memory(cx);
    return node;
  }
  SkeletonFiles files;
  if (!readFiles(cx, args, files)) {
    jsb_gen_next_signature(cx);  // a conversion that threw leaves nothing behind
    jsb_gen_no_match(cx, site.native);
    return nullptr;
  }
  T* node = new (std::nothrow) T(files.skeleton, files.atlas, files.scale);
  if (!node) {
    jsb_gen_out_of_memory(cx);
    return nullptr;
  }
  if (!node->isLoaded()) {
    node->release();
    cannotLoad(cx, site, files);
    return nullptr;
  }
  return node;
}

template <class T>
bool construct(JSContext* cx, unsigned argc, JS::Value* vp, const JsbGenSite& site, const char* typeName) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  T* node = newNode<T>(cx, args, site);
  if (!node) return false;
  return jsb_gen_finish_construct<T>(cx, args, node, typeName);
}

}  // namespace

bool js_cocos2dx_spine_SkeletonRenderer_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return construct<SkeletonRenderer>(cx, argc, vp, JSB_GEN_SITE("js_cocos2dx_spine_SkeletonRenderer_constructor"),
                                     "spine::SkeletonRenderer");
}

bool js_cocos2dx_spine_SkeletonAnimation_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return construct<SkeletonAnimation>(cx, argc, vp, JSB_GEN_SITE("js_cocos2dx_spine_SkeletonAnimation_constructor"),
                                      "spine::SkeletonAnimation");
}

// ctor(...) on an object made by a class from `extend`: the same forms;
// the new node is linked to `this`, which is the result.
bool js_cocos2dx_spine_SkeletonAnimation_ctor(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* const name = "js_cocos2dx_spine_SkeletonAnimation_ctor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_ctor_this_check(cx, args, name)) return false;
  SkeletonAnimation* node = newNode<SkeletonAnimation>(cx, args, JSB_GEN_SITE(name));
  if (!node) return false;
  JS::RootedValue self(cx, args.thisv());
  if (!jsb_gen_finish_ctor(cx, args, node, "spine::SkeletonAnimation")) return false;
  args.rval().set(self);
  return true;
}

// initWithFile(skeleton file, atlas file [, scale]).
bool js_cocos2dx_spine_SkeletonRenderer_initWithFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* const name = "js_cocos2dx_spine_SkeletonRenderer_initWithFile";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<SkeletonRenderer>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(name));
  SkeletonFiles files;
  if (!readFiles(cx, args, files)) {
    jsb_gen_next_signature(cx);
    return jsb_gen_no_match(cx, name);
  }
  if (!cobj->initWithFile(files.skeleton, files.atlas, files.scale)) return cannotLoad(cx, JSB_GEN_SITE(name), files);
  args.rval().setUndefined();
  return true;
}

// --- lookups and debug switches of sp.Skeleton ---------------------------------------------

namespace {

// The receiver of a hand-written native, held for the call; null after the
// bare "Invalid Native Object" report.
template <class T>
T* receiver(JSContext* cx, const JS::CallArgs& args, JsbCallHolds& holds, const JsbGenSite& site) {
  T* cobj = jsb_gen_this<T>(args, holds);
  if (!cobj) jsb_gen_invalid_object(cx, site);
  return cobj;
}

// findBone / findSlot: (name) -> snapshot or null.
template <class Find>
bool lookUp(JSContext* cx, unsigned argc, JS::Value* vp, const JsbGenSite& site, Find find) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = receiver<SkeletonRenderer>(cx, args, holds, site);
  if (!cobj) return false;
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  std::string name;
  if (jsb_gen_read<std::string>(cx, args[0], name)) return jsb_gen_bad_args_bare(cx, site);
  args.rval().set(find(cx, cobj, name));
  return true;
}

template <class Set>
bool setDebug(JSContext* cx, unsigned argc, JS::Value* vp, const JsbGenSite& site, Set set) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = receiver<SkeletonRenderer>(cx, args, holds, site);
  if (!cobj) return false;
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  // ToBoolean: a boolean gives its own value, an integer acts by being non-zero.
  set(cobj, JS::ToBoolean(args[0]));
  args.rval().setUndefined();
  return true;
}

}  // namespace

bool jsb_cocos2dx_spine_findBone(JSContext* cx, unsigned argc, JS::Value* vp) {
  return lookUp(cx, argc, vp, JSB_GEN_SITE("jsb_cocos2dx_spine_findBone"),
                [](JSContext* cx, SkeletonRenderer* node, const std::string& name) {
                  return jsb_make_spBone(cx, node->findBone(name));
                });
}

bool jsb_cocos2dx_spine_findSlot(JSContext* cx, unsigned argc, JS::Value* vp) {
  return lookUp(cx, argc, vp, JSB_GEN_SITE("jsb_cocos2dx_spine_findSlot"),
                [](JSContext* cx, SkeletonRenderer* node, const std::string& name) {
                  return jsb_make_spSlot(cx, node->findSlot(name));
                });
}

bool jsb_cocos2dx_spine_setDebugBones(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setDebug(cx, argc, vp, JSB_GEN_SITE("jsb_cocos2dx_spine_setDebugBones"),
                  [](SkeletonRenderer* node, bool on) { node->setDebugBonesEnabled(on); });
}

bool jsb_cocos2dx_spine_setDebugSolots(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setDebug(cx, argc, vp, JSB_GEN_SITE("jsb_cocos2dx_spine_setDebugSolots"),
                  [](SkeletonRenderer* node, bool on) { node->setDebugSlotsEnabled(on); });
}

bool jsb_cocos2dx_spine_getAttachment(JSContext* cx, unsigned argc, JS::Value* vp) {
  const JsbGenSite site = JSB_GEN_SITE("jsb_cocos2dx_spine_getAttachment");
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = receiver<SkeletonRenderer>(cx, args, holds, site);
  if (!cobj) return false;
  if (argc != 2) return jsb_gen_argc_plain(cx, argc, 2);
  std::string slot, attachment;
  int st = jsb_gen_read<std::string>(cx, args[0], slot);
  st |= jsb_gen_read<std::string>(cx, args[1], attachment);
  if (st) return jsb_gen_bad_args_bare(cx, site);
  args.rval().set(jsb_make_spAttachment(cx, cobj->getAttachment(slot, attachment)));
  return true;
}

// --- track control of sp.SkeletonAnimation ---------------------------------------------------

bool jsb_cocos2dx_spine_getCurrent(JSContext* cx, unsigned argc, JS::Value* vp) {
  const JsbGenSite site = JSB_GEN_SITE("jsb_cocos2dx_spine_getCurrent");
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = receiver<SkeletonAnimation>(cx, args, holds, site);
  if (!cobj) return false;
  if (argc > 1) return jsb_gen_argc_plain(cx, argc, 1);
  int32_t track = 0;
  if (argc == 1 && jsb_gen_read<int32_t>(cx, args[0], track)) return jsb_gen_bad_args_bare(cx, site);
  args.rval().set(jsb_make_spTrackEntry(cx, cobj->getCurrent(track)));
  return true;
}

bool jsb_cocos2dx_spine_setAnimation(JSContext* cx, unsigned argc, JS::Value* vp) {
  const JsbGenSite site = JSB_GEN_SITE("jsb_cocos2dx_spine_setAnimation");
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = receiver<SkeletonAnimation>(cx, args, holds, site);
  if (!cobj) return false;
  if (argc != 3) return jsb_gen_argc_plain(cx, argc, 3);
  int32_t track = 0;
  std::string name;
  int st = jsb_gen_read<int32_t>(cx, args[0], track);
  st |= jsb_gen_read<std::string>(cx, args[1], name);
  bool loop = JS::ToBoolean(args[2]);
  if (st) return jsb_gen_bad_args_bare(cx, site);
  // The entry stays valid through the listeners it starts (see AnimationState.h).
  args.rval().set(jsb_make_spTrackEntry(cx, cobj->setAnimation(track, name, loop)));
  return true;
}

bool jsb_cocos2dx_spine_addAnimation(JSContext* cx, unsigned argc, JS::Value* vp) {
  const JsbGenSite site = JSB_GEN_SITE("jsb_cocos2dx_spine_addAnimation");
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = receiver<SkeletonAnimation>(cx, args, holds, site);
  if (!cobj) return false;
  if (argc != 3 && argc != 4) return jsb_gen_argc_plain(cx, argc, 3);
  int32_t track = 0;
  std::string name;
  float delay = 0;
  int st = jsb_gen_read<int32_t>(cx, args[0], track);
  st |= jsb_gen_read<std::string>(cx, args[1], name);
  bool loop = JS::ToBoolean(args[2]);
  if (argc == 4) st |= jsb_gen_float_nan(cx, args[3], delay);
  if (st) return jsb_gen_bad_args_bare(cx, site);
  args.rval().set(jsb_make_spTrackEntry(cx, cobj->addAnimation(track, name, loop, delay)));
  return true;
}

// --- start-up ------------------------------------------------------------------------------

void jsb_spine_manual_module_init(JSContext* cx, JS::HandleObject global) { jsb_spine_manual_rows(cx, global); }
