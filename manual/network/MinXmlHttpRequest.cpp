#include "MinXmlHttpRequest.h"

#include <cctype>
#include <cstdio>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "base/ccRefHold.h"
#include "platform/CCCommon.h"
#include "jsb_callback_wrapper.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"
#include "jsb_script_entry.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

namespace {

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool endsWith(const std::string& text, const char* tail) {
  size_t n = std::char_traits<char>::length(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

HttpRequest::Type typeOfMethod(const std::string& m) {
  if (m == "get" || m == "GET") return HttpRequest::Type::GET;
  if (m == "post" || m == "POST") return HttpRequest::Type::POST;
  if (m == "put" || m == "PUT") return HttpRequest::Type::PUT;
  if (m == "delete" || m == "DELETE") return HttpRequest::Type::DELETE;
  return HttpRequest::Type::UNKNOWN;
}

// Blank-separated words of `line` from `from`; the position after the word.
size_t nextWord(const std::string& line, size_t from, std::string* word) {
  size_t start = line.find_first_not_of(' ', from);
  if (start == std::string::npos) {
    word->clear();
    return line.size();
  }
  size_t end = line.find(' ', start);
  if (end == std::string::npos) end = line.size();
  word->assign(line, start, end - start);
  return end;
}

// The requests alive, by their Ref base (the pointer proxy records keep).
std::unordered_set<const void*>& liveRequests() {
  static std::unordered_set<const void*> live;
  return live;
}
}  // namespace

bool MinXmlHttpRequest::isLive(const void* native) { return native && liveRequests().count(native) != 0; }

MinXmlHttpRequest::MinXmlHttpRequest(JSContext* cx)
    : _cx(cx), _request(new HttpRequest()), _scheduler(cocos2d::Director::getInstance()->getScheduler()) {
  liveRequests().insert(static_cast<const cocos2d::Ref*>(this));
  _scheduler->retain();
  for (int h = 0; h < kHandlerCount; ++h)
    _handlers[h / JSBKeptValues::kValueCount].set(h % JSBKeptValues::kValueCount, JS::NullValue());
}

MinXmlHttpRequest::~MinXmlHttpRequest() {
  liveRequests().erase(static_cast<const cocos2d::Ref*>(this));
  // The handlers leave the script object that kept them, when it is still
  // there (a request the runtime outlives is destroyed after its object).
  if (JSContext* cx = _handlers[0].context(); cx && cx == jsb_host_context() && !JS::RuntimeHeapIsBusy()) {
    JS::RootedValue owner(cx, _handlers[0].owner()), value(cx);
    for (int h = 0; owner.isObject() && h < kHandlerCount; ++h) {
      value = handler(static_cast<Handler>(h));
      jsb_withdraw_native_ref(owner, value);
    }
  }
  stopTick();
  _scheduler->release();
  _request->doSetResponseCallback(nullptr, nullptr);
  _request->release();
}

JS::Value MinXmlHttpRequest::handler(Handler which) const {
  JS::Value v = _handlers[which / JSBKeptValues::kValueCount].get(which % JSBKeptValues::kValueCount);
  return v.isObject() ? v : JS::NullValue();
}

void MinXmlHttpRequest::setHandler(Handler which, JS::HandleValue value) {
  if (!value.isObject()) return;  // a handler can be replaced, not removed
  JSBKeptValues& holder = _handlers[which / JSBKeptValues::kValueCount];
  JSContext* cx = holder.context();
  if (!cx) return;
  // Handlers are kept with the request's script object, as a browser keeps
  // them with the request: traced strongly while the request is in flight
  // (the HTTP client or the time-out tick holds the native), so a request
  // script dropped still calls them; afterwards a handler that reaches the
  // request goes with it.
  JSObject* self = jsb_find_jsobject_of_native(this);
  if (!self) return;
  JS::RootedValue owner(cx, JS::ObjectValue(*self));
  for (JSBKeptValues& h : _handlers) {
    JS::Value current = h.owner();
    if (!current.isObject() || &current.toObject() != self) h.setOwner(owner);
  }
  JS::RootedValue old(cx, handler(which));
  jsb_withdraw_native_ref(owner, old);
  jsb_register_native_ref(owner, value);
  holder.set(which % JSBKeptValues::kValueCount, value);
}

void MinXmlHttpRequest::invokeHandler(Handler which) {
  if (!jsb_find_proxy_by_native(this)) return;  // the script object is gone
  JSContext* cx = _handlers[0].context();
  if (!cx || cx != jsb_host_context()) return;
  JS::RootedValue fn(cx, handler(which));
  if (!fn.isObject()) return;
  JS::RootedObject self(cx, jsb_find_jsobject_of_native(this));
  if (!self) return;
  JSAutoRealm realm(cx, self);
  JS::RootedValue ignored(cx);
  // No `this` of ours and no arguments; a failure is reported as any
  // uncaught error is, and the next handler still runs.
  if (!jsb_call_script(cx, JS::UndefinedHandleValue, fn, JS::HandleValueArray::empty(), &ignored))
    ScriptingCore::reportPendingException(cx);
}

// --- the request flow ---------------------------------------------------------------------

void MinXmlHttpRequest::open(const std::string& method, const std::string& url, bool async) {
  _async = async;
  _url = url;
  _method = method;
  _readyState = 1;
  if (url.size() > 5 && endsWith(url, ".json")) _responseType = kJson;
  _request->setRequestType(typeOfMethod(method));
  _request->setCustomMethod(method);
  _request->setUrl(url);
  printf("[XMLHttpRequest] %s %s\n", cocos2d::logName(method).c_str(), cocos2d::logName(url).c_str());
  _readyState = 1;
  _status = 0;
  _aborted = false;
}

void MinXmlHttpRequest::storeRequestHeader(const std::string& name, const std::string& value) {
  auto it = _requestHeaders.find(name);
  if (it != _requestHeaders.end()) {
    it->second += "," + value;
  } else {
    _requestHeaders.emplace(name, value);
  }
}

void MinXmlHttpRequest::beginSend() {
  _responseHeaders.clear();
  _failed = false;
}

void MinXmlHttpRequest::send(const std::vector<char>& body) {
  // The engine request is reused by every send: no body of an earlier one
  // goes out again.
  _request->setRequestData(nullptr, 0);
  if (!body.empty() && (_method == "post" || _method == "POST" || _method == "put" || _method == "PUT"))
    _request->setRequestData(body.data(), body.size());
  if (!_requestHeaders.empty()) {
    std::vector<std::string> lines;
    lines.reserve(_requestHeaders.size());
    for (const auto& [name, value] : _requestHeaders) lines.push_back(name + ": " + value);
    _request->setHeaders(lines);
  }
  _request->doSetResponseCallback(this, httpresponse_selector(MinXmlHttpRequest::receiveResponse));
  // The client holds this object and the request until it has called back.
  HttpClient::getInstance()->sendImmediate(_request);

  cocos2d::RefHold self(this);  // a handler may drop the script object's reference
  invokeHandler(kLoadStart);
  if (_timeout != 0 && !_aborted) {
    _scheduler->scheduleUpdate(this, 0, false, [this](float dt) { tickTimeout(dt); });
  }
}

void MinXmlHttpRequest::abort() {
  _readyState = 0;
  _aborted = true;
  // An aborted request does not time out as well.
  _elapsed = 0;
  stopTick();
  cocos2d::RefHold self(this);
  invokeHandler(kAbort);
}

std::string MinXmlHttpRequest::allResponseHeaders() const {
  std::string text;
  for (const auto& [name, value] : _responseHeaders) text += name + ": " + value + "\n";
  return text;
}

bool MinXmlHttpRequest::responseHeader(const std::string& name, std::string* out) const {
  auto it = _responseHeaders.find(lowerCased(name));
  if (it == _responseHeaders.end()) return false;
  *out = it->second;
  return true;
}

void MinXmlHttpRequest::stopTick() { _scheduler->unscheduleAllForTarget(this); }

void MinXmlHttpRequest::tickTimeout(float dt) {
  _elapsed += dt;
  if (_elapsed * 1000.0f < static_cast<float>(static_cast<unsigned long long>(_timeout))) return;
  cocos2d::RefHold self(this);
  invokeHandler(kTimeout);
  _elapsed = 0;
  _readyState = 0;
  stopTick();
}

void MinXmlHttpRequest::receiveResponse(HttpClient*, HttpResponse* response) {
  _elapsed = 0;
  stopTick();
  if (_aborted || _readyState == 0) return;
  long code = response->getResponseCode();
  cocos2d::RefHold self(this);
  // The body moves over (the response is not read after this callback),
  // with room for the NUL; one that cannot be held fails the request as a
  // network failure does.
  bool held = response->isSucceed() || (code != 0 && code != -1);
  if (held) {
    std::vector<char>& data = *response->getResponseData();
    try {
      data.reserve(data.size() + 1);
    } catch (const std::exception&) {
      cocos2d::log("XMLHttpRequest: the response of %s cannot be held: out of memory",
                   cocos2d::logName(_url).c_str());
      held = false;
    }
  }
  if (held) {
    const std::vector<char>& header = *response->getResponseHeader();
    std::string text(header.begin(), header.end());
    size_t start = 0;
    for (;;) {
      size_t end = text.find('\n', start);
      parseResponseHeaderLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    _status = static_cast<int>(code);
    _readyState = 4;
    _body.clear();
    _body.swap(*response->getResponseData());
    _body.push_back('\0');
    _bodyBytes.set(_body.capacity());
    invokeHandler(kReadyStateChange);
    invokeHandler(kLoad);
    invokeHandler(kLoadEnd);
  } else {
    _failed = true;
    _status = 0;
    _statusText.clear();
    invokeHandler(kError);
    invokeHandler(kLoadEnd);
  }
}

void MinXmlHttpRequest::parseResponseHeaderLine(const std::string& raw) {
  // Line ends are dropped: values and the status text keep no "\r".
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t colon = line.find(':');
  bool statusLine = line.compare(0, 5, "HTTP/") == 0;
  if (statusLine || colon == std::string::npos) {
    // The status line: the code, one blank and the whole reason phrase.
    std::string word;
    size_t at = 0;
    while (at < line.size()) {
      at = nextWord(line, at, &word);
      if (word.find("HTTP") == std::string::npos) continue;
      std::string code;
      at = nextWord(line, at, &code);
      size_t reason = line.find_first_not_of(' ', at);
      _statusText = code + " " + (reason == std::string::npos ? std::string() : line.substr(reason));
      break;
    }
    return;
  }
  std::string value = line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.erase(0, 1);
  _responseHeaders[lowerCased(line.substr(0, colon))] = value;
}
