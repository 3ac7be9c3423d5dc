// Placeholders until the object model lands: there are no proxies yet.
#include "ScriptingCore.h"

// A weak definition gives way at link time to an ordinary one of the same function, without a
// duplicate-symbol error, so each placeholder can be replaced on its own.
#define JSB_PENDING __attribute__((weak))

JSB_PENDING void dropAllProxies() {}
// Null whatever the object, so callers linked to this placeholder find no native behind any script
// object.
JSB_PENDING void* jsb_native_of_object(JSContext* cx, JS::HandleObject obj) { return nullptr; }

JSB_PENDING void ScriptingCore::linkNativeRef(cocos2d::Ref* owner, cocos2d::Ref* target) {}
JSB_PENDING void ScriptingCore::linkNativeRefToRoot(cocos2d::Ref* target) {}
JSB_PENDING void ScriptingCore::unlinkNativeRef(cocos2d::Ref* owner, cocos2d::Ref* target) {}
JSB_PENDING void ScriptingCore::unlinkNativeRefFromRoot(cocos2d::Ref* target) {}
JSB_PENDING void ScriptingCore::unlinkChildRefsRecursively(cocos2d::Node* node) {}
JSB_PENDING void ScriptingCore::unlinkAllNativeRefsOf(cocos2d::Ref* owner) {}
JSB_PENDING void ScriptingCore::dropRefWrapper(cocos2d::Ref* obj) {}
JSB_PENDING bool ScriptingCore::forwardConfig(cocos2d::ConfigType type, const std::string& str) { return false; }
JSB_PENDING bool ScriptingCore::addRefRoot(cocos2d::Ref* obj) { return false; }
JSB_PENDING void ScriptingCore::removeRefRoot(cocos2d::Ref* obj) {}
