#pragma once
// The global class "SocketIO" over cocos2d::network::SocketIO and SIOClient.
#include <jsapi.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "jsb_function_wrapper.h"
#include "network/SocketIO.h"

// One per client: the script callbacks of the client's events, by event
// name, called with the client object as `this` and one argument (the text,
// or null for an empty one). Keeps the client's script object alive while
// the client runs.
class JSB_SocketIODelegate : public cocos2d::network::SocketIO::SIODelegate {
 public:
  JSB_SocketIODelegate();
  ~JSB_SocketIODelegate() override;

  void handleConnect(cocos2d::network::SIOClient* client) override;
  void handleMessage(cocos2d::network::SIOClient* client, const std::string& data) override;
  void handleClose(cocos2d::network::SIOClient* client) override;
  void handleError(cocos2d::network::SIOClient* client, const std::string& data) override;
  void dispatchEvent(cocos2d::network::SIOClient* client, const std::string& eventName,
                     const std::string& data) override;

  // Stores the callback of an event name, replacing the earlier one.
  void bindEventCallback(const std::string& eventName, std::shared_ptr<JSFunctionWrapper> callback);

  void setObject(JSObject* object);

 private:
  std::unique_ptr<JS::PersistentRootedObject> _object;
  std::unordered_map<std::string, std::shared_ptr<JSFunctionWrapper>> _events;
};

// Clients with a script object that has not had its last event (tests).
size_t jsb_socketio_live_count();
