#pragma once
// Hand-written natives of the node, layer, clipping-node, node-grid, scene
// and menu classes: the argument forms the generator cannot express (a point
// record or two numbers, optional arguments, lists of items), the node-event
// natives that let a script's handler reach the engine's own, and scene
// services without exported getters.
#include <jsapi.h>

// The rows of auto/cocos2dx_manual.bind define them on the prototypes and
// constructors of cc.Node, cc.Layer, cc.ClippingNode, cc.NodeGrid, cc.Scene,
// cc.Menu and cc.MenuItemToggle.

// The node-event natives: the script-event dispatch compares a script's
// handler with these to tell an override from the host's own function.
bool js_cocos2dx_Node_onEnter(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Node_onExit(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Node_onEnterTransitionDidFinish(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Node_onExitTransitionDidStart(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Node_cleanup(JSContext* cx, unsigned argc, JS::Value* vp);

bool js_cocos2dx_CCNode_convertToWorldSpace(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_convertToWorldSpaceAR(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_setPosition(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_setAnchorPoint(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_setContentSize(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_setColor(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Node_setAdditionalTransform(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCLayer_init(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ClippingNode_init(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_NodeGrid_setGrid(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Scene_initWithPhysics(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Scene_getNavMesh(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Scene_getPhysics3DWorld(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Scene_setNavMesh(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Scene_setNavMeshDebugCamera(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Scene_setPhysics3DDebugCamera(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Menu_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_MenuItemToggle_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCMenu_alignItemsInColumns(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCMenu_alignItemsInRows(JSContext* cx, unsigned argc, JS::Value* vp);
