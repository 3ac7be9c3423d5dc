// `testPeer.*` for the network script tests: the loopback HTTP peer
// (http_peer.h) and waiting for real network traffic in frames.
//   testPeer.start()        -> {port, refusedPort} (the running peer's, when it runs)
//   testPeer.stop()
//   testPeer.until(fn, ms)  -> runs frames of 1/60 s (sleeping 1 ms between
//                              them) until fn() is truthy: true, or false
//                              after `ms` (default 5000) wall milliseconds
//   testPeer.pending()      -> requests the HTTP client has not called back yet
//   testPeer.sleep(ms)      -> sleeps (at most one second)
//   testPeer.caps([body, header]) -> the HTTP client's size caps [body, header]
//                              after setting them when both are given
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <js/Array.h>

#include "base/CCDirector.h"
#include "http_peer.h"
#include "network/HttpClient.h"
#include "test_host.h"

namespace {

bool setInt(JSContext* cx, JS::HandleObject obj, const char* name, int value) {
  JS::RootedValue v(cx, JS::Int32Value(value));
  return JS_SetProperty(cx, obj, name, v);
}

bool peerStart(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  testhost::HttpPeer peer;
  if (!testhost::startHttpPeer(&peer)) {
    JS_ReportErrorUTF8(cx, "testPeer.start: the HTTP peer did not start");
    return false;
  }
  JS::RootedObject result(cx, JS_NewPlainObject(cx));
  if (!result || !setInt(cx, result, "port", peer.port) || !setInt(cx, result, "refusedPort", peer.refusedPort))
    return false;
  args.rval().setObject(*result);
  return true;
}

bool peerStop(JSContext*, unsigned argc, JS::Value* vp) {
  testhost::stopHttpPeer();
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool peerUntil(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double ms = 5000;
  if (argc > 1 && !JS::ToNumber(cx, args[1], &ms)) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(ms));
  auto* director = cocos2d::Director::getInstance();
  JS::RootedValue result(cx);
  for (;;) {
    if (!JS::Call(cx, JS::UndefinedHandleValue, args.get(0), JS::HandleValueArray::empty(), &result)) return false;
    if (JS::ToBoolean(result)) {
      args.rval().setBoolean(true);
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      args.rval().setBoolean(false);
      return true;
    }
    if (director->isRestartPending()) {
      JS_ReportErrorUTF8(cx, "testPeer.until: a restart is pending");
      return false;
    }
    director->mainLoop(1.0f / 60.0f);
    usleep(1000);
  }
}

bool peerPending(JSContext*, unsigned argc, JS::Value* vp) {
  auto* client = cocos2d::network::HttpClient::getInstanceIfAlive();
  JS::CallArgsFromVp(argc, vp).rval().setNumber(client ? static_cast<double>(client->pendingCount()) : 0.0);
  return true;
}

bool peerSleep(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double ms = 0;
  if (argc > 0 && !JS::ToNumber(cx, args[0], &ms)) return false;
  usleep(static_cast<useconds_t>(std::clamp(ms, 0.0, 1000.0) * 1000));
  args.rval().setUndefined();
  return true;
}

bool peerCaps(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* client = cocos2d::network::HttpClient::getInstance();
  if (argc >= 2) {
    double body = 0, header = 0;
    if (!JS::ToNumber(cx, args[0], &body) || !JS::ToNumber(cx, args[1], &header)) return false;
    client->setMaxResponseBodySize(static_cast<size_t>(body));
    client->setMaxResponseHeaderSize(static_cast<size_t>(header));
  }
  JS::RootedValueArray<2> caps(cx);
  caps[0].setNumber(static_cast<double>(client->getMaxResponseBodySize()));
  caps[1].setNumber(static_cast<double>(client->getMaxResponseHeaderSize()));
  JSObject* array = JS::NewArrayObject(cx, caps);
  if (!array) return false;
  args.rval().setObject(*array);
  return true;
}

const JSFunctionSpec kPeerFunctions[] = {
    JS_FN("start", peerStart, 0, 0),   JS_FN("stop", peerStop, 0, 0),   JS_FN("until", peerUntil, 2, 0),
    JS_FN("pending", peerPending, 0, 0), JS_FN("sleep", peerSleep, 1, 0), JS_FN("caps", peerCaps, 2, 0), JS_FS_END,
};

void installPeerHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kPeerFunctions) || !JS_DefineProperty(cx, global, "testPeer", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addPeerHook(&installPeerHook);

}  // namespace
