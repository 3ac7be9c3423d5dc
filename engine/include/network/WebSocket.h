#pragma once
// A WebSocket client on libwebsockets.
//
// One service thread runs every connection; the delegate's calls come on the
// main thread, once per frame (a per-frame update of the director's
// scheduler), in the order the events happened. Every socket whose init was
// called gets exactly one onClose, also when it never connected: a URL that
// cannot be used, a refused port or a refused upgrade give onError, then
// onClose. After onClose the socket is CLOSED and may be deleted.
//
// Deleting a socket that is not closed yet closes its connection (the peer
// sees the close) and drops its events: its delegate is not called again.
//
// Text messages are handed over as their bytes without a UTF-8 check;
// fragmented messages arrive whole.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace cocos2d {
namespace network {

class WebSocketConnection;

class WebSocket {
 public:
  struct Data {
    char* bytes = nullptr;  // len bytes, followed by a zero byte
    ptrdiff_t len = 0;
    ptrdiff_t issued = 0;
    bool isBinary = false;
    void* ext = nullptr;
  };

  enum class ErrorCode { TIME_OUT, CONNECTION_FAILURE, UNKNOWN };
  enum class State { CONNECTING, OPEN, CLOSING, CLOSED };

  class Delegate {
   public:
    virtual ~Delegate() {}
    virtual void onOpen(WebSocket* ws) = 0;
    virtual void onMessage(WebSocket* ws, const Data& data) = 0;
    virtual void onClose(WebSocket* ws) = 0;
    virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
  };

  WebSocket();
  virtual ~WebSocket();

  // Starts connecting to a ws:// or wss:// URL, offering the sub-protocols
  // (sent as Sec-WebSocket-Protocol). The path and query go out with the
  // bytes a request line cannot carry (non-ASCII, controls, space) percent-
  // encoded, as browsers send them (network/RequestTarget.h); the fragment
  // is dropped. A wss:// server's certificate and host
  // name are always verified: against the certificates of the PEM file
  // caFilePath names, else of the one setTrustedCaFile names, else the
  // system's store. False when the
  // URL cannot be used (the delegate then gets onError and onClose) or init
  // was called before.
  bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr,
            const std::string& caFilePath = "");

  // Queued and sent in order once open; dropped unless the socket is OPEN.
  void send(const std::string& message);
  void send(const unsigned char* binaryMsg, unsigned int len);

  // Asks the connection to close; onClose follows in a later frame.
  void closeAsync();
  // Closes and waits (at most a few seconds) until the connection is gone;
  // onClose is called before it returns.
  void close();

  State getReadyState() const;
  // When bytes from the server last arrived, also of a message not yet
  // whole (the clock's epoch when none has).
  std::chrono::steady_clock::time_point lastReceivedAt() const;
  const std::string& getUrl() const { return _url; }
  // The sub-protocol the server chose ("" when none).
  const std::string& getProtocol() const { return _protocol; }

  // The PEM file of certificates that wss:// sockets are verified against
  // when their init names none ("" for the system's store; a process-wide
  // setting, read by init).
  static void setTrustedCaFile(const std::string& caFilePath);

  // Only these hosts may be connected to when the list is not empty (a
  // process-wide setting; tests keep their connections on the machine).
  static void setAllowedHosts(const std::vector<std::string>& hosts);
  // Sockets whose connection is still alive (tests).
  static int liveConnectionCount();

 private:
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Queues one message for the service thread.
  void queue(const char* bytes, size_t len, bool binary);

  std::string _url;
  std::string _protocol;
  std::shared_ptr<WebSocketConnection> _connection;
};

}  // namespace network
}  // namespace cocos2d
