#pragma once
// cc.Properties: a tree read from a file belongs to the script object that
// loaded it; the objects of its namespaces keep that object alive.
#include "jsapi.h"

void jsb_properties_finalize(JS::GCContext* gcx, JSObject* obj);
