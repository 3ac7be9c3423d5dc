#include "network/HttpClient.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "base/CCScheduler.h"
#include "base/ccLibraryMemory.h"
#include "network/RequestTarget.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN
namespace network {

// Everything one transfer needs, copied from the request at send (main
// thread), and what it brought back (worker thread).
struct HttpClient::Transfer {
  // Held from send until the callback has run (touched on the main thread only).
  HttpRequest* request = nullptr;
  Ref* target = nullptr;
  SEL_HttpResponse selector = nullptr;
  ccHttpRequestCallback callback;

  std::string url;
  HttpRequest::Type type = HttpRequest::Type::GET;
  std::string method;  // the text of an UNKNOWN request
  std::vector<char> body;
  std::vector<std::string> headers;
  long connectTimeout = 0;
  long readTimeout = 0;
  size_t maxBody = 0;
  size_t maxHeader = 0;
  bool restricted = false;  // an allow-list of hosts is in force
  long maxRedirects = 8;

  bool succeed = false;
  long code = 0;
  int curlCode = CURLE_OK;
  // Which cap the response passed: the body's or the header block's.
  enum class Cap { None, Body, Header } overCap = Cap::None;
  bool outOfMemory = false;  // the body (or header) could not be held
  std::vector<char> header;
  std::vector<char> data;
  LibraryBytes dataBytes;  // the body's storage, counted in the engine's total
  std::string error;

  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {0};

  std::shared_ptr<Queue> queue;  // null: started at once
  bool dropped = false;          // cancelled: no callback
};

// The worker alone touches `running` and `waiting`.
struct HttpClient::Queue {
  int limit = 1;
  std::atomic<bool> cancelled{false};
  int running = 0;
  std::deque<std::unique_ptr<Transfer>> waiting;
  bool listed = false;  // among the worker's queues with waiting transfers
};

namespace {

HttpClient* s_instance = nullptr;
HttpClient* s_retiring = nullptr;  // destroyed while it was calling back

bool isTokenChar(unsigned char c) {
  return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isTokenChar(c); });
}

bool hasLineBreakOrNul(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The URL's scheme (lower case) and host, or false when it does not parse.
bool splitUrl(const std::string& url, std::string& scheme, std::string& host) {
  CURLU* handle = curl_url();
  if (!handle) return false;
  bool ok = false;
  char* part = nullptr;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    scheme = part;
    curl_free(part);
    part = nullptr;
    if (curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      host = part;
      curl_free(part);
      ok = true;
    }
  }
  curl_url_cleanup(handle);
  return ok;
}

// Loopback is never sent through a proxy; the environment's own list is kept.
std::string noProxyList() {
  std::string list = "127.0.0.1,localhost,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* value = getenv(name); value && *value) {
      list += ",";
      list += value;
      break;
    }
  }
  return list;
}

size_t appendCapped(std::vector<char>& out, const char* bytes, size_t length, size_t cap, bool& over) {
  if (length > cap || out.size() > cap - length) {
    over = true;
    return 0;  // stops the transfer
  }
  out.insert(out.end(), bytes, bytes + length);
  return length;
}

// A cap as lines name it: "33554432 bytes (32 MiB)", "65536 bytes (64 KiB)"
// or "1000 bytes" (made without allocating).
struct CapText {
  char text[64];
  explicit CapText(size_t bytes) {
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) {
      snprintf(text, sizeof text, "%zu bytes (%zu MiB)", bytes, bytes >> 20);
    } else if (bytes >= 1024 && bytes % 1024 == 0) {
      snprintf(text, sizeof text, "%zu bytes (%zu KiB)", bytes, bytes >> 10);
    } else {
      snprintf(text, sizeof text, "%zu bytes", bytes);
    }
  }
};

// Asks the kernel to back the whole 2 MiB units inside a large, not yet
// touched buffer with huge pages: on virtual machines where each first touch
// of a 4 KiB page is slow, filling a fresh multi-megabyte body then costs a
// few faults instead of thousands. Only a hint; refused is fine.
void adviseHugePages(char* data, size_t length) {
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(data) + length) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Storage of bodies that are gone, kept for the next large bodies.
constexpr size_t kRecycledMin = size_t(2) << 20;
constexpr size_t kRecycledCount = 2;
struct RecycledBodies {
  std::mutex mutex;
  std::vector<std::vector<char>> bodies;  // empty, with their capacity
};
RecycledBodies& recycled() {
  static auto* r = new RecycledBodies;  // never destroyed: a response may go at exit
  return *r;
}

// An empty vector with room for `bytes`: recycled storage that holds it
// without being more than twice as large, else none.
std::vector<char> takeRecycled(size_t bytes) {
  RecycledBodies& r = recycled();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.bodies.begin(); it != r.bodies.end(); ++it) {
    if (it->capacity() >= bytes && it->capacity() / 2 <= bytes) {
      std::vector<char> body = std::move(*it);
      r.bodies.erase(it);
      return body;
    }
  }
  return {};
}

void freeRecycled() {
  std::vector<std::vector<char>> bodies;
  RecycledBodies& r = recycled();
  std::lock_guard<std::mutex> lock(r.mutex);
  bodies.swap(r.bodies);
}

// Makes room for `wanted` body bytes, counted before it is made: false when
// the engine's allocator limit or the system refuses it.
bool reserveBody(HttpClient::Transfer& t, size_t wanted) {
  if (!t.dataBytes.set(wanted)) return false;
  const bool fresh = t.data.capacity() == 0;
  if (fresh && wanted >= kRecycledMin) t.data = takeRecycled(wanted);
  if (t.data.capacity() < wanted) {
    t.data.reserve(wanted);
    if (fresh) adviseHugePages(t.data.data(), t.data.capacity());
  }
  t.dataBytes.set(t.data.capacity());
  return true;
}

// curl's write callback on the worker thread: nothing may be thrown out of
// it. A body that cannot be held stops the transfer (the request fails).
size_t onBody(char* bytes, size_t size, size_t count, void* userData) noexcept {
  auto* t = static_cast<HttpClient::Transfer*>(userData);
  const size_t length = size * count;
  if (length > t->maxBody || t->data.size() > t->maxBody - length) {
    t->overCap = HttpClient::Transfer::Cap::Body;
    return 0;  // stops the transfer
  }
  try {
    const size_t needed = t->data.size() + length;
    if (needed > t->data.capacity()) {
      // A declared length within the cap is taken at once (and one byte
      // more, which a reader may add as a terminator): no copies while it
      // grows. Else the storage doubles, up to the cap.
      const size_t ceiling = t->maxBody < SIZE_MAX ? t->maxBody + 1 : SIZE_MAX;
      size_t wanted = std::max(needed, std::min(t->data.capacity() * 2, ceiling));
      curl_off_t declared = -1;
      if (t->data.empty() && curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
          declared > 0 && static_cast<size_t>(declared) <= t->maxBody)
        wanted = std::max(needed, static_cast<size_t>(declared) + 1);
      if (!reserveBody(*t, wanted)) {
        t->outOfMemory = true;
        return 0;
      }
    }
    t->data.insert(t->data.end(), bytes, bytes + length);
    return length;
  } catch (const std::bad_alloc&) {
    t->dataBytes.set(t->data.capacity());
    t->outOfMemory = true;
    return 0;
  } catch (const std::length_error&) {
    t->dataBytes.set(t->data.capacity());
    t->outOfMemory = true;
    return 0;
  }
}

size_t onHeader(char* bytes, size_t size, size_t count, void* userData) noexcept {
  auto* t = static_cast<HttpClient::Transfer*>(userData);
  try {
    bool over = false;
    const size_t taken = appendCapped(t->header, bytes, size * count, t->maxHeader, over);
    if (over) t->overCap = HttpClient::Transfer::Cap::Header;
    return taken;
  } catch (const std::exception&) {
    t->outOfMemory = true;
    return 0;
  }
}

// Sets the easy handle up; false (with the error set) when curl refuses.
bool setUp(HttpClient::Transfer& t) {
  static const std::string noProxy = noProxyList();
  CURL* e = curl_easy_init();
  if (!e) {
    t.error = "cannot make a transfer";
    return false;
  }
  t.easy = e;
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.restricted ? 0L : 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, t.maxRedirects);
  curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
  if (t.restricted) curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, t.connectTimeout);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, t.readTimeout);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

  for (const std::string& line : t.headers) t.headerList = curl_slist_append(t.headerList, line.c_str());
  // No "Expect: 100-continue" round trip before a large body.
  t.headerList = curl_slist_append(t.headerList, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

  static const char kEmpty[] = "";
  const char* body = t.body.empty() ? kEmpty : t.body.data();
  switch (t.type) {
    case HttpRequest::Type::GET:
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case HttpRequest::Type::PUT:
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      [[fallthrough]];
    case HttpRequest::Type::POST:
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, body);
      break;
    case HttpRequest::Type::DELETE:
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case HttpRequest::Type::UNKNOWN:
      if (t.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);  // waits for no body
      } else if (!t.method.empty()) {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());
      }
      break;
  }
  return true;
}

void tearDownEasy(HttpClient::Transfer& t) {
  if (t.easy) curl_easy_cleanup(t.easy);
  t.easy = nullptr;
  curl_slist_free_all(t.headerList);
  t.headerList = nullptr;
}

void complete(HttpClient::Transfer& t, CURLcode result) {
  long code = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  t.code = code;
  t.succeed = result == CURLE_OK;
  t.curlCode = result;
  if (t.outOfMemory) {
    // As a network failure: no response code, no body.
    t.succeed = false;
    t.code = 0;
    t.error = "out of memory: the response cannot be held";
    t.data = std::vector<char>();
    t.dataBytes.set(0);
  } else if (t.overCap != HttpClient::Transfer::Cap::None) {
    t.succeed = false;
    t.code = 0;
    t.error = t.overCap == HttpClient::Transfer::Cap::Body
                  ? std::string("the response's body passes the client's limit of ") + CapText(t.maxBody).text
                  : std::string("the response's header block passes the client's limit of ") +
                        CapText(t.maxHeader).text;
  } else if (!t.succeed) {
    t.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
  }
}

void releaseHeld(HttpClient::Transfer& t) {
  if (t.target) rootRelease(EngineRoot::kNetwork, t.target);
  if (t.request) rootRelease(EngineRoot::kNetwork, t.request);
  t.target = nullptr;
  t.request = nullptr;
}

void initCurlOnce() {
  static bool done = false;
  if (!done) {
    done = true;
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
}

}  // namespace

HttpResponse::~HttpResponse() {
  _request.reset();
  HttpClient::recycleBody(std::move(_data));
}

void HttpClient::recycleBody(std::vector<char>&& body) {
  if (body.capacity() < kRecycledMin || !s_instance) return;
  body.clear();
  RecycledBodies& r = recycled();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.bodies.size() < kRecycledCount) r.bodies.push_back(std::move(body));
}

size_t HttpClient::recycledBodyBytes() {
  RecycledBodies& r = recycled();
  std::lock_guard<std::mutex> lock(r.mutex);
  size_t bytes = 0;
  for (const auto& body : r.bodies) bytes += body.capacity();
  return bytes;
}

HttpClient* HttpClient::getInstance() {
  if (!s_instance) s_instance = new HttpClient();
  return s_instance;
}

HttpClient* HttpClient::getInstanceIfAlive() { return s_instance; }

void HttpClient::destroyInstance() {
  HttpClient* client = s_instance;
  if (!client) return;
  s_instance = nullptr;
  if (client->_delivering) {
    s_retiring = client;  // deleted when its delivery returns
    return;
  }
  delete client;
}

HttpClient::HttpClient() { initCurlOnce(); }

HttpClient::~HttpClient() {
  stopWorker();
  if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
  // Nothing is called back any more; what was held is let go.
  for (auto* queue : {&_incoming, &_finished}) {
    for (auto& t : *queue) {
      tearDownEasy(*t);
      releaseHeld(*t);
    }
    queue->clear();
  }
  if (_scheduler) rootRelease(EngineRoot::kNetwork, _scheduler);
  freeRecycled();
}

void HttpClient::setAllowedHosts(const std::vector<std::string>& hosts) { _allowedHosts = hosts; }

void HttpClient::send(HttpRequest* request) { sendImmediate(request); }

void HttpClient::sendImmediate(HttpRequest* request) { send(request, nullptr); }

std::shared_ptr<HttpClient::Queue> HttpClient::makeQueue(int maxConcurrent) {
  auto queue = std::make_shared<Queue>();
  queue->limit = std::max(1, maxConcurrent);
  return queue;
}

void HttpClient::cancel(const std::shared_ptr<Queue>& queue) {
  if (!queue) return;
  queue->cancelled = true;
  if (!s_instance) return;
  s_instance->_cancelRequested = true;
  if (s_instance->_multi) curl_multi_wakeup(static_cast<CURLM*>(s_instance->_multi));
}

void HttpClient::send(HttpRequest* request, const std::shared_ptr<Queue>& queue) {
  if (!request) return;
  // Responses go through the director's scheduler of the moment.
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (scheduler != _scheduler) {
      if (scheduler) rootRetain(EngineRoot::kNetwork, scheduler);
      if (_scheduler) rootRelease(EngineRoot::kNetwork, _scheduler);
      _scheduler = scheduler;
    }
  }

  auto t = std::make_unique<Transfer>();
  rootRetain(EngineRoot::kNetwork, request);
  t->request = request;
  t->target = request->getTarget();
  t->selector = request->getSelector();
  if (t->target) rootRetain(EngineRoot::kNetwork, t->target);
  t->callback = request->getCallback();
  // Sent as browsers send it: what a request line cannot carry, percent-encoded.
  t->url = percentEncodeUrlTarget(request->getUrl());
  t->type = request->getRequestType();
  t->method = request->getCustomMethod();
  if (request->getRequestDataSize() > 0)
    t->body.assign(request->getRequestData(), request->getRequestData() + request->getRequestDataSize());
  t->headers = request->getHeaders();
  t->connectTimeout = _connectTimeout;
  t->readTimeout = _readTimeout;
  t->maxBody = _maxBodySize;
  t->maxHeader = _maxHeaderSize;
  t->restricted = !_allowedHosts.empty();
  if (request->getMaxRedirects() >= 0) t->maxRedirects = request->getMaxRedirects();
  t->queue = queue;
  ++_pending;

  // What is refused is refused before anything leaves the machine.
  std::string scheme, host;
  if (!splitUrl(t->url, scheme, host)) {
    t->error = "not a URL: " + t->url;
    t->curlCode = CURLE_URL_MALFORMAT;
  } else if (scheme != "http" && scheme != "https") {
    t->error = "only http and https URLs are fetched";
    t->curlCode = CURLE_UNSUPPORTED_PROTOCOL;
  } else if (t->restricted && std::find(_allowedHosts.begin(), _allowedHosts.end(), host) == _allowedHosts.end()) {
    t->error = "the host is not allowed: " + host;
    t->curlCode = CURLE_COULDNT_RESOLVE_HOST;
  } else if (t->type == HttpRequest::Type::UNKNOWN && !t->method.empty() && !isToken(t->method)) {
    t->error = "not a method name: " + t->method;
    t->curlCode = CURLE_BAD_FUNCTION_ARGUMENT;
  } else if (std::any_of(t->headers.begin(), t->headers.end(), hasLineBreakOrNul)) {
    t->error = "a header line holds a line break or NUL";
    t->curlCode = CURLE_BAD_FUNCTION_ARGUMENT;
  }
  if (!t->error.empty()) {
    finish(std::move(t));
    return;
  }
  postDelivery();  // responses left waiting by a dropped delivery go with this one's

  startWorker();
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _incoming.push_back(std::move(t));
  }
  curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void HttpClient::startWorker() {
  if (_worker.joinable()) return;
  // A program that ends without destroying the client still stops its
  // worker before the libraries' own exit handlers run.
  static const bool stopsAtExit = std::atexit([] {
    if (s_instance) s_instance->stopWorker();
  }) == 0;
  (void)stopsAtExit;
  if (!_multi) _multi = curl_multi_init();
  _worker = std::thread([this] { workerLoop(); });
}

void HttpClient::stopWorker() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _quit = true;
  }
  if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
  if (_worker.joinable()) _worker.join();
}

void HttpClient::workerLoop() {
  CURLM* multi = static_cast<CURLM*>(_multi);
  std::unordered_set<Transfer*> active;
  std::vector<std::shared_ptr<Queue>> queued;  // queues with waiting transfers

  auto start = [&](std::unique_ptr<Transfer> t) {
    if (!setUp(*t) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
      if (t->error.empty()) t->error = "cannot start the transfer";
      t->curlCode = CURLE_FAILED_INIT;
      tearDownEasy(*t);
      finish(std::move(t));
      return;
    }
    if (t->queue) ++t->queue->running;
    active.insert(t.release());
  };
  // Starts what the queue's limit allows; a cancelled queue's waiting
  // transfers are handed back unstarted.
  auto refill = [&](Queue& q) {
    while (!q.waiting.empty() && (q.cancelled || q.running < q.limit)) {
      std::unique_ptr<Transfer> t = std::move(q.waiting.front());
      q.waiting.pop_front();
      if (q.cancelled) {
        t->dropped = true;
        finish(std::move(t));
      } else {
        start(std::move(t));
      }
    }
  };

  for (;;) {
    std::deque<std::unique_ptr<Transfer>> fresh;
    bool waiting = false;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_quit) break;
      fresh.swap(_incoming);
      waiting = !_finished.empty();
    }
    if (waiting) postDelivery();
    for (auto& t : fresh) {
      std::shared_ptr<Queue> q = t->queue;
      if (!q) {
        start(std::move(t));
        continue;
      }
      q->waiting.push_back(std::move(t));
      if (!q->listed) {
        q->listed = true;
        queued.push_back(q);
      }
    }
    for (auto it = queued.begin(); it != queued.end();) {
      refill(**it);
      if ((*it)->waiting.empty()) {
        (*it)->listed = false;
        it = queued.erase(it);
      } else {
        ++it;
      }
    }
    // A cancelled queue's transfers under way stop here: their connections
    // close and they are never called back.
    if (_cancelRequested.exchange(false)) {
      for (auto it = active.begin(); it != active.end();) {
        Transfer* t = *it;
        if (!t->queue || !t->queue->cancelled) {
          ++it;
          continue;
        }
        it = active.erase(it);
        curl_multi_remove_handle(multi, t->easy);
        tearDownEasy(*t);
        --t->queue->running;
        t->dropped = true;
        finish(std::unique_ptr<Transfer>(t));
      }
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    bool refilled = false;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      complete(*t, message->data.result);
      curl_multi_remove_handle(multi, t->easy);
      tearDownEasy(*t);
      active.erase(t);
      std::shared_ptr<Queue> q = t->queue;
      finish(std::unique_ptr<Transfer>(t));
      if (q) {
        // The next one of its queue goes out at once.
        --q->running;
        refill(*q);
        refilled = true;
      }
    }
    // Transfers just started get their first turn before the wait.
    if (!refilled) curl_multi_poll(multi, nullptr, 0, waiting ? 50 : 1000, nullptr);
  }
  // Stopping: transfers under way or waiting end here, without a callback;
  // the main thread lets go of what they hold.
  std::lock_guard<std::mutex> lock(_mutex);
  for (Transfer* t : active) {
    curl_multi_remove_handle(multi, t->easy);
    tearDownEasy(*t);
    _incoming.push_back(std::unique_ptr<Transfer>(t));
  }
  for (auto& q : queued) {
    for (auto& t : q->waiting) _incoming.push_back(std::move(t));
    q->waiting.clear();
    q->listed = false;
  }
}

void HttpClient::finish(std::unique_ptr<Transfer> transfer) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _finished.push_back(std::move(transfer));
  }
  postDelivery();
}

void HttpClient::postDelivery() {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_scheduler || _quit) return;
  // A delivery queued on the scheduler can be dropped (the director empties
  // that queue when the game restarts): one that has not run for a while is
  // asked for again.
  auto now = std::chrono::steady_clock::now();
  if (_deliveryPosted && now - _postedAt < std::chrono::milliseconds(250)) return;
  _deliveryPosted = true;
  _postedAt = now;
  // The function may outlive this client: it finds the live one.
  _scheduler->performFunctionInCocosThread([] {
    if (s_instance) s_instance->deliver();
  });
}

void HttpClient::deliver() {
  std::deque<std::unique_ptr<Transfer>> batch;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _deliveryPosted = false;
    batch.swap(_finished);
  }
  _delivering = true;
  for (auto& t : batch) {
    if (s_retiring == this) {
      releaseHeld(*t);  // destroyed by an earlier callback: no more calls
      continue;
    }
    callBack(*t);
  }
  _delivering = false;
  if (s_retiring == this) {
    s_retiring = nullptr;
    delete this;
  }
}

void HttpClient::callBack(Transfer& t) {
  if (t.dropped) {
    --_pending;
    releaseHeld(t);
    return;
  }
  if (t.outOfMemory) {
    log("HttpClient: the response of %s cannot be held: out of memory", logName(t.url).c_str());
  } else if (t.overCap == Transfer::Cap::Body) {
    log("HttpClient: the body of the response of %s passes %s, the most the client takes; the request fails",
        logName(t.url).c_str(), CapText(t.maxBody).text);
  } else if (t.overCap == Transfer::Cap::Header) {
    log("HttpClient: the header block of the response of %s passes %s, the most the client takes; the request "
        "fails",
        logName(t.url).c_str(), CapText(t.maxHeader).text);
  }
  auto* response = new HttpResponse(t.request);
  response->setSucceed(t.succeed);
  response->setResponseCode(t.code);
  response->getResponseHeader()->swap(t.header);
  response->getResponseData()->swap(t.data);
  t.dataBytes.set(0);  // the callback's reader counts what it keeps
  response->setErrorBuffer(t.error);
  response->setCurlCode(t.curlCode);
  --_pending;
  if (t.target && t.selector) {
    (t.target->*t.selector)(this, response);
  } else if (t.callback) {
    t.callback(this, response);
  }
  response->release();
  releaseHeld(t);
}

}  // namespace network
NS_CC_END
