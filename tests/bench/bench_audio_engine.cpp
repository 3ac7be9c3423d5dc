// Cost of starting and stopping a sound of the audio engine:
//   BM_PlayStopScript  jsb.AudioEngine.play2d then stop of a cached 0.3 s
//                      file, from a script loop
//   BM_PlayStopNative  the same through cocos2d::experimental::AudioEngine
// Each iteration is 1,000 play-stop pairs; items/s is pairs/s. The file is
// written (libsndfile) into the test host's scratch directory.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "bench_support.h"
#include "test_host.h"

using cocos2d::experimental::AudioEngine;

namespace {

constexpr int kPairs = 1000;
bool g_ready = false;
std::string g_path;

const char* kSetup = R"(
  var bench = {
    playStop: function (n) {
      for (var i = 0; i < n; i++) jsb.AudioEngine.stop(jsb.AudioEngine.play2d("bench_tone.wav"));
    },
  };
  jsb.AudioEngine.preload("bench_tone.wav");
)";

bool prepare() {
  if (g_ready) return true;
  if (!testhost::start()) return false;
  g_path = testhost::scratchDir() + "bench_tone.wav";
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(g_path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<float> samples(22050 * 3 / 10);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.4f * std::sin(2 * M_PI * 440 * i / 22050.0);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  g_ready = testhost::prepareScript(kSetup, "bench_audio_engine");
  return g_ready;
}

void BM_PlayStopScript(benchmark::State& state) { benchsupport::callEach(state, prepare(), "playStop", kPairs); }

void BM_PlayStopNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  AudioEngine::preload("bench_tone.wav");
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) AudioEngine::stop(AudioEngine::play2d("bench_tone.wav"));
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK(BM_PlayStopScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayStopNative)->Unit(benchmark::kMillisecond);

}  // namespace
