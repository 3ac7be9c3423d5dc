#pragma once
// The HTTP client: requests go out on one worker thread (a libcurl multi
// handle, many transfers at once); every response comes back on the main
// thread, through the director's scheduler (performFunctionInCocosThread,
// drained every frame), exactly once per send, to the request's callback.
//
// Only http and https URLs are fetched (redirects too); any other scheme,
// a URL that does not parse, or a method text that is not an HTTP token
// fails at once (the callback still comes, on a later frame). A URL's path
// and query go out with the bytes a request line cannot carry (non-ASCII,
// controls, space) percent-encoded, as browsers send them
// (network/RequestTarget.h). A transfer whose body or header block grows
// past its cap stops and fails, with one log line naming the cap; a failed
// transfer's response code is 0 when nothing usable was received.
//
// The client holds the request and its callback target from send until it
// has called back. The worker never touches reference-counted objects: what
// it needs is copied at send, and responses are made on the main thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

NS_CC_BEGIN
class Scheduler;

namespace network {

class HttpClient {
 public:
  static constexpr size_t kDefaultMaxBodySize = 32u * 1024u * 1024u;
  static constexpr size_t kDefaultMaxHeaderSize = 64u * 1024u;

  static HttpClient* getInstance();
  // Stops the worker (transfers under way are dropped) and releases every
  // request and target still held, without calling back. Main thread.
  static void destroyInstance();
  static HttpClient* getInstanceIfAlive();

  // Starts the request; its callback runs on the main thread once the
  // response (or the failure) is in. Both forms start at once.
  void send(HttpRequest* request);
  void sendImmediate(HttpRequest* request);

  // Seconds; 0 means no limit. Read is the whole transfer's limit.
  void setTimeoutForConnect(int seconds) { _connectTimeout = seconds; }
  int getTimeoutForConnect() const { return _connectTimeout; }
  void setTimeoutForRead(int seconds) { _readTimeout = seconds; }
  int getTimeoutForRead() const { return _readTimeout; }

  // Caps on what one response may bring (bytes).
  void setMaxResponseBodySize(size_t bytes) { _maxBodySize = bytes; }
  size_t getMaxResponseBodySize() const { return _maxBodySize; }
  void setMaxResponseHeaderSize(size_t bytes) { _maxHeaderSize = bytes; }
  size_t getMaxResponseHeaderSize() const { return _maxHeaderSize; }

  // Hosts that may be fetched, by their exact name in the URL ("127.0.0.1");
  // every other host fails without any lookup, and redirects are not
  // followed. Empty (the default): every host. For test runs that must stay
  // on the machine.
  void setAllowedHosts(const std::vector<std::string>& hosts);

  // Requests sent and not yet called back (main thread).
  size_t pendingCount() const { return _pending; }

  // A line of requests with its own limit on transfers at once. The worker
  // starts the next waiting request of a queue as soon as one of its
  // transfers ends, without waiting for the main thread; responses still
  // come back on the main thread, each to its request's callback.
  struct Queue;
  static std::shared_ptr<Queue> makeQueue(int maxConcurrent);
  // Starts the request through `queue` (null: at once, as send).
  void send(HttpRequest* request, const std::shared_ptr<Queue>& queue);
  // The queue's requests are never called back any more (the client lets
  // go of them): those that have not started never start, and those under
  // way stop at once (the worker closes their connections). Main thread;
  // the client may be gone already.
  static void cancel(const std::shared_ptr<Queue>& queue);

  // Large bodies are filled into memory that earlier bodies used: a response
  // gives its body's storage back here when it goes (any thread), and the
  // worker takes it for the next body it fits. At most two are kept; the
  // client's destruction frees them.
  static void recycleBody(std::vector<char>&& body);
  static size_t recycledBodyBytes();

  struct Transfer;

 private:
  HttpClient();
  ~HttpClient();

  void startWorker();
  void stopWorker();
  void workerLoop();
  void finish(std::unique_ptr<Transfer> transfer);  // any thread
  void postDelivery();                              // any thread
  void deliver();                                   // main thread
  void callBack(Transfer& transfer);

  std::atomic<int> _connectTimeout{30};
  std::atomic<int> _readTimeout{60};
  std::atomic<size_t> _maxBodySize{kDefaultMaxBodySize};
  std::atomic<size_t> _maxHeaderSize{kDefaultMaxHeaderSize};
  std::vector<std::string> _allowedHosts;  // main thread only
  size_t _pending = 0;                     // main thread only

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::unique_ptr<Transfer>> _incoming;  // sent, not yet on the worker
  std::deque<std::unique_ptr<Transfer>> _finished;  // done, not yet called back
  bool _quit = false;
  std::atomic<bool> _cancelRequested{false};  // a queue was cancelled since the worker last looked
  bool _deliveryPosted = false;
  std::chrono::steady_clock::time_point _postedAt{};
  bool _delivering = false;  // main thread only
  Scheduler* _scheduler = nullptr;  // retained; the director's at the last send
  void* _multi = nullptr;           // the worker's CURLM
  std::thread _worker;
};

}  // namespace network
NS_CC_END
