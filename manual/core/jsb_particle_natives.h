#pragma once
// The particle data record's finalizer: its script object owns the record.
#include "jsapi.h"

void js_cocos2dx_ParticleData_release_native(JS::GCContext* gcx, JSObject* obj);
