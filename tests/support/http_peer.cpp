/*
 * Runs the Node peer as a child process and keeps its pid, its standard input and its ports in
 * globals, so a second start hands back the ports of the one running. startHttpPeer forks, then
 * waits for the line that names the ports; stopHttpPeer ends the child, reaps it and clears the
 * globals, which lets a later start launch another.
 */
#include "http_peer.h"

#include "test_host.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testhost {
namespace {

pid_t g_pid = 0;
int g_stdin = -1;
HttpPeer g_peer;

// The first line the peer prints, within `ms` milliseconds.
bool readLine(int fd, std::string* line, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char c;
  for (;;) {
    // The time left is worked out anew for each byte, so a peer that prints slowly does not
    // stretch the wait past the deadline.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    if (read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
    *line += c;
  }
}

}  // namespace

bool startHttpPeer(HttpPeer* out) {
  if (g_pid > 0) {
    *out = g_peer;
    return true;
  }
  int in[2], outPipe[2];
  if (pipe(in) != 0) return false;
  if (pipe(outPipe) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  const std::string script = LORVENHALL_SOURCE_DIR "/tests/peers/http_peer.js";
  const std::string files = scratchDir();  // this process's (named after its pid): taken before the fork
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(outPipe[1], 1);
    close(in[0]);
    close(in[1]);
    close(outPipe[0]);
    close(outPipe[1]);
    setenv("HTTP_PEER_FILES", files.c_str(), 1);
    execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
    // Reached when exec fails, as without Node on the path; _exit skips the exit handlers and
    // stream flushes the child copied from its parent.
    _exit(127);
  }
  close(in[0]);
  close(outPipe[1]);
  if (pid < 0) {
    close(in[1]);
    close(outPipe[0]);
    return false;
  }
  g_pid = pid;
  g_stdin = in[1];
  // A function-local static runs its initializer once, so restarts do not register the handler
  // again.
  static const bool stopsAtExit = std::atexit(stopHttpPeer) == 0;
  (void)stopsAtExit;
  std::string line;
  bool ready = readLine(outPipe[0], &line, 10000) &&
               sscanf(line.c_str(), "ready %d %d", &g_peer.port, &g_peer.refusedPort) == 2;
  close(outPipe[0]);
  if (!ready) {
    fprintf(stderr, "the HTTP peer did not start (%s)\n", line.c_str());
    stopHttpPeer();
    return false;
  }
  *out = g_peer;
  return true;
}

void stopHttpPeer() {
  if (g_pid <= 0) return;
  close(g_stdin);
  kill(g_pid, SIGTERM);
  int status = 0;
  waitpid(g_pid, &status, 0);
  g_pid = 0;
  g_stdin = -1;
  g_peer = HttpPeer{};
}

}  // namespace testhost
