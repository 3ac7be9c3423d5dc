// The hand-written node and scene natives where the native side is the
// point: the called-from-script mark and scene services with a script class.
#include <gtest/gtest.h>

#include "2d/CCScene.h"
#include "ScriptingCore.h"
#include "host_fixture.h"
#include "jsb_class.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"
#include "navmesh/CCNavMesh.h"
#include "physics3d/CCPhysics3DWorld.h"

using namespace cocos2d;


class NodeNativesTest : public HostTest {};

TEST_F(NodeNativesTest, NodeEventNativeClearsTheMarkTheNodeDidNotConsume) {
  // A node that sends no script events (made before a script engine was
  // set, say) does not consume the mark.
  Node* node = new Node();
  node->setScriptType(kScriptTypeNone);
  JS::RootedObject obj(cx(), jsb_wrap_native(cx(), node));
  node->release();
  ASSERT_TRUE(obj);
  JS::RootedValue v(cx(), JS::ObjectValue(*obj));
  ASSERT_TRUE(JS_SetProperty(cx(), global(), "__plainNode", v));
  eval("__plainNode.onEnter(); __plainNode.onExit();");
  EXPECT_FALSE(ScriptingCore::shared()->wasCalledFromScript());
  EXPECT_FALSE(node->isRunning());

  // The next node event the engine sends still reaches the script.
  eval(
      "var __seen = 0;"
      "var __scripted = new (cc.Node.extend({ onEnter: function () { __seen++; } }))();");
  JS::RootedValue scripted(cx(), eval("__scripted"));
  Node* scriptedNative = jsb_native_of<Node>(&scripted.toObject());
  ASSERT_NE(scriptedNative, nullptr);
  eval("__plainNode.onEnter()");
  scriptedNative->onEnter();
  EXPECT_EQ(eval("__seen").toInt32(), 1);
  eval("__plainNode.onExit(); delete globalThis.__plainNode; delete globalThis.__scripted;");
}

TEST_F(NodeNativesTest, SceneServicesKeepOneScriptObject) {
  JS::RootedValue sceneValue(cx(), eval("var __scene = new cc.Scene(); __scene"));
  auto* scene = jsb_native_of<Scene>(&sceneValue.toObject());
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(eval("__scene.getNavMesh() === null").toBoolean());
  NavMesh* mesh = new NavMesh();
  scene->setNavMesh(mesh);
  mesh->release();
  // The navigation-mesh module's class gives the mesh its prototype.
  EXPECT_TRUE(eval("__scene.getNavMesh() instanceof jsb.NavMesh").toBoolean());
  EXPECT_TRUE(eval("__scene.getNavMesh() === __scene.getNavMesh()").toBoolean());
  // The script object passes the mesh back to the engine; null clears it.
  eval("var __mesh = __scene.getNavMesh(); __scene.setNavMesh(null);");
  EXPECT_EQ(scene->getNavMesh(), nullptr);
  eval("__scene.setNavMesh(__mesh)");
  EXPECT_EQ(scene->getNavMesh(), mesh);
  EXPECT_TRUE(eval("__scene.initWithPhysics() && __scene.getPhysics3DWorld() instanceof jsb.Physics3DWorld").toBoolean());
  EXPECT_TRUE(eval("__scene.getPhysics3DWorld() === __scene.getPhysics3DWorld()").toBoolean());
  eval("__scene.stepPhysicsAndNavigation(0.1)");
  EXPECT_FLOAT_EQ(mesh->getElapsedTime(), 0.1f);
  EXPECT_FLOAT_EQ(scene->getPhysics3DWorld()->getElapsedTime(), 0.1f);
  eval("delete globalThis.__scene; delete globalThis.__mesh;");
}
