#pragma once
// The global class "WebSocket" over cocos2d::network::WebSocket.
#include <jsapi.h>

#include "network/WebSocket.h"

// Turns a socket's events into calls of its script object's onopen,
// onmessage, onerror and onclose; keeps the object alive until onclose.
class JSB_WebSocketDelegate : public cocos2d::network::WebSocket::Delegate {
 public:
  JSB_WebSocketDelegate(JSContext* cx, JS::HandleObject object);
  ~JSB_WebSocketDelegate() override;

  void onOpen(cocos2d::network::WebSocket* ws) override;
  void onMessage(cocos2d::network::WebSocket* ws, const cocos2d::network::WebSocket::Data& data) override;
  void onClose(cocos2d::network::WebSocket* ws) override;
  void onError(cocos2d::network::WebSocket* ws, const cocos2d::network::WebSocket::ErrorCode& error) override;

  JSObject* object() const { return _object; }

 private:
  // Calls the handler with a {type[, data]} event when the socket still has its object.
  void dispatch(cocos2d::network::WebSocket* ws, const char* type, const char* handler,
                const cocos2d::network::WebSocket::Data* data);

  JS::PersistentRootedObject _object;
};

// Sockets with a script object that has not had its onclose (tests).
size_t jsb_websocket_live_count();
