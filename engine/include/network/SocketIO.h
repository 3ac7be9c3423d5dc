#pragma once
// A Socket.IO client (protocol 5, over Engine.IO protocol 4) on the
// WebSocket client: the websocket transport only, no polling, no upgrade,
// no automatic reconnection.
//
// SocketIO::connect makes one client per call, with a connection of its own
// (path /socket.io/, query EIO=4&transport=websocket plus the URL's own
// query, whose non-ASCII bytes, controls and spaces go out percent-encoded
// as the WebSocket client sends them), joining the namespace that the URL's path names ("/" when there is
// none). The delegate's calls come on the main thread inside a frame:
//   handleConnect   the server accepted the namespace (CONNECT)
//   handleMessage   the event "message" (what the server's send gives)
//   dispatchEvent   every other event, by name
//   handleClose     the connection ended after it had been accepted, or
//                   after disconnect(): the server's DISCONNECT, the
//                   transport closing, a lost heartbeat
//   handleError     the connection ended before it was accepted: a refused
//                   port, a refused upgrade, CONNECT_ERROR (the server's
//                   message), no handshake in time
// handleClose or handleError comes exactly once per client and is the last
// call: the client is then closed (isClosed()), its transport is closing,
// and the engine frees it once the transport has gone. A client's calls
// after that do nothing.
//
// Payloads: emit(name, text) sends the event with one string argument.
// Incoming arguments become one text: none gives "", one string argument
// that string, any other single argument its JSON text, several arguments
// the JSON text of the array of them; a binary attachment stands in that
// JSON as {"base64":"<its bytes in base64>"}. An event that asks for an
// acknowledgement is acknowledged at once, without arguments.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "network/WebSocket.h"

namespace cocos2d {
namespace network {

class SIOClient;

class SocketIO {
 public:
  class SIODelegate {
   public:
    virtual ~SIODelegate() {}
    virtual void handleConnect(SIOClient* client) = 0;
    virtual void handleMessage(SIOClient* client, const std::string& data) = 0;
    virtual void handleClose(SIOClient* client) = 0;
    virtual void handleError(SIOClient* client, const std::string& data) = 0;
    // Events other than "message"; ignored unless overridden.
    virtual void dispatchEvent(SIOClient* client, const std::string& eventName, const std::string& data) {}
  };

  // A new client connecting to an http://, https://, ws:// or wss:// URL
  // with a host and an optional port; null (and no delegate call) for any
  // other URL. caFilePath names a PEM file of certificates to trust for a
  // TLS connection besides the system's.
  static SIOClient* connect(const std::string& uri, SIODelegate& delegate, const std::string& caFilePath = "");

  // Clients not freed yet (tests).
  static int liveClientCount();

  // How long a connection may take from connect to the server's CONNECT
  // answer before it fails (default 20 s).
  static void setConnectTimeout(std::chrono::milliseconds timeout);
};

class SIOClient : private WebSocket::Delegate {
 public:
  // Emits the event "message" with the payload.
  void send(const std::string& payload);
  // Emits the event `eventName` with the payload. Before the server has
  // accepted the connection, events wait and go out in order once it has.
  void emit(const std::string& eventName, const std::string& payload);
  // Leaves the namespace and closes the connection; handleClose follows in a
  // later frame.
  void disconnect();
  // Disconnects and never calls the delegate again (its owner is going);
  // the client is freed at once (or, when called from inside one of its own
  // delegate calls, as soon as that returns) and must not be used again.
  void detach();

  const std::string& getTag() const { return _tag; }
  void setTag(const std::string& tag) { _tag = tag; }
  SocketIO::SIODelegate* getDelegate() const { return _delegate; }
  // The URL connect was given, and the namespace it names.
  const std::string& getUri() const { return _uri; }
  const std::string& getNamespace() const { return _namespace; }
  // Whether the server has accepted the connection and it has not ended.
  bool isConnected() const { return _phase == Phase::Connected; }
  // Whether the last delegate call (handleClose or handleError) has been made.
  bool isClosed() const { return _phase == Phase::Ended; }

 private:
  friend class SocketIO;
  enum class Phase { Opening, Joining, Connected, Ended };

  SIOClient(const std::string& uri, const std::string& nsp, SocketIO::SIODelegate& delegate);
  ~SIOClient() override;
  SIOClient(const SIOClient&) = delete;
  SIOClient& operator=(const SIOClient&) = delete;

  void onOpen(WebSocket* ws) override;
  void onMessage(WebSocket* ws, const WebSocket::Data& data) override;
  void onClose(WebSocket* ws) override;
  void onError(WebSocket* ws, const WebSocket::ErrorCode& error) override;

  // One Engine.IO packet (a text frame), or an attachment (a binary frame).
  void enginePacket(const std::string& text);
  void socketPacket(const std::string& text);
  void attachment(const char* bytes, size_t len);
  void eventPacket(const std::string& json, int ackId, const std::vector<std::string>* attachments = nullptr);
  // The text frame of a Socket.IO packet of this namespace.
  std::string packet(char type, const std::string& body) const;
  void sendPacket(const std::string& text);
  // Delivers the last call and closes the transport.
  void finish(bool disconnected, const std::string& error);
  // Frame check of the handshake deadline and the heartbeat.
  void tick(std::chrono::steady_clock::time_point now);
  static void tickAll(float);

  std::string _uri, _namespace, _tag;
  SocketIO::SIODelegate* _delegate;
  std::unique_ptr<WebSocket> _ws;
  Phase _phase = Phase::Opening;
  bool _leaving = false;        // disconnect() was called
  bool _transportFailed = false;
  bool _transportClosed = false;
  std::vector<std::string> _waiting;  // packets held until the server accepts
  std::chrono::steady_clock::time_point _handshakeDeadline;  // the server's CONNECT answer
  std::chrono::steady_clock::time_point _heartbeatDeadline;  // the next packet from the server
  std::chrono::milliseconds _heartbeat{0};                   // ping interval + ping time-out
  // A binary event waiting for its attachments.
  std::string _pendingEvent;
  int _pendingAck = -1;
  size_t _pendingCount = 0;
  bool _pendingIsEvent = false;
  std::vector<std::string> _attachments;
  // Frames of this client's own code on the stack; the client is freed
  // when its transport has gone and none are left.
  int _depth = 0;
  bool _dead = false;
  friend struct SIOClientCall;
};

}  // namespace network
}  // namespace cocos2d
