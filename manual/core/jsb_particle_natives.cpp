// Particle data records belong to the script object that made them: when the
// object is collected its record's arrays are released and the record freed.
#include "jsb_particle_natives.h"

#include "2d/CCParticleData.h"
#include "jsb_proxy.h"

void js_cocos2dx_ParticleData_release_native(JS::GCContext*, JSObject* obj) {
  ProxyRecord* objRecord = jsb_find_proxy_by_jsobject(obj);
  // A ctor native of another class may have relinked the object to an engine
  // object: that one belongs to the registry's own bookkeeping.
  if (!objRecord || (objRecord->flags & ProxyRecord::kRefNative)) return;
  auto* data = static_cast<cocos2d::ParticleData*>(objRecord->ptr);
  if (!data) {
    jsb_unlink_first_proxy(objRecord, nullptr);
    return;
  }
  ProxyRecord* nativeRecord = jsb_find_proxy_by_native(data);
  jsb_unlink_first_proxy(nativeRecord, objRecord);
  data->release();
  delete data;
}
