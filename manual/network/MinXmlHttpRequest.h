#pragma once
// The native side of one script "XMLHttpRequest": the request's state, its
// seven handlers and its engine request; the script class and its entries
// are in jsb_xml_http_request.cpp.
//
// Ready states: 0 (not opened, aborted or timed out), 1 (opened, also while
// the request is under way), 4 (a response is stored). Handlers are called
// on the main thread with no arguments and no `this`, only while the script
// object lives.
#include <jsapi.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/CCRef.h"
#include "base/ccNativeMemory.h"
#include "jsb_kept_values.h"
#include "network/HttpClient.h"

namespace cocos2d {
class Scheduler;
}

class MinXmlHttpRequest : public cocos2d::Ref {
 public:
  enum Handler { kLoadStart, kAbort, kError, kLoad, kLoadEnd, kTimeout, kReadyStateChange, kHandlerCount };
  enum ResponseType { kText = 0, kArrayBuffer = 1, kJson = 4 };

  explicit MinXmlHttpRequest(JSContext* cx);
  // Whether `native` (a proxy record's pointer) is a request alive now: a
  // script object of the class may have been linked to another native.
  static bool isLive(const void* native);
  ~MinXmlHttpRequest() override;

  // --- handlers --------------------------------------------------------------
  JS::Value handler(Handler which) const;
  // An object replaces the stored handler (the old one leaves the native
  // references of the request's script object, the new one joins them); any
  // other value changes nothing.
  void setHandler(Handler which, JS::HandleValue value);

  // --- the request flow -------------------------------------------------------
  void open(const std::string& method, const std::string& url, bool async);
  // Merges a repeated name's values with a comma.
  void storeRequestHeader(const std::string& name, const std::string& value);
  // Clears the response headers and the failure flag (send's first step).
  void beginSend();
  // Sends, with `body` when the method takes one; runs onloadstart and
  // starts the time-out tick.
  void send(const std::vector<char>& body);
  void abort();
  std::string allResponseHeaders() const;
  // False when the (lower-cased) name is absent.
  bool responseHeader(const std::string& name, std::string* out) const;

  // --- state -----------------------------------------------------------------
  int readyState() const { return _readyState; }
  int status() const { return _status; }
  const std::string& statusText() const { return _statusText; }
  int responseType() const { return _responseType; }
  void setResponseType(int type) { _responseType = type; }
  long long timeout() const { return _timeout; }
  void setTimeout(long long ms) { _timeout = ms; }
  bool withCredentials() const { return _withCredentials; }
  void setWithCredentials(bool value) { _withCredentials = value; }
  bool failed() const { return _failed; }
  // The stored body (null when none) and its length without the added NUL.
  const char* body() const { return _body.empty() ? nullptr : _body.data(); }
  size_t bodyLength() const { return _body.empty() ? 0 : _body.size() - 1; }

  // The engine's callback for a dispatched request (main thread).
  void receiveResponse(cocos2d::network::HttpClient* client, cocos2d::network::HttpResponse* response);

 private:
  void parseResponseHeaderLine(const std::string& line);
  void tickTimeout(float dt);
  void stopTick();
  void invokeHandler(Handler which);

  std::string _url;
  JSContext* _cx;
  std::string _method;
  std::vector<char> _body;  // the last successful response's body and a NUL
  cocos2d::CountedBytes _bodyBytes;  // its storage, in the engine's total
  // The seven handlers, three to a holder, owned by the request's script
  // object: strong while the engine holds the request (in flight), else
  // kept by that object alone.
  JSBKeptValues _handlers[(kHandlerCount + JSBKeptValues::kValueCount - 1) / JSBKeptValues::kValueCount];
  int _readyState = 0;
  int _status = 0;
  std::string _statusText;
  int _responseType = kText;
  long long _timeout = 0;
  float _elapsed = 0;
  bool _async = false;
  cocos2d::network::HttpRequest* _request;  // ours until the destructor
  bool _withCredentials = true;
  bool _failed = false;
  std::unordered_map<std::string, std::string> _responseHeaders;
  std::unordered_map<std::string, std::string> _requestHeaders;
  bool _aborted = false;
  cocos2d::Scheduler* _scheduler;  // retained
};
