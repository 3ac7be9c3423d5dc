#include "network/WebSocket.h"

#include <libwebsockets.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "network/RequestTarget.h"
#include "platform/CCCommon.h"

namespace cocos2d {
namespace network {

namespace {
// Largest message taken from a server; a bigger one closes the connection (1009).
constexpr size_t kMaxMessage = 64u << 20;
// What libwebsockets' client (4.1, as set up here) carries in the opening
// handshake, each part by its own limit (measured against a `ws` peer). The
// request line, "GET <path> HTTP/1.1", is written into 2,048 bytes with its
// NUL: a longer path (percent-encoded, as it goes out) is cut and the server
// refuses the request.
constexpr size_t kMaxPath = 2032;
// The Origin line, "Origin: http://<host>", is written into 128 bytes (the
// Host line, shorter, into as many): a longer host is cut likewise.
constexpr size_t kMaxHost = 110;
// The handshake's header space (kHeaderSpace) keeps the path, the host three
// times (the address connected to, and the Host and Origin lines), the
// sub-protocols offered and then the answer's headers, among them the
// sub-protocol the server takes, one of those offered. A request that leaves
// no room for the longest of them (counted as at least kLeastAnswer bytes)
// fails with "problems parsing header", and past the space itself
// libwebsockets does not give back what it took.
constexpr unsigned short kHeaderSpace = 4096;
constexpr size_t kMaxHeaderText = 4000;
constexpr size_t kLeastAnswer = 20;
}  // namespace

// The shared state of one socket's connection: set up by the main thread,
// run by the service thread, and outliving the WebSocket when it is deleted
// before its connection has gone.
class WebSocketConnection {
 public:
  // Fixed once init has parsed the URL.
  std::string host, path;
  int port = 0;
  bool tls = false;
  std::string protocols;  // the Sec-WebSocket-Protocol offer, "" for none
  std::string caFile;

  std::atomic<int> state{static_cast<int>(WebSocket::State::CONNECTING)};
  // When bytes of a message last arrived (steady clock, nanoseconds since its
  // epoch): a long message still arriving shows the peer is there.
  std::atomic<int64_t> lastReceived{0};
  WebSocket* owner = nullptr;  // main thread only; null once the socket is deleted
  WebSocket::Delegate* delegate = nullptr;

  // Guarded by the hub's mutex.
  std::deque<std::pair<std::string, bool>> outgoing;  // (bytes, binary)
  bool closeRequested = false;
  bool closePosted = false;

  // Service thread only.
  lws* wsi = nullptr;
  std::string fragment;
  bool tooBig = false;

  WebSocket::State getState() const { return static_cast<WebSocket::State>(state.load()); }
  void setState(WebSocket::State s) { state = static_cast<int>(s); }
};

namespace {

enum class EventKind { Open, Message, Error, Close };

struct Event {
  std::shared_ptr<WebSocketConnection> connection;
  EventKind kind;
  std::string data;
  bool binary = false;
  WebSocket::ErrorCode error = WebSocket::ErrorCode::UNKNOWN;
};

int serviceCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);

const lws_protocols kProtocols[] = {
    {"lorvenhall-websocket", serviceCallback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The service thread and the queues between it and the main thread.
class Hub {
 public:
  static Hub& get() {
    static Hub* hub = [] {
      // OpenSSL cleans up at exit. Starting it first puts its clean-up after
      // ours, so the service thread ends and the context goes while it still
      // works, and the thread's own OpenSSL state is freed as it exits.
      OPENSSL_init_ssl(0, nullptr);
      auto* made = new Hub();
      std::atexit([] { Hub::get().shutdown(); });
      return made;
    }();
    return *hub;
  }

  std::mutex mutex;
  std::vector<std::shared_ptr<WebSocketConnection>> toConnect, toWake;
  std::deque<Event> events;
  std::atomic<int> live{0};
  std::vector<std::string> allowedHosts;
  std::string trustedCaFile;

  // Service thread: the connections lws knows, kept alive while it does.
  std::map<WebSocketConnection*, std::shared_ptr<WebSocketConnection>> running;
  std::map<std::string, lws_vhost*> vhosts;  // by CA file ("" is the default)

  bool start() {
    if (_context) return true;
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = kProtocols;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    info.max_http_header_data = kHeaderSpace;  // the default, fixed: kMaxHeaderText is measured with it
    _context = lws_create_context(&info);
    if (!_context) {
      log("WebSocket: cannot start libwebsockets");
      return false;
    }
    // The client vhost without a CA file of its own; it also receives the
    // wake-ups of lws_cancel_service.
    if (!vhostFor("")) {
      log("WebSocket: cannot start libwebsockets' client");
      lws_context_destroy(_context);
      _context = nullptr;
      return false;
    }
    _thread = std::thread([this] {
      while (!_stop) lws_service(_context, 0);
    });
    return true;
  }

  void wake() {
    if (_context) lws_cancel_service(_context);
  }

  // Queues an event for the main thread (any thread; the hub's mutex is held).
  void postLocked(const std::shared_ptr<WebSocketConnection>& c, EventKind kind, std::string data = {},
                  bool binary = false) {
    if (kind == EventKind::Close) {
      if (c->closePosted) return;
      c->closePosted = true;
    }
    Event event;
    event.connection = c;
    event.kind = kind;
    event.data = std::move(data);
    event.binary = binary;
    if (kind == EventKind::Error) event.error = WebSocket::ErrorCode::CONNECTION_FAILURE;
    events.push_back(std::move(event));
  }
  void post(const std::shared_ptr<WebSocketConnection>& c, EventKind kind, std::string data = {}, bool binary = false) {
    std::lock_guard<std::mutex> lock(mutex);
    postLocked(c, kind, std::move(data), binary);
  }

  // Service thread: a connection that ends, with its error first when it never opened.
  void ended(WebSocketConnection* c, bool failed) {
    auto found = running.find(c);
    if (found == running.end()) return;
    std::shared_ptr<WebSocketConnection> keep = found->second;
    c->wsi = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (failed && !keep->closePosted) postLocked(keep, EventKind::Error);
      postLocked(keep, EventKind::Close);
    }
    running.erase(found);
    --live;
  }

  // Service thread: connects what was asked for and wakes writers.
  void serve() {
    std::vector<std::shared_ptr<WebSocketConnection>> connect, wakeUp;
    {
      std::lock_guard<std::mutex> lock(mutex);
      connect.swap(toConnect);
      wakeUp.swap(toWake);
    }
    for (auto& c : connect) open(c);
    for (auto& c : wakeUp) {
      if (!c->wsi || !running.count(c.get())) continue;
      if (c->getState() == WebSocket::State::CONNECTING) {
        bool closing;
        {
          std::lock_guard<std::mutex> lock(mutex);
          closing = c->closeRequested;
        }
        if (closing) lws_set_timeout(c->wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
        continue;
      }
      lws_callback_on_writable(c->wsi);
    }
  }

  void shutdown() {
    if (!_context) return;
    _stop = true;
    lws_cancel_service(_context);
    if (_thread.joinable()) _thread.join();
    lws_context_destroy(_context);
    _context = nullptr;
  }

 private:
  lws_vhost* vhostFor(const std::string& caFile) {
    auto found = vhosts.find(caFile);
    if (found != vhosts.end()) return found->second;
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = kProtocols;
    info.gid = -1;
    info.uid = -1;
    // Without this option a vhost gets no client TLS context at all.
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    std::string name = "client" + std::to_string(vhosts.size());
    info.vhost_name = name.c_str();
    if (!caFile.empty()) info.client_ssl_ca_filepath = caFile.c_str();
    lws_vhost* vhost = lws_create_vhost(_context, &info);
    vhosts[caFile] = vhost;
    return vhost;
  }

  void open(const std::shared_ptr<WebSocketConnection>& c) {
    running[c.get()] = c;
    ++live;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (c->closeRequested) {
        // Closed before it started: it never connects.
        postLocked(c, EventKind::Close);
        running.erase(c.get());
        --live;
        return;
      }
    }
    lws_client_connect_info info{};
    info.context = _context;
    info.vhost = vhostFor(c->caFile);
    info.address = c->host.c_str();
    info.port = c->port;
    info.path = c->path.c_str();
    info.host = c->host.c_str();
    info.origin = c->host.c_str();
    info.protocol = c->protocols.empty() ? nullptr : c->protocols.c_str();
    info.local_protocol_name = kProtocols[0].name;
    info.ietf_version_or_minus_one = -1;
    info.ssl_connection = c->tls ? LCCSCF_USE_SSL : 0;
    info.userdata = c.get();
    info.opaque_user_data = c.get();
    info.pwsi = &c->wsi;
    if (!info.vhost || !lws_client_connect_via_info(&info)) ended(c.get(), true);
  }

  lws_context* _context = nullptr;
  std::thread _thread;
  std::atomic<bool> _stop{false};
};

// Sends the next queued message; -1 when the connection is to close now.
int writeNext(lws* wsi, WebSocketConnection* c) {
  Hub& hub = Hub::get();
  std::pair<std::string, bool> message;
  bool have = false, more = false, closing = false;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (!c->outgoing.empty()) {
      message = std::move(c->outgoing.front());
      c->outgoing.pop_front();
      have = true;
    }
    more = !c->outgoing.empty();
    closing = c->closeRequested;
  }
  if (have) {
    std::vector<unsigned char> buffer(LWS_PRE + message.first.size());
    if (!message.first.empty()) std::memcpy(buffer.data() + LWS_PRE, message.first.data(), message.first.size());
    lws_write(wsi, buffer.data() + LWS_PRE, message.first.size(), message.second ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
  }
  if (more || (have && closing)) {
    lws_callback_on_writable(wsi);
  } else if (closing) {
    c->setState(WebSocket::State::CLOSING);
    lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
    return -1;  // lws sends the close frame and waits for the peer's
  }
  return 0;
}

int serviceCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  Hub& hub = Hub::get();
  auto* c = static_cast<WebSocketConnection*>(user);
  if (!c && wsi) c = static_cast<WebSocketConnection*>(lws_get_opaque_user_data(wsi));
  auto found = c ? hub.running.find(c) : hub.running.end();
  bool known = found != hub.running.end();
  switch (reason) {
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
      hub.serve();
      return 0;
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
      if (!known) return -1;
      c->setState(WebSocket::State::OPEN);
      hub.post(found->second, EventKind::Open);
      lws_callback_on_writable(wsi);
      return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE: {
      if (!known) return -1;
      c->lastReceived = std::chrono::steady_clock::now().time_since_epoch().count();
      if (lws_is_first_fragment(wsi)) {
        c->fragment.clear();
        c->tooBig = false;
      }
      if (c->fragment.size() + len > kMaxMessage) c->tooBig = true;
      if (!c->tooBig && len) c->fragment.append(static_cast<const char*>(in), len);
      if (lws_is_final_fragment(wsi) && !lws_remaining_packet_payload(wsi)) {
        if (c->tooBig) {
          log("WebSocket: a message from %s:%d%s passes %zu MiB; the connection is closed (1009)", logName(c->host).c_str(),
              c->port, logName(c->path).c_str(), kMaxMessage >> 20);
          lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
          return -1;
        }
        hub.post(found->second, EventKind::Message, std::move(c->fragment), lws_frame_is_binary(wsi) != 0);
        c->fragment.clear();
      }
      return 0;
    }
    case LWS_CALLBACK_CLIENT_WRITEABLE:
      if (!known) return -1;
      return writeNext(wsi, c);
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
      if (known) c->setState(WebSocket::State::CLOSING);
      return 0;
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      if (known) {
        log("WebSocket: cannot connect to %s:%d%s: %s", logName(c->host).c_str(), c->port, logName(c->path).c_str(),
            in ? static_cast<const char*>(in) : "(no reason)");
        hub.ended(c, true);
      }
      return 0;
    case LWS_CALLBACK_CLIENT_CLOSED:
    case LWS_CALLBACK_WSI_DESTROY:
      if (known) hub.ended(c, c->getState() == WebSocket::State::CONNECTING);
      return 0;
    default:
      return 0;
  }
}

// --- the main thread's side ------------------------------------------------------------------

char s_flushTarget;  // the hub's key on the scheduler

void deliver(Event& event) {
  WebSocket* ws = event.connection->owner;
  WebSocket::Delegate* delegate = event.connection->delegate;
  if (!ws || !delegate) return;
  switch (event.kind) {
    case EventKind::Open:
      delegate->onOpen(ws);
      break;
    case EventKind::Message: {
      WebSocket::Data data;
      data.bytes = &event.data[0];
      data.len = static_cast<ptrdiff_t>(event.data.size());
      data.isBinary = event.binary;
      delegate->onMessage(ws, data);
      break;
    }
    case EventKind::Error:
      delegate->onError(ws, event.error);
      break;
    case EventKind::Close:
      event.connection->setState(WebSocket::State::CLOSED);
      delegate->onClose(ws);  // may delete ws
      break;
  }
}

void flush(float) {
  Hub& hub = Hub::get();
  std::deque<Event> events;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    events.swap(hub.events);
  }
  for (Event& event : events) deliver(event);
}

void ensureFlushing() {
  // Again after a director restart dropped it; otherwise nothing changes.
  Director::getInstance()->getScheduler()->scheduleUpdate(&s_flushTarget, 0, false, &flush);
}

// ws[s]://host[:port][/path]; false for anything else.
bool parseUrl(const std::string& url, WebSocketConnection& c) {
  std::string rest;
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
  };
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string name = lower(url.substr(0, scheme));
  if (name == "ws") {
    c.tls = false;
  } else if (name == "wss") {
    c.tls = true;
  } else {
    return false;
  }
  rest = url.substr(scheme + 3);
  size_t slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  c.path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (!c.path.empty() && c.path[0] != '/') c.path = "/" + c.path;
  size_t hash = c.path.find('#');
  if (hash != std::string::npos) c.path.erase(hash);
  if (authority.find('@') != std::string::npos) return false;
  std::string port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    c.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      port = authority.substr(close + 2);
    }
  } else {
    size_t colon = authority.find(':');
    c.host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  if (c.host.empty() || c.host.find_first_of(" \t\r\n\0", 0, 5) != std::string::npos) return false;
  c.port = c.tls ? 443 : 80;
  if (!port.empty()) {
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    c.port = std::atoi(port.c_str());
    if (c.port <= 0 || c.port > 65535) return false;
  }
  // What a request line cannot carry goes out percent-encoded, as browsers
  // send it; the handshake's limits count this form.
  c.path = percentEncodeTarget(c.path);
  return true;
}

}  // namespace

WebSocket::WebSocket() {}

WebSocket::~WebSocket() {
  if (!_connection) return;
  _connection->owner = nullptr;
  closeAsync();
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                     const std::string& caFilePath) {
  if (_connection) return false;
  _url = url;
  _connection = std::make_shared<WebSocketConnection>();
  _connection->owner = this;
  _connection->delegate = &delegate;
  _connection->caFile = caFilePath.empty() ? Hub::get().trustedCaFile : caFilePath;
  size_t longestProtocol = 0;
  if (protocols) {
    for (const std::string& p : *protocols) {
      if (!_connection->protocols.empty()) _connection->protocols += ", ";
      _connection->protocols += p;
      longestProtocol = std::max(longestProtocol, p.size());
    }
  }
  Hub& hub = Hub::get();
  ensureFlushing();
  bool usable = parseUrl(url, *_connection) &&
                _connection->protocols.find_first_of("\r\n") == std::string::npos;
  bool reported = false;
  if (usable) {
    const WebSocketConnection& c = *_connection;
    const size_t headerText = c.path.size() + 3 * c.host.size() + c.protocols.size() +
                              (protocols && !protocols->empty() ? std::max(longestProtocol, kLeastAnswer) : 0);
    char detail[160] = "";
    if (c.path.size() > kMaxPath)
      snprintf(detail, sizeof detail, "a path of %zu bytes percent-encoded, over %zu", c.path.size(), kMaxPath);
    else if (c.host.size() > kMaxHost)
      snprintf(detail, sizeof detail, "a host of %zu bytes, over %zu", c.host.size(), kMaxHost);
    else if (headerText > kMaxHeaderText)
      snprintf(detail, sizeof detail,
               "%zu bytes of path (percent-encoded), host three times, sub-protocols and the longest of them again, "
               "over %zu",
               headerText,
               kMaxHeaderText);
    if (detail[0]) {
      log("WebSocket: the request for \"%s\" is too long for the opening handshake: %s", logName(url).c_str(),
          detail);
      usable = false;
      reported = true;
    }
  }
  if (usable && !hub.allowedHosts.empty() &&
      std::find(hub.allowedHosts.begin(), hub.allowedHosts.end(), _connection->host) == hub.allowedHosts.end()) {
    log("WebSocket: connections to \"%s\" are not allowed here", logName(_connection->host).c_str());
    usable = false;
  }
  if (!usable || !hub.start()) {
    if (!usable && !reported) log("WebSocket: cannot use the URL \"%s\"", logName(url).c_str());
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.postLocked(_connection, EventKind::Error);
    hub.postLocked(_connection, EventKind::Close);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.toConnect.push_back(_connection);
  }
  hub.wake();
  return true;
}

void WebSocket::send(const std::string& message) { queue(message.data(), message.size(), false); }

void WebSocket::send(const unsigned char* binaryMsg, unsigned int len) {
  queue(reinterpret_cast<const char*>(binaryMsg), binaryMsg ? len : 0, true);
}

void WebSocket::queue(const char* bytes, size_t len, bool binary) {
  if (!_connection || getReadyState() != State::OPEN) return;
  Hub& hub = Hub::get();
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (_connection->closeRequested) return;
    _connection->outgoing.emplace_back(std::string(bytes, len), binary);
    hub.toWake.push_back(_connection);
  }
  hub.wake();
}

void WebSocket::closeAsync() {
  if (!_connection) return;
  Hub& hub = Hub::get();
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (_connection->closeRequested || _connection->closePosted) return;
    _connection->closeRequested = true;
    hub.toWake.push_back(_connection);
  }
  if (getReadyState() == State::OPEN) _connection->setState(State::CLOSING);
  hub.wake();
}

void WebSocket::close() {
  if (!_connection) return;
  std::shared_ptr<WebSocketConnection> connection = _connection;
  closeAsync();
  Hub& hub = Hub::get();
  for (int i = 0; i < 600; ++i) {
    {
      std::lock_guard<std::mutex> lock(hub.mutex);
      if (connection->closePosted) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // This socket's events now, the others' in their frame.
  std::deque<Event> mine;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    for (auto it = hub.events.begin(); it != hub.events.end();) {
      if (it->connection == connection) {
        mine.push_back(std::move(*it));
        it = hub.events.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Event& event : mine) deliver(event);
}

std::chrono::steady_clock::time_point WebSocket::lastReceivedAt() const {
  if (!_connection) return {};
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(_connection->lastReceived.load()));
}

WebSocket::State WebSocket::getReadyState() const {
  return _connection ? _connection->getState() : State::CONNECTING;
}

void WebSocket::setTrustedCaFile(const std::string& caFilePath) { Hub::get().trustedCaFile = caFilePath; }

void WebSocket::setAllowedHosts(const std::vector<std::string>& hosts) { Hub::get().allowedHosts = hosts; }

int WebSocket::liveConnectionCount() { return Hub::get().live; }

}  // namespace network
}  // namespace cocos2d
