// Network peers for tests (net_peer.h), and their script surface:
//
//   testNet.start(script)    starts tests/net/<script>, gives its port (one peer at a time)
//   testNet.lines()          the JSON lines it printed so far, parsed
//   testNet.stop()           ends it
//   testNet.sleep(ms)        sleeps (at most 1 s)
//   testNet.liveSockets()    WebSocket connections still alive in the engine
//   testNet.counts()         {sockets, sioClients, sioObjects, proxies, keptValues}: engine
//                            WebSocket connections and Socket.IO clients, Socket.IO clients
//                            with a script object, proxy records, script values kept by natives
//   testNet.trustCa(path)    the PEM file wss:// connections are verified against ("" for
//                            the system's store)
//
// Every test process lets its sockets connect only to this machine.
#include "net_peer.h"

#include <fcntl.h>
#include <jsapi.h>
#include <js/CharacterEncoding.h>
#include <js/JSON.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "jsb_kept_values.h"
#include "jsb_proxy.h"
#include "jsb_socketio.h"
#include "network/SocketIO.h"
#include "network/WebSocket.h"
#include "test_host.h"

namespace testnet {

// Stopping first empties the collected lines and the port, so a "listening" line left by an
// earlier program cannot satisfy the wait below. A failed pipe or fork gives 0 with nothing left
// running.
int Peer::start(const std::string& script) {
  stop();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 0;
  std::string path = std::string(LORVENHALL_SOURCE_DIR) + "/tests/net/" + script;
  std::string modules = std::string(LORVENHALL_SOURCE_DIR) + "/tests/node_modules";
  pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output becomes the pipe's write end. Both original descriptors are then
    // surplus and are closed before the exec, which would otherwise pass them on to node.
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // Set after the fork, so the test process keeps its own environment unchanged.
    setenv("NODE_PATH", modules.c_str(), 1);
    execlp("node", "node", path.c_str(), static_cast<char*>(nullptr));
    // Reached when the exec failed. _exit skips the atexit handlers and static destructors that
    // the fork copied from the test process.
    _exit(127);
  }
  // With the parent's copy closed, the pipe can report end of file once the child side is gone.
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return 0;
  }
  _pid = pid;
  _out = pipeFds[0];
  // Reads must not block: readAvailable drains the pipe until read has nothing more to give, which
  // would otherwise hang between two lines.
  fcntl(_out, F_SETFL, fcntl(_out, F_GETFL) | O_NONBLOCK);
  if (!waitForLine("\"listening\"", 10000)) {
    stop();
    return 0;
  }
  for (const std::string& line : _lines) {
    // The searched text is 7 characters long, so at + 7 is where the number begins.
    // {"event":"listening","port":4321} gives 4321, because atoi stops at the brace. If several
    // lines carry a port, the last one counts.
    size_t at = line.find("\"port\":");
    if (at != std::string::npos) _port = std::atoi(line.c_str() + at + 7);
  }
  return _port;
}

void Peer::stop() {
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    // 200 rounds of 10 ms make the two seconds. waitpid with WNOHANG returns 0 while the child
    // still runs; once it is reaped, _pid becomes 0 so that the kill below is not sent to a number
    // the system may have given to another process.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
        _pid = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (_pid > 0) {
      kill(_pid, SIGKILL);
      // SIGKILL cannot be ignored, so this blocking wait is short and leaves no zombie behind.
      waitpid(_pid, nullptr, 0);
    }
  }
  _pid = 0;
  if (_out >= 0) close(_out);
  _out = -1;
  _port = 0;
  _partial.clear();
  _lines.clear();
}

void Peer::readAvailable() {
  if (_out < 0) return;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(_out, buffer, sizeof buffer);
    // 0 means end of file and -1 nothing to read for now, or an error. Both end the drain and
    // leave the descriptor open.
    if (got <= 0) break;
    _partial.append(buffer, static_cast<size_t>(got));
  }
  size_t end;
  // Complete lines move to _lines without their newline. An unfinished tail stays in _partial
  // until a later read brings the rest.
  while ((end = _partial.find('\n')) != std::string::npos) {
    _lines.push_back(_partial.substr(0, end));
    _partial.erase(0, end + 1);
  }
}

// The reference is to the member itself, so a later call can add to it and stop() empties it.
const std::vector<std::string>& Peer::lines() {
  readAvailable();
  return _lines;
}

bool Peer::waitForLine(const std::string& text, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The lines are checked before the time is, so even a wait of 0 ms looks once. Each round
  // searches from the start, which means a line printed before the call also counts.
  do {
    for (const std::string& line : lines())
      if (line.find(text) != std::string::npos) return true;
    if (_out >= 0) {
      pollfd fd{_out, POLLIN, 0};
      // Wakes early when output arrives, and otherwise after 20 ms so that the deadline is looked
      // at again.
      poll(&fd, 1, 20);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

}  // namespace testnet

namespace {

// Sockets of test processes stay on this machine.
const bool s_loopbackOnly = [] {
  cocos2d::network::WebSocket::setAllowedHosts({"127.0.0.1", "localhost", "::1"});
  return true;
}();

testnet::Peer& scriptPeer() {
  static testnet::Peer* peer = [] {
    // Allocated and not deleted, so no static destructor ends the program; the exit handler does
    // that instead.
    auto* made = new testnet::Peer();
    std::atexit([] { scriptPeer().stop(); });
    return made;
  }();
  return *peer;
}

bool start(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString text(cx, JS::ToString(cx, args.get(0)));
  if (!text) return false;
  JS::UniqueChars script = JS_EncodeStringToUTF8(cx, text);
  if (!script) return false;
  int port = scriptPeer().start(script.get());
  if (!port) {
    JS_ReportErrorASCII(cx, "testNet.start: the peer did not start (is tests/node_modules installed?)");
    return false;
  }
  args.rval().setInt32(port);
  return true;
}

// Joins the raw lines into one array text and parses it once: {"a":1} and {"b":2} become
// [{"a":1},{"b":2}], and no lines give []. A single line that is not JSON makes the whole call
// throw.
bool lines(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string json = "[";
  for (const std::string& line : scriptPeer().lines()) {
    if (json.size() > 1) json += ",";
    json += line;
  }
  json += "]";
  JS::RootedString source(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(json.data(), json.size())));
  if (!source) return false;
  return JS_ParseJSON(cx, source, args.rval());
}

bool stop(JSContext* cx, unsigned argc, JS::Value* vp) {
  scriptPeer().stop();
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool sleepMs(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double ms = 0;
  if (argc > 0 && !JS::ToNumber(cx, args[0], &ms)) return false;
  // NaN and negative numbers fail the test and do not sleep. The limit is applied before the cast,
  // so a huge number cannot overflow the int; 2.7 becomes 2.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(std::min(ms, 1000.0))));
  args.rval().setUndefined();
  return true;
}

bool liveSockets(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setInt32(cocos2d::network::WebSocket::liveConnectionCount());
  return true;
}

bool counts(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::RootedObject out(cx, JS_NewPlainObject(cx));
  if (!out) return false;
  const std::pair<const char*, double> values[] = {
      {"sockets", cocos2d::network::WebSocket::liveConnectionCount()},
      {"sioClients", cocos2d::network::SocketIO::liveClientCount()},
      {"sioObjects", static_cast<double>(jsb_socketio_live_count())},
      {"proxies", static_cast<double>(jsb_proxy_count())},
      {"keptValues", static_cast<double>(jsb_kept_values_count())},
  };
  for (const auto& [name, value] : values)
    if (!JS_DefineProperty(cx, out, name, value, JSPROP_ENUMERATE)) return false;
  JS::CallArgsFromVp(argc, vp).rval().setObject(*out);
  return true;
}

bool trustCa(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString text(cx, JS::ToString(cx, args.get(0)));
  if (!text) return false;
  JS::UniqueChars path = JS_EncodeStringToUTF8(cx, text);
  if (!path) return false;
  cocos2d::network::WebSocket::setTrustedCaFile(path.get());
  args.rval().setUndefined();
  return true;
}

const JSFunctionSpec kNetFunctions[] = {
    JS_FN("start", start, 1, 0),          JS_FN("lines", lines, 0, 0),
    JS_FN("stop", stop, 0, 0),            JS_FN("sleep", sleepMs, 1, 0),
    JS_FN("liveSockets", liveSockets, 0, 0), JS_FN("counts", counts, 0, 0),
    JS_FN("trustCa", trustCa, 1, 0),      JS_FS_END,
};

void installTestNet(JSContext* cx, JS::HandleObject global) {
  (void)s_loopbackOnly;
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kNetFunctions) || !JS_DefineProperty(cx, global, "testNet", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addTestNet(&installTestNet);

}  // namespace
