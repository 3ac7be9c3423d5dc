/*
 * Runs a callback in a forked copy of the process and brings its report back through a pipe; that
 * copy can also detach its mounts.
 */
#include "child_checks.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testhost {

std::string inChild(const std::function<std::string()>& checks) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    const std::string report = checks();
    const bool ok = write(pipeFds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    // _exit skips the exit handlers and static destructors copied from the parent.
    _exit(ok ? 0 : 1);
  }
  // The parent's write end has to be closed before reading, since read sees the end of the pipe
  // only when no write end is open.
  close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child ended with status " + std::to_string(status) + ")";
  return report;
}

std::string privateMounts() {
  if (unshare(CLONE_NEWNS) != 0) return std::string("mount: unshare: ") + strerror(errno);
  // A new namespace alone can still pass mounts back to the old one; recursive private propagation
  // stops that.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mount: private: ") + strerror(errno);
  return "";
}

}  // namespace testhost
