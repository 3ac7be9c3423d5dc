// jsb.AudioProfile's accessors and finalizer, and the audio engine module's
// start-up (the generated classes, then the accessors) and teardown.
#include "jsb_audioengine_manual.h"

#include <cmath>
#include <cstdio>

#include "audio/AudioEngine.h"
#include "platform/CCCommon.h"
#include "jsb_audioengine_auto.h"
#include "jsb_generated_support.h"
#include "jsb_made_native.h"
#include "jsb_modules.h"
#include "jsb_proxy.h"
#include "jsb_native_guard.h"

using cocos2d::experimental::AudioEngine;
using cocos2d::experimental::AudioProfile;

namespace {

AudioProfile* profileOf(const JS::CallArgs& args) { return jsb_gen_this<AudioProfile>(args); }

// The accessor's profile, or null after the logged "<native> : Invalid Native Object".
AudioProfile* accessorThis(JSContext* cx, const JS::CallArgs& args, const char* native) {
  AudioProfile* profile = profileOf(args);
  if (!profile) jsb_gen_invalid_this(cx, JsbGenSite{native, __FILE__, __LINE__});
  return profile;
}

bool badNewValue(JSContext* cx, const char* native) {
  char message[160];
  std::snprintf(message, sizeof message, "%s : Error processing new value", native);
  return jsb_gen_logged(cx, JsbGenSite{native, __FILE__, __LINE__}, message);
}

// One accessor pair: `read` converts the new value (false: refused), `make` the field.
template <class Field>
struct ProfileField {
  using Read = bool (*)(JSContext*, JS::HandleValue, Field*);
  using Make = JS::Value (*)(JSContext*, const Field&);

  static bool get(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, Field AudioProfile::*field,
                  Make make) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    AudioProfile* profile = accessorThis(cx, args, native);
    if (!profile) return false;
    args.rval().set(make(cx, profile->*field));
    return true;
  }

  static bool set(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, Field AudioProfile::*field,
                  Read read) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!accessorThis(cx, args, native)) return false;
    Field value{};
    if (!read(cx, args.get(0), &value)) {
      if (JS_IsExceptionPending(cx)) return false;
      return badNewValue(cx, native);
    }
    // Converting may have run script that took the native away.
    AudioProfile* profile = accessorThis(cx, args, native);
    if (!profile) return false;
    profile->*field = value;
    args.rval().setUndefined();
    return true;
  }
};

JS::Value makeName(JSContext* cx, const std::string& name) { return jsb_make_std_string(cx, name); }
JS::Value makeCount(JSContext* cx, const unsigned int& count) { return jsb_make_uint(cx, count); }
JS::Value makeDelay(JSContext*, const double& delay) { return JS::NumberValue(delay); }
bool readName(JSContext* cx, JS::HandleValue v, std::string* out) { return jsb_read_std_string(cx, v, out); }
bool readCount(JSContext* cx, JS::HandleValue v, unsigned int* out) { return jsb_read_uint32(cx, v, out); }
bool readDelay(JSContext* cx, JS::HandleValue v, double* out) {
  return JS::ToNumber(cx, v, out) && !std::isnan(*out);
}

#define JSB_PROFILE_ACCESSORS(field, type, make, read)                                                     \
  bool js_cocos2dx_audioengine_AudioProfile_get_##field(JSContext* cx, unsigned argc, JS::Value* vp) {     \
    return ProfileField<type>::get(cx, argc, vp, "js_cocos2dx_audioengine_AudioProfile_get_" #field,      \
                                   &AudioProfile::field, make);                                            \
  }                                                                                                        \
  bool js_cocos2dx_audioengine_AudioProfile_set_##field(JSContext* cx, unsigned argc, JS::Value* vp) {     \
    return ProfileField<type>::set(cx, argc, vp, "js_cocos2dx_audioengine_AudioProfile_set_" #field,      \
                                   &AudioProfile::field, read);                                            \
  }

JSB_PROFILE_ACCESSORS(name, std::string, makeName, readName)
JSB_PROFILE_ACCESSORS(maxInstances, unsigned int, makeCount, readCount)
JSB_PROFILE_ACCESSORS(minDelay, double, makeDelay, readDelay)

#undef JSB_PROFILE_ACCESSORS

// A profile the engine frees leaves its wrapper without a native.
void forgetEngineProfile(cocos2d::experimental::AudioProfile* profile) {
  ScriptingCore* core = ScriptingCore::shared();
  if (core && core->getGlobalContext()) jsb_drop_proxy_of_native(core->getGlobalContext(), profile);
}

}  // namespace

void jsb_audio_profile_finalize(JS::GCContext*, JSObject* obj) {
  ProxyRecord* record = jsb_find_proxy_by_jsobject(obj);
  // The profile the script constructor made goes with its object, even when a
  // `ctor` of another class relinked the object to an engine object since (that
  // link belongs to the registry's own bookkeeping); else the profile the
  // object's record holds.
  auto* profile = static_cast<AudioProfile*>(jsb_made_native(obj));
  if (!profile && record && !record->ref()) profile = static_cast<AudioProfile*>(record->ptr);
  if (!profile) return;
  // The registry unlinks the object's record after this finalizer.
  if (!AudioEngine::ownsProfile(profile)) delete profile;
}

void jsb_audioengine_auto_module_init(JSContext* cx, JS::HandleObject global) {
  jsb_audioengine_classes_init(cx, global);
  AudioEngine::setProfileReleaseHook(&forgetEngineProfile);
  JS::RootedObject proto(cx, jsb_proto_jsb_AudioProfile);
  if (!proto) return;
  constexpr unsigned kAttrs = JSPROP_ENUMERATE | JSPROP_PERMANENT;
  static const JSPropertySpec properties[] = {
      JS_PSGS("name", jsb_guarded<js_cocos2dx_audioengine_AudioProfile_get_name>, jsb_guarded<js_cocos2dx_audioengine_AudioProfile_set_name>,
              kAttrs),
      JS_PSGS("maxInstances", js_cocos2dx_audioengine_AudioProfile_get_maxInstances,
              js_cocos2dx_audioengine_AudioProfile_set_maxInstances, kAttrs),
      JS_PSGS("minDelay", js_cocos2dx_audioengine_AudioProfile_get_minDelay,
              js_cocos2dx_audioengine_AudioProfile_set_minDelay, kAttrs),
      JS_PS_END,
  };
  if (!JS_DefineProperties(cx, proto, properties)) {
    JS_ClearPendingException(cx);
    cocos2d::log("jsb: the accessors of jsb.AudioProfile cannot be defined");
  }
}

// Sounds, decoded files, profiles and the script callbacks the engine holds
// go with the script runtime.
void jsb_audioengine_module_tear_down(JSContext*) { AudioEngine::end(); }
