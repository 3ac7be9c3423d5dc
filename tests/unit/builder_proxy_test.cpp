// The script callback proxy of builder documents and its layer loader, on
// the native side: selector names, owners, clones and outlets.
#include <jsapi.h>

#include "host_fixture.h"
#include "jsb_builder_proxy.h"

namespace {

// Checks how a callback proxy turns selector names from a builder document into calls on a script
// object. Each test sets up an owner object in script, resolves names through the proxy and
// invokes the callbacks it gets back. The owner's methods push onto the script global proxyCalls,
// which is read back as one JSON text, so the order, number and content of the calls are compared
// together. A test that reads the log must therefore create proxyCalls first. The last test covers
// the loader that makes such proxies as nodes.
class BuilderProxyTest : public HostTest {
 protected:
  // A proxy whose owner is the script value of `ownerExpr`.
  CCBScriptCallbackProxy* proxyOwnedBy(const char* ownerExpr) {
    auto* proxy = static_cast<CCBScriptCallbackProxy*>(jsb_new_callback_proxy());
    JS::RootedValue owner(cx(), eval(ownerExpr));
    proxy->storeOwnerValue(owner);
    return proxy;
  }
  std::string calls() {
    JS::RootedValue v(cx(), eval("JSON.stringify(proxyCalls)"));
    return str(v);
  }
};

TEST_F(BuilderProxyTest, StripsEveryColonAndKeepsTheOtherCharactersInOrder) {
  for (auto [in, out] : {std::pair<std::string, std::string>{"onPlay:", "onPlay"}, {"a:b::c:", "abc"}, {"::", ""},
                         {"plain", "plain"}}) {
    // Stripping edits the string in place, so it works on a copy and the failure message can still
    // show the input.
    std::string name = in;
    jsb_strip_selector_colons(name);
    EXPECT_EQ(name, out) << in;
  }
}

TEST_F(BuilderProxyTest, EachResolvedSelectorCallsItsOwnNameOnTheOwner) {
  eval("var proxyCalls = []; var proxyOwner = { first() { proxyCalls.push(['first', this === proxyOwner, arguments.length]); },"
       " second() { proxyCalls.push(['second']); } };");
  CCBScriptCallbackProxy* proxy = proxyOwnedBy("proxyOwner");
  cocos2d::ccMenuCallback first = proxy->resolveMenuItemSelector(nullptr, "first:");
  // The colon in the middle goes as well, so this resolves to "second". Both names are resolved
  // before either callback runs: the first callback must keep its own name although the proxy now
  // holds the later one.
  cocosbuilder::ccbControlCallback second = proxy->resolveControlSelector(nullptr, "sec:ond:");
  EXPECT_EQ(proxy->methodName(), "second");
  first(proxy);
  second(proxy, 32);
  proxy->onMenuItemSelected(proxy);  // the proxy's own member: the name resolved last
  proxy->onControlEvent(proxy, 1);
  // The first method sees the owner as its this and no arguments, although the callback was given
  // a sender. The three calls of second come from its callback and the proxy's two member
  // handlers.
  EXPECT_EQ(calls(), R"([["first",true,0],["second"],["second"],["second"]])");
}

TEST_F(BuilderProxyTest, WithoutAnOwnerOrMethodNothingIsCalled) {
  eval("var proxyCalls = [];");
  auto* bare = static_cast<CCBScriptCallbackProxy*>(jsb_new_callback_proxy());
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->ownerValue().isUndefined());
  // Resolving must give a callback that can be called even without an owner, as it is invoked here
  // without a check.
  bare->resolveMenuItemSelector(nullptr, "first")(bare);
  bare->onMenuItemSelected(bare);
  CCBScriptCallbackProxy* proxy = proxyOwnedBy("({ value: 1 })");
  proxy->resolveMenuItemSelector(nullptr, "missing")(proxy);
  proxy->resolveMenuItemSelector(nullptr, "value")(proxy);  // not a function: absent
  EXPECT_EQ(calls(), "[]");
  EXPECT_FALSE(JS_IsExceptionPending(cx()));
}

TEST_F(BuilderProxyTest, AThrowingMethodIsReportedAndCleared) {
  CCBScriptCallbackProxy* proxy = proxyOwnedBy("({ boom() { throw new Error('boom'); } })");
  proxy->resolveMenuItemSelector(nullptr, "boom")(proxy);
  // An exception left pending would surface in whatever script work comes next on this context.
  EXPECT_FALSE(JS_IsExceptionPending(cx()));
}

TEST_F(BuilderProxyTest, OutletsAreAcceptedUntouchedAndClonesShareTheOwner) {
  eval("var proxyCalls = []; var cloneOwner = { hit() { proxyCalls.push('hit'); } };");
  CCBScriptCallbackProxy* proxy = proxyOwnedBy("cloneOwner");
  cocos2d::Node* node = cocos2d::Node::create();
  node->setTag(3);
  EXPECT_TRUE(proxy->acceptMemberVariable(proxy, "anything", node));
  EXPECT_TRUE(proxy->acceptMemberVariable(nullptr, "", nullptr));
  EXPECT_EQ(node->getTag(), 3);
  EXPECT_EQ(node->getParent(), nullptr);
  // Resolved on the original before cloning, so the clone's empty method name below shows that
  // this state is not carried over.
  proxy->resolveMenuItemSelector(nullptr, "hit");
  cocosbuilder::CCBSelectorResolver* clone = proxy->cloneResolver();
  ASSERT_NE(clone, nullptr);
  auto* cloneProxy = dynamic_cast<CCBScriptCallbackProxy*>(clone);
  ASSERT_NE(cloneProxy, nullptr);
  EXPECT_EQ(cloneProxy->methodName(), "");
  // The single reference belongs to the caller, which gives it up at the end of the test.
  EXPECT_EQ(cloneProxy->getReferenceCount(), 1u);
  // The clone was never given an owner here, so the logged hit proves that it took the original's.
  // The null sender does no harm.
  clone->resolveMenuItemSelector(nullptr, "hit")(nullptr);
  EXPECT_EQ(calls(), R"(["hit"])");
  cloneProxy->release();
}

TEST_F(BuilderProxyTest, TheLayerLoaderMakesProxiesThatTheLibraryKeeps) {
  JSLayerLoader* loader = jsb_new_layer_loader();
  ASSERT_NE(loader, nullptr);
  auto* library = cocosbuilder::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
  library->registerNodeLoader("", loader);
  EXPECT_EQ(library->getNodeLoader(""), loader);
  cocos2d::Node* node = loader->createNode(nullptr, nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(dynamic_cast<CCBScriptCallbackProxy*>(node), nullptr);
  EXPECT_NE(dynamic_cast<cocosbuilder::CCBSelectorResolver*>(node), nullptr);
  EXPECT_NE(dynamic_cast<cocos2d::Layer*>(node), nullptr);
}

}  // namespace
