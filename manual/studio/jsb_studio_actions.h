#pragma once
// The editor actions' hand-written rows, defined by the studio module's start-up.
#include <jsapi.h>

bool js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx(JSContext* cx, unsigned argc, JS::Value* vp);
// Defines initWithDictionaryEx on ccs.ActionManager.prototype.
bool jsb_studio_define_action_rows(JSContext* cx);
