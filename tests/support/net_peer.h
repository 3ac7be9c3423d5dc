#pragma once
// Network peers for tests: a Node program of tests/net/ started on
// 127.0.0.1 (a free port) with the packages of tests/node_modules, and
// stopped again. The program prints one JSON line per thing it saw; its
// first line is {"event":"listening","port":N}.
#include <string>
#include <vector>

namespace testnet {

class Peer {
 public:
  Peer() = default;
  ~Peer() { stop(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Starts tests/net/<script>; the port it listens on, or 0 (after at most
  // ten seconds) when it did not start.
  int start(const std::string& script);
  // Ends the program (and waits for it, at most two seconds).
  void stop();
  bool running() const { return _pid > 0; }
  int port() const { return _port; }
  // Every line printed so far.
  const std::vector<std::string>& lines();
  // Waits (at most `ms`) until a line containing `text` has been printed.
  bool waitForLine(const std::string& text, int ms = 5000);

 private:
  void readAvailable();
  int _pid = 0;
  int _out = -1;
  int _port = 0;
  std::string _partial;
  std::vector<std::string> _lines;
};

}  // namespace testnet
