// The main of every benchmark program that has no setup of its own: the
// script engine is shut down (through the test host) before the process ends.
#include <benchmark/benchmark.h>

#include "test_host.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  testhost::stop();
  return 0;
}
