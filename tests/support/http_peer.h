#pragma once
// The loopback HTTP peer of the network tests (tests/peers/http_peer.js),
// run by Node on 127.0.0.1 and stopped by the tests; a process runs at most
// one at a time. It also ends by itself when this process goes away (its
// standard input closes).
namespace testhost {

struct HttpPeer {
  int port = 0;         // where it listens
  int refusedPort = 0;  // a port on 127.0.0.1 that nothing listens on
};

// Starts the peer unless it runs already; false when it did not say it was
// ready within ten seconds.
bool startHttpPeer(HttpPeer* out);
void stopHttpPeer();

}  // namespace testhost
