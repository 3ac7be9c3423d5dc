// sys.localStorage: setItem then getItem of a 100-byte value from script,
// against the same two calls of the engine's store in C++ (goal: the script
// pair at most 1.5 times the C++ pair). Both use the host's store (the test
// host's writable path).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "storage/LocalStorage.h"
#include "test_host.h"

namespace {

constexpr int kPairs = 100;

const char* kSetup = R"(
var bench = {
  setGet: function (n) {
    var store = sys.localStorage, value = "v".repeat(100);
    for (var i = 0; i < n; i++) {
      store.setItem("bench key", value);
      store.getItem("bench key");
    }
  },
};
)";

bool prepare() { return testhost::prepareScript(kSetup, "bench_storage", nullptr); }

void BM_SetGetFromScript(benchmark::State& state) { benchsupport::callEach(state, prepare(), "setGet", kPairs); }

void BM_SetGetInCpp(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  const std::string value(100, 'v');
  std::string out;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      localStorageSetItem("bench key", value);
      localStorageGetItem("bench key", &out);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

}  // namespace

BENCHMARK(BM_SetGetFromScript);
BENCHMARK(BM_SetGetInCpp);
