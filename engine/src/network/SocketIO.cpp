/*
 * Runs Socket.IO clients over WebSocket, turning a URL into a transport URL and a namespace and
 * passing events to a delegate. Incoming frames go from onMessage through enginePacket and
 * socketPacket to eventPacket, while binary frames collect in attachment until their event is
 * complete. _phase goes from Opening through Joining to Connected, and finish sets it to Ended
 * before the delegate's last call. The scheduler runs tickAll, which checks the deadlines of the
 * clients in s_clients. Entry points that may run delegate code hold a SIOClientCall, so a client
 * is not freed under a running call.
 */
#include "network/SocketIO.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <new>

#include <algorithm>
#include <cctype>
#include <set>

#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "base/ccJson.h"
#include "platform/CCCommon.h"

namespace cocos2d {
namespace network {

namespace {

using Clock = std::chrono::steady_clock;

// The constructor adds to this set and the destructor removes, so membership tells tickAll whether
// a pointer it copied still names a live client.
std::set<SIOClient*> s_clients;
// Read when a client is constructed, so a change leaves the deadlines of existing clients alone.
std::chrono::milliseconds s_connectTimeout{20000};
char s_tickTarget;  // the clients' key on the scheduler

// Packets held until the server accepts the connection, at most.
constexpr size_t kMaxWaiting = 1 << 16;
// Attachments of one binary event, at most, and their bytes together.
constexpr size_t kMaxAttachments = 1024;
// Also bounds an event's text in eventPacket once its attachments are filled in as base64.
constexpr size_t kMaxAttachmentBytes = 64u << 20;
// Ping interval and time-out taken from a server, each at most a day.
constexpr uint64_t kMaxHeartbeatMs = 24ull * 3600 * 1000;

struct ParsedUri {
  std::string websocketUrl;
  std::string nsp;
};

// Refuses control characters, the space and DEL. The unsigned type matters: where char is signed,
// UTF-8 bytes would be negative and fail the comparison with the space.
bool plainText(const std::string& s) {
  for (unsigned char ch : s)
    if (ch <= ' ' || ch == 0x7f) return false;
  return true;
}

// Query parameters of the URL go to the handshake, except those the
// transport sets itself.
std::string handshakeQuery(const std::string& query) {
  std::string kept;
  size_t start = 0;
  // After the last parameter start becomes size + 1, which ends the loop. An empty query makes one
  // pass with an empty parameter, which is skipped.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string param = query.substr(start, end - start);
    // Without a '=' the whole parameter is the key, so a bare "EIO" is dropped too.
    std::string key = param.substr(0, param.find('='));
    if (!param.empty() && key != "EIO" && key != "transport" && key != "sid") {
      // The result is appended to a query that already has parameters, hence the leading '&':
      // "token=a&EIO=3&x" becomes "&token=a&x".
      kept += "&";
      kept += param;
    }
    start = end + 1;
  }
  return kept;
}

// scheme://host[:port][/namespace][?query][#fragment], with the schemes
// http, https, ws and wss.
bool parseUri(const std::string& uri, ParsedUri& out) {
  size_t schemeEnd = uri.find("://");
  if (schemeEnd == std::string::npos) return false;
  std::string scheme = uri.substr(0, schemeEnd);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string transport;
  if (scheme == "http" || scheme == "ws") {
    transport = "ws";
  } else if (scheme == "https" || scheme == "wss") {
    transport = "wss";
  } else {
    return false;
  }
  std::string rest = uri.substr(schemeEnd + 3);
  size_t hash = rest.find('#');
  // The fragment goes first, or a '/' or '?' inside it would be read as the start of a path or
  // query.
  if (hash != std::string::npos) rest.erase(hash);
  size_t authorityEnd = rest.find_first_of("/?");
  std::string authority = rest.substr(0, authorityEnd);
  std::string path, query;
  if (authorityEnd != std::string::npos) {
    std::string tail = rest.substr(authorityEnd);
    size_t q = tail.find('?');
    // "/chat?x=1" splits into "/chat" and "x=1". "?x=1" leaves the path empty, which later becomes
    // the namespace "/".
    path = tail.substr(0, q);
    if (q != std::string::npos) query = tail.substr(q + 1);
  }
  // The query goes out in the transport's request line, where the WebSocket
  // client percent-encodes what a request line cannot carry; the namespace
  // goes in packets and the authority names the server, as written.
  if (!plainText(authority) || !plainText(path)) return false;
  if (authority.empty() || authority.find('@') != std::string::npos) return false;
  std::string host, port;
  if (authority[0] == '[') {
    size_t close = authority.find(']');
    // Refuses a missing bracket and the empty "[]". "[::1]:3000" gives the host "::1" and the port
    // "3000".
    if (close == std::string::npos || close == 1) return false;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      port = authority.substr(close + 2);
      if (port.empty()) return false;
    }
  } else {
    // An IPv6 address without brackets fails here: "fe80::1" splits at its first colon and leaves
    // ":1" as the port, which is not all digits.
    size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return false;
    }
  }
  if (host.empty()) return false;
  if (!port.empty()) {
    // Five digits at most keep std::stoi within int, so it cannot throw before the range is
    // checked.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    int number = std::stoi(port);
    if (number <= 0 || number > 65535) return false;
  }
  out.nsp = path.empty() ? "/" : path;
  out.websocketUrl = transport + "://" + authority + "/socket.io/?EIO=4&transport=websocket" + handshakeQuery(query);
  return true;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes) {
  std::string out;
  // Four characters for every started group of three bytes: 4 bytes take 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to uint8_t keep a negative char from spreading sign bits over its neighbours.
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64[(n >> shift) & 63];
  }
  // One or two bytes are left over, and '=' pads them to four characters: "M" gives "TQ==" and
  // "Ma" gives "TWE=".
  if (i < bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= uint8_t(bytes[i + 1]) << 8;
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The attachment a placeholder ({"_placeholder": true, "num": n}) names,
// or -1 when `v` is none.
long placeholderOf(const cocos2d::json::Value& v, size_t attachments) {
  // An object whose "num" is at or past the attachment count is no placeholder either, so a result
  // of 0 or more can index the attachments directly.
  if (!v.IsObject()) return -1;
  auto placeholder = v.FindMember("_placeholder");
  auto num = v.FindMember("num");
  if (placeholder != v.MemberEnd() && placeholder->value.IsTrue() && num != v.MemberEnd() && num->value.IsUint() &&
      num->value.GetUint() < attachments)
    return static_cast<long>(num->value.GetUint());
  return -1;
}

// How many bytes of base64 filling the placeholders adds (each placeholder
// takes its attachment's whole text, however often one is named).
uint64_t placeholderBytes(const cocos2d::json::Value& v, const std::vector<std::string>& attachments, int depth = 0) {
  // The same depth limit as in fillPlaceholders. The two must stop at the same level, or the size
  // checked would not be the size written.
  if (depth > 64) return 0;
  if (v.IsArray()) {
    uint64_t sum = 0;
    for (const auto& element : v.GetArray()) sum += placeholderBytes(element, attachments, depth + 1);
    return sum;
  }
  if (!v.IsObject()) return 0;
  long n = placeholderOf(v, attachments.size());
  // The length base64() returns for this attachment, computed without encoding it. The few bytes
  // of the object around the text are not counted.
  if (n >= 0) return (attachments[static_cast<size_t>(n)].size() + 2) / 3 * 4;
  uint64_t sum = 0;
  for (const auto& member : v.GetObject()) sum += placeholderBytes(member.value, attachments, depth + 1);
  return sum;
}

// Puts the attachments in place of their placeholders as {"base64": "..."}.
void fillPlaceholders(cocos2d::json::Value& v, const std::vector<std::string>& attachments,
                      cocos2d::json::Document::AllocatorType& allocator, int depth = 0) {
  if (depth > 64) return;
  if (v.IsArray()) {
    for (auto& element : v.GetArray()) fillPlaceholders(element, attachments, allocator, depth + 1);
    return;
  }
  if (!v.IsObject()) return;
  long n = placeholderOf(v, attachments.size());
  if (n >= 0) {
    std::string text = base64(attachments[static_cast<size_t>(n)]);
    // This constructor copies the text into the document's allocator, so the value outlives the
    // local string.
    cocos2d::json::Value encoded(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    // Discards the placeholder's own members before the encoded text goes in.
    v.SetObject();
    v.AddMember("base64", encoded, allocator);
    return;
  }
  for (auto& member : v.GetObject()) fillPlaceholders(member.value, attachments, allocator, depth + 1);
}

std::string jsonText(const cocos2d::json::Value& v) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  v.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// A number of a handshake: a non-negative integer of milliseconds.
bool handshakeMs(const cocos2d::json::Value& open, const char* name, uint64_t& out) {
  auto found = open.FindMember(name);
  if (found == open.MemberEnd() || !found->value.IsUint64()) return false;
  // With each number capped at a day, the sum enginePacket makes of the two stays at two days or
  // less and cannot overflow.
  out = std::min<uint64_t>(found->value.GetUint64(), kMaxHeartbeatMs);
  return true;
}

}  // namespace

// Marks a call of the client's own code; the last one out frees a client
// whose transport has gone.
struct SIOClientCall {
  SIOClient* client;
  explicit SIOClientCall(SIOClient* c) : client(c) { ++client->_depth; }
  ~SIOClientCall() {
    // If a delegate detaches its client inside handleMessage, the depth is still 1, so detach
    // leaves the object in place. It is deleted here, once onMessage is done with its members.
    if (--client->_depth == 0 && client->_dead) delete client;
  }
};

// Returns null, without calling the delegate, when the URL cannot be used. Otherwise the client
// owns itself: it is freed after its transport closes, or after detach once no call is inside it,
// so the caller must not delete it.
SIOClient* SocketIO::connect(const std::string& uri, SIODelegate& delegate, const std::string& caFilePath) {
  ParsedUri parsed;
  if (!parseUri(uri, parsed)) {
    log("SocketIO: cannot use the URL \"%s\"", logName(uri).c_str());
    return nullptr;
  }
  auto* client = new SIOClient(uri, parsed.nsp, delegate);
  // Again after a director restart dropped it; otherwise nothing changes.
  Director::getInstance()->getScheduler()->scheduleUpdate(&s_tickTarget, 0, false, &SIOClient::tickAll);
  // A transport that cannot start reports through onError and onClose.
  client->_ws->init(*client, parsed.websocketUrl, nullptr, caFilePath);
  return client;
}

// Counts clients that have ended but still wait for their transport to close.
int SocketIO::liveClientCount() { return static_cast<int>(s_clients.size()); }

void SocketIO::setConnectTimeout(std::chrono::milliseconds timeout) { s_connectTimeout = timeout; }

SIOClient::SIOClient(const std::string& uri, const std::string& nsp, SocketIO::SIODelegate& delegate)
    : _uri(uri), _namespace(nsp), _delegate(&delegate), _ws(new WebSocket()) {
  // One deadline covers both opening the transport and joining the namespace. tick stops looking
  // at it once the phase is Connected.
  _handshakeDeadline = Clock::now() + s_connectTimeout;
  s_clients.insert(this);
}

SIOClient::~SIOClient() { s_clients.erase(this); }

// Puts '4', the transport's message type, before the Socket.IO type. An event goes out as
// 42["hi","x"] in the namespace "/" and as 42/chat,["hi","x"] in "/chat".
std::string SIOClient::packet(char type, const std::string& body) const {
  std::string text = "4";
  text += type;
  if (_namespace != "/") {
    text += _namespace;
    text += ',';
  }
  return text + body;
}

void SIOClient::sendPacket(const std::string& text) {
  if (_ws) _ws->send(text);
}

void SIOClient::send(const std::string& payload) { emit("message", payload); }

// The payload is sent as a JSON string even when it holds JSON itself. Events emitted before the
// server accepts the connection are kept in order and sent by socketPacket on acceptance; after
// disconnect they are dropped without a log line.
void SIOClient::emit(const std::string& eventName, const std::string& payload) {
  if (_phase == Phase::Ended || _leaving) return;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                    rapidjson::kWriteValidateEncodingFlag>
      writer(buffer);
  // With the validating flag, String returns false on bytes that are not UTF-8, and the chain
  // stops there, so a half-written array is not sent.
  bool written = writer.StartArray() &&
                 writer.String(eventName.data(), static_cast<rapidjson::SizeType>(eventName.size())) &&
                 writer.String(payload.data(), static_cast<rapidjson::SizeType>(payload.size())) &&
                 writer.EndArray();
  if (!written) {
    log("SocketIO: the event \"%s\" is not UTF-8 text; not sent", logName(eventName).c_str());
    return;
  }
  std::string text = packet('2', std::string(buffer.GetString(), buffer.GetSize()));
  if (_phase == Phase::Connected) {
    sendPacket(text);
  } else if (_waiting.size() < kMaxWaiting) {
    _waiting.push_back(std::move(text));
  } else {
    log("SocketIO: too many events wait for the connection to %s; dropped", logName(_uri).c_str());
  }
}

void SIOClient::disconnect() {
  if (_phase == Phase::Ended || _leaving) return;
  // Makes the coming end count as a close the client asked for, even when the connection was never
  // accepted, and stops further events.
  _leaving = true;
  _waiting.clear();
  // Has to come before closeAsync, because the transport takes no more messages once a close is
  // requested. What is already queued is still written first.
  if (_phase == Phase::Connected) sendPacket(packet('1', ""));
  _ws->closeAsync();
}

// Ends the client without another call to its delegate, so the delegate may be destroyed
// afterwards. The caller's pointer must not be used again.
void SIOClient::detach() {
  _delegate = nullptr;
  // Tests the phase before it is overwritten below. A client already leaving has sent its
  // DISCONNECT in disconnect().
  if (_phase == Phase::Connected && !_leaving) sendPacket(packet('1', ""));
  _phase = Phase::Ended;
  _waiting.clear();
  // Deleting the transport closes it after what was queued (the server sees
  // the client leave); nothing waits for a frame.
  _dead = true;
  // At depth 0 no guarded call is using the object. Otherwise the outermost SIOClientCall deletes
  // it, and nothing may touch a member after this line.
  if (_depth == 0) delete this;
}

// The one way to a final delegate call: handleClose when disconnected is true, handleError with
// the text otherwise. Its callers hold a SIOClientCall, since the delegate may detach the client
// from inside the callback.
void SIOClient::finish(bool disconnected, const std::string& error) {
  if (_phase == Phase::Ended) return;
  // Set before the delegate runs, so an emit or disconnect from its callback returns at once and a
  // second finish does nothing.
  _phase = Phase::Ended;
  _waiting.clear();
  _attachments.clear();
  _pendingCount = 0;
  // The client stays allocated after this request. The transport's onClose arrives later, finds
  // the phase Ended and frees it.
  if (!_transportClosed) _ws->closeAsync();
  SocketIO::SIODelegate* delegate = _delegate;
  // Cleared before the call, so the delegate hears of one end only.
  _delegate = nullptr;
  if (!delegate) return;
  if (disconnected) {
    delegate->handleClose(this);
  } else {
    delegate->handleError(this, error);
  }
}

void SIOClient::onOpen(WebSocket*) {}

// Just notes the failure. The transport sends its close after the error, and onClose reports both
// in one call.
void SIOClient::onError(WebSocket*, const WebSocket::ErrorCode&) { _transportFailed = true; }

void SIOClient::onClose(WebSocket*) {
  SIOClientCall call(this);
  _transportClosed = true;
  // The guard above deletes the client when this function returns, whichever branch reported the
  // end.
  _dead = true;
  if (_phase == Phase::Connected || _leaving) {
    finish(true, "");
  } else {
    finish(false, _transportFailed ? "the connection to " + _uri + " failed"
                                   : "the connection to " + _uri + " closed before the server accepted it");
  }
}

void SIOClient::onMessage(WebSocket*, const WebSocket::Data& data) {
  SIOClientCall call(this);
  // Messages that were still queued when the client ended are ignored.
  if (_phase == Phase::Ended) return;
  // Every message pushes the deadline back, not just pings. Before the open packet _heartbeat is
  // zero and only the handshake deadline counts.
  if (_heartbeat.count() > 0) _heartbeatDeadline = Clock::now() + _heartbeat;
  if (data.isBinary) {
    attachment(data.bytes, static_cast<size_t>(data.len));
  } else {
    enginePacket(std::string(data.bytes, static_cast<size_t>(data.len)));
  }
}

void SIOClient::enginePacket(const std::string& text) {
  if (text.empty()) return;
  switch (text[0]) {
    case '0': {  // open: the session's heartbeat
      // A second open packet does not change the heartbeat or join again.
      if (_phase != Phase::Opening) return;
      cocos2d::json::Document open;
      std::string reason = "no heartbeat";
      uint64_t interval = 0, timeout = 0;
      if (!json::parse(open, text.data() + 1, text.size() - 1, &reason) || !open.IsObject() ||
          !handshakeMs(open, "pingInterval", interval) || !handshakeMs(open, "pingTimeout", timeout)) {
        log("SocketIO: the handshake of %s cannot be read: %s", logName(_uri).c_str(), reason.c_str());
        finish(_leaving, "the handshake of " + _uri + " cannot be read");
        return;
      }
      // The longest silence allowed: an interval of 25000 and a time-out of 20000 end the client
      // after 45 seconds without a message.
      _heartbeat = std::chrono::milliseconds(interval + timeout);
      _heartbeatDeadline = Clock::now() + _heartbeat;
      _phase = Phase::Joining;
      // Asks to join the namespace: "40" for "/", "40/chat," for "/chat". The events in _waiting
      // stay there until the server answers.
      sendPacket(packet('0', ""));
      return;
    }
    case '1':  // close
      // The phase is left as it is, so onClose can still tell a lost connection from one that was
      // never accepted.
      _ws->closeAsync();
      return;
    case '2':  // ping
      // Returns whatever followed the type: "2probe" is answered with "3probe".
      sendPacket("3" + text.substr(1));
      return;
    case '4':  // message
      if (_phase != Phase::Opening) socketPacket(text.substr(1));
      return;
    default:  // pong, upgrade, noop
      return;
  }
}

// Reads the type, the attachment count with its dash, the namespace with its comma, the
// acknowledgement number and the body, in that order. 51-/chat,7["img"] is a binary event with 1
// attachment, namespace "/chat", number 7 and the body ["img"].
void SIOClient::socketPacket(const std::string& text) {
  // A binary event's frames must follow it directly. Another Socket.IO packet in between means
  // they will not come, and without this reset later frames would be added to the wrong event.
  // Pings do not reach this function.
  if (_pendingCount > 0) {
    log("SocketIO: a binary event of %s lost its attachments", logName(_uri).c_str());
    _pendingCount = 0;
    _attachments.clear();
  }
  if (text.empty() || text[0] < '0' || text[0] > '6') return;
  int type = text[0] - '0';
  size_t i = 1;
  size_t attachments = 0;
  if (type == 5 || type == 6) {
    size_t dash = text.find('-', i);
    // Refuses a count that is missing, empty or not all digits.
    if (dash == std::string::npos || dash == i || text.find_first_not_of("0123456789", i) != dash) return;
    // Its attachments then come as binary messages, which are let pass.
    if (dash - i > 4 || std::stoul(text.substr(i, dash - i)) > kMaxAttachments) {
      log("SocketIO: a binary %s of %s has more than %zu attachments; dropped", type == 5 ? "event" : "acknowledgement",
          logName(_uri).c_str(), kMaxAttachments);
      return;
    }
    attachments = std::stoul(text.substr(i, dash - i));
    i = dash + 1;
  }
  std::string nsp = "/";
  if (i < text.size() && text[i] == '/') {
    size_t comma = text.find(',', i);
    // Without a comma the rest of the packet is the namespace and the body is empty, as in
    // "1/chat".
    nsp = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    i = comma == std::string::npos ? text.size() : comma + 1;
  }
  // A client joins one namespace. Packets for another are dropped, and their binary frames are
  // then ignored because nothing is pending.
  if (nsp != _namespace) return;
  int ack = -1;
  size_t digits = text.find_first_not_of("0123456789", i);
  if (digits == std::string::npos) digits = text.size();
  if (digits > i && (type == 2 || type == 5)) {
    // Nine digits at most fit an int, so std::stoi cannot throw.
    if (digits - i > 9) return;
    ack = std::stoi(text.substr(i, digits - i));
  }
  // Digits are skipped for events alone; in the other types they stay part of the body.
  if (type == 2 || type == 5) i = digits;
  std::string body = text.substr(i);
  switch (type) {
    case 0:  // CONNECT: the server accepted the namespace
      if (_phase != Phase::Joining || _leaving) return;
      // Connected is set and the waiting events are sent before the delegate hears of it, so what
      // it emits from handleConnect goes straight out, behind the earlier events.
      _phase = Phase::Connected;
      for (const std::string& waiting : _waiting) sendPacket(waiting);
      _waiting.clear();
      if (_delegate) _delegate->handleConnect(this);
      return;
    case 1:  // DISCONNECT
      if (_phase == Phase::Connected) finish(true, "");
      return;
    case 2:  // EVENT
      eventPacket(body, ack);
      return;
    case 4: {  // CONNECT_ERROR
      if (_phase == Phase::Connected) return;
      cocos2d::json::Document reason;
      std::string message, why;
      if (!json::parse(reason, body, &why)) {
        log("SocketIO: the refusal of %s cannot be read: %s", logName(_uri).c_str(), why.c_str());
      } else {
        // The refusal may be a plain string or an object: "no" and {"message":"no"} both report
        // "no". Anything else, or an empty text, gets the general message below.
        if (reason.IsString()) {
          message.assign(reason.GetString(), reason.GetStringLength());
        } else if (reason.IsObject() && reason.HasMember("message") && reason["message"].IsString()) {
          message.assign(reason["message"].GetString(), reason["message"].GetStringLength());
        }
      }
      if (message.empty()) message = "the server refused the connection to " + _uri;
      finish(_leaving, message);
      return;
    }
    case 5:  // BINARY_EVENT: the attachments follow as binary frames
      // With a count of 0 no binary frame will follow to complete the event, so it is delivered
      // now.
      if (attachments == 0) {
        eventPacket(body, ack);
        return;
      }
      _pendingEvent = body;
      _pendingAck = ack;
      _pendingCount = attachments;
      _pendingIsEvent = true;
      return;
    case 6:  // BINARY_ACK: its attachments are read and dropped
      // The frames are still counted, so that attachment() can take them off the stream without
      // delivering anything.
      _pendingCount = attachments;
      _pendingIsEvent = false;
      return;
    default:  // ACK: this client asks for none
      return;
  }
}

void SIOClient::attachment(const char* bytes, size_t len) {
  // Nothing is pending, so this frame belongs to a packet that was dropped or ignored.
  if (_pendingCount == 0) return;
  // The new frame is counted before it is copied, so the stored bytes do not pass the limit.
  size_t total = len;
  for (const std::string& a : _attachments) total += a.size();
  if (total > kMaxAttachmentBytes) {
    log("SocketIO: the attachments of an event of %s pass %zu MiB together; dropped", logName(_uri).c_str(),
        kMaxAttachmentBytes >> 20);
    // With the count at 0, the remaining frames of this event are ignored as they arrive.
    _pendingCount = 0;
    _attachments.clear();
    return;
  }
  _attachments.emplace_back(bytes, len);
  if (_attachments.size() < _pendingCount) return;
  // The pending state is emptied before delivery, so the client is ready for its next packet when
  // the delegate runs. The explicit clear is needed because a moved-from vector has no guaranteed
  // content.
  std::vector<std::string> attachments = std::move(_attachments);
  _attachments.clear();
  _pendingCount = 0;
  if (_pendingIsEvent) eventPacket(_pendingEvent, _pendingAck, &attachments);
}

// Delivers one event, with attachments null when it carries none. An event that cannot be read, or
// is too large once filled in, is dropped without an acknowledgement.
void SIOClient::eventPacket(const std::string& body, int ackId, const std::vector<std::string>* attachments) {
  if (_phase != Phase::Connected) return;
  cocos2d::json::Document doc;
  std::string reason = "no event name";
  if (!json::parse(doc, body, &reason) || !doc.IsArray() || doc.Empty() || !doc[0].IsString()) {
    log("SocketIO: an event of %s cannot be read: %s; dropped", logName(_uri).c_str(), reason.c_str());
    return;
  }
  if (attachments) {
    // The limit on attachments holds for the event's text once they are in
    // place: a placeholder named many times is not written many times over it.
    const uint64_t filled = body.size() + placeholderBytes(doc, *attachments);
    if (filled > kMaxAttachmentBytes) {
      log("SocketIO: an event of %s would be %llu bytes with its attachments filled in as base64, over %zu MiB; "
          "dropped",
          logName(_uri).c_str(), static_cast<unsigned long long>(filled), kMaxAttachmentBytes >> 20);
      return;
    }
  }
  std::string name, text;
  try {
    // Filling in the attachments adds to the document's counted pool.
    if (attachments) fillPlaceholders(doc, *attachments, doc.GetAllocator());
    // Copied out first, because the Erase below removes the name from the array.
    name.assign(doc[0].GetString(), doc[0].GetStringLength());
    // One string argument is passed without its quotes, any other single argument as JSON and
    // several as a JSON array: ["n","x"] gives x, ["n",{"a":1}] gives {"a":1} and ["n",1,2] gives
    // [1,2]. An event without arguments gives an empty text.
    if (doc.Size() == 2 && doc[1].IsString()) {
      text.assign(doc[1].GetString(), doc[1].GetStringLength());
    } else if (doc.Size() == 2) {
      text = jsonText(doc[1]);
    } else if (doc.Size() > 2) {
      doc.Erase(doc.Begin());
      text = jsonText(doc);
    }
  } catch (const std::bad_alloc&) {
    log("SocketIO: an event of %s cannot be read: out of memory; dropped", logName(_uri).c_str());
    return;
  }
  // Sent before the delegate runs, because its handler may disconnect or detach the client, after
  // which nothing more goes out. Number 7 in "/" is answered with 437[], an empty argument list.
  if (ackId >= 0) sendPacket(packet('3', std::to_string(ackId) + "[]"));
  if (!_delegate) return;
  if (name == "message") {
    _delegate->handleMessage(this, text);
  } else {
    _delegate->dispatchEvent(this, name, text);
  }
}

void SIOClient::tick(Clock::time_point now) {
  SIOClientCall call(this);
  if (_phase == Phase::Ended) return;
  // Runs until the namespace is joined, so a server that opens the session but never accepts the
  // client times out too.
  if (_phase != Phase::Connected && now > _handshakeDeadline) {
    finish(_leaving, "the connection to " + _uri + " timed out");
  } else if (_heartbeat.count() > 0 && now > _heartbeatDeadline) {
    // A packet still arriving (a large attachment on a slow link) is an
    // answer too: the server is there, its next packet is on its way.
    Clock::time_point received = _ws ? _ws->lastReceivedAt() : Clock::time_point{};
    if (received + _heartbeat > now) {
      // With a heartbeat of 45 seconds and bytes last received at second 40, a check at second 46
      // moves the deadline to second 85.
      _heartbeatDeadline = received + _heartbeat;
      return;
    }
    // Silence after the connection was accepted is reported as a close, silence while still
    // joining as an error.
    finish(_phase == Phase::Connected || _leaving, "the server of " + _uri + " stopped answering");
  }
}

void SIOClient::tickAll(float) {
  if (s_clients.empty()) return;
  Clock::time_point now = Clock::now();
  // Walks a copy, because a delegate called from tick may detach clients or connect new ones,
  // which changes the set. The lookup below skips those freed meanwhile, and new ones wait for the
  // next frame.
  std::vector<SIOClient*> clients(s_clients.begin(), s_clients.end());
  for (SIOClient* client : clients)
    if (s_clients.count(client)) client->tick(now);
}

}  // namespace network
}  // namespace cocos2d
