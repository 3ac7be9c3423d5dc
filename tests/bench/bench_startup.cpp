// Start-up cost.
//   BM_ProcessStartToClose: the real program from exec to exit, with a main
//     script that closes at once (needs a display: run under xvfb-run).
//   BM_RelaunchInProcess: a full relaunch inside one process (teardown, new
//     context, jsb_prepare.js, every registrar, jsb_boot.js, main.js).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ScriptingCore.h"
#include "test_host.h"

// Times starting the program in two ways: a child process spawned in a temporary game directory
// and waited for, and repeated calls of rebootEngine on a host started beforehand in this process.
// A failed setup is reported through SkipWithError before any timing.
extern char** environ;

static void BM_ProcessStartToClose(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  char dirTemplate[] = "/tmp/lorvenhall-bench-XXXXXX";
  std::string dir = mkdtemp(dirTemplate);
  // The single quotes close before *.js, so the shell still expands the pattern while the paths
  // stay quoted.
  std::string setup = "mkdir -p '" + dir + "/script' && cp '" LORVENHALL_SOURCE_DIR "/game/script/'*.js '" + dir +
                      "/script/' && echo 'close();' > '" + dir + "/main.js'";
  if (system(setup.c_str()) != 0) {
    state.SkipWithError("could not prepare the game directory");
    return;
  }
  std::string program = LORVENHALL_BINARY_DIR "/bin/lorvenhall";
  for (auto _ : state) {
    pid_t pid;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child changes directory, so it starts beside the main.js written above.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("spawn failed");
      break;
    }
    int status = 0;
    // Waiting here makes the timed iteration last until the child exits, and reaps it.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // Death by a signal counts as failure too; WEXITSTATUS means something only after a normal
    // exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
  // Also reached after a break in the loop.
  std::string cleanup = "rm -rf '" + dir + "'";
  if (system(cleanup.c_str()) != 0) state.SkipWithError("cleanup failed");
}
BENCHMARK(BM_ProcessStartToClose)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_RelaunchInProcess(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  for (auto _ : state) ScriptingCore::shared()->rebootEngine();
}
BENCHMARK(BM_RelaunchInProcess)->Unit(benchmark::kMillisecond);
