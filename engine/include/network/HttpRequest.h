#pragma once
// One HTTP request for the HttpClient: method, URL, headers, body and who is
// called back with the response.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN
namespace network {

class HttpClient;
class HttpResponse;

using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
#define httpresponse_selector(_SELECTOR) (cocos2d::network::SEL_HttpResponse)(&_SELECTOR)

class HttpRequest : public Ref {
 public:
  // The numbering is part of the interface (0 GET ... 4 any other method).
  enum class Type { GET = 0, POST = 1, PUT = 2, DELETE = 3, UNKNOWN = 4 };

  HttpRequest() = default;
  ~HttpRequest() override = default;

  void setRequestType(Type type) { _type = type; }
  Type getRequestType() const { return _type; }

  // The method text an UNKNOWN request goes out with, exactly as given
  // ("PATCH", "Post", ...); an UNKNOWN request without one is a GET.
  void setCustomMethod(const std::string& method) { _customMethod = method; }
  const std::string& getCustomMethod() const { return _customMethod; }

  void setUrl(const std::string& url) { _url = url; }
  const char* getUrl() const { return _url.c_str(); }

  // The body (POST and PUT requests send it; the bytes are copied).
  void setRequestData(const char* buffer, size_t length) {
    _data.assign(buffer, buffer + (buffer ? length : 0));
  }
  char* getRequestData() { return _data.empty() ? nullptr : _data.data(); }
  ssize_t getRequestDataSize() const { return static_cast<ssize_t>(_data.size()); }

  // Header lines "Name: value", sent as they stand.
  void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
  std::vector<std::string> getHeaders() const { return _headers; }

  // Redirects this request may follow; below 0 (the default): the client's
  // own limit.
  void setMaxRedirects(int count) { _maxRedirects = count; }
  int getMaxRedirects() const { return _maxRedirects; }

  void setTag(const std::string& tag) { _tag = tag; }
  const char* getTag() const { return _tag.c_str(); }
  void setUserData(void* data) { _userData = data; }
  void* getUserData() const { return _userData; }

  // Who is called back, on the main thread, once per send: a member
  // function of a target (not retained here; the client holds it while the
  // request is under way), or a function. The target form wins when both
  // are set.
  void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
  void doSetResponseCallback(Ref* target, SEL_HttpResponse selector) {
    _target = target;
    _selector = selector;
  }
  Ref* getTarget() const { return _target; }
  SEL_HttpResponse getSelector() const { return _selector; }
  const ccHttpRequestCallback& getCallback() const { return _callback; }

 private:
  Type _type = Type::GET;
  std::string _customMethod;
  std::string _url;
  std::vector<char> _data;
  std::vector<std::string> _headers;
  std::string _tag;
  int _maxRedirects = -1;
  void* _userData = nullptr;
  Ref* _target = nullptr;
  SEL_HttpResponse _selector = nullptr;
  ccHttpRequestCallback _callback;
};

}  // namespace network
NS_CC_END
