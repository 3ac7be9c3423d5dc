// Audio in tests: before anything opens an audio device, every test process
// points OpenAL Soft at its wave-file output (a file of its own), so the
// engine's real decoding and mixing run without a sound card and a test
// can look at what was played.
//
//   audioCapture.bytes()            sample bytes written so far
//   audioCapture.loudFrames(from)   frames after byte `from` that are not silence
//   audioCapture.wait(ms)           lets the mixer run (real time) for `ms` ms
#include <jsapi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio_capture.h"
#include "test_host.h"

namespace {

struct Capture {
  std::string config, wave;
  Capture() {
    if (std::getenv("ALSOFT_CONF")) return;  // the caller chose the output
    std::string stem = "/tmp/lorvenhall-audio-" + std::to_string(getpid());
    config = stem + ".conf";
    wave = stem + ".wav";
    std::ofstream out(config);
    out << "drivers = wave\nfrequency = 22050\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " << wave
        << "\n";
    out.close();
    setenv("ALSOFT_CONF", config.c_str(), 1);
  }
  ~Capture() {
    if (!config.empty()) std::remove(config.c_str());
    if (!wave.empty()) std::remove(wave.c_str());
  }
};

Capture& capture() {
  static Capture c;
  return c;
}
// Made before main, so before any audio device is opened.
const Capture& s_capture = capture();

constexpr long kHeader = 44;  // RIFF header of the wave output

std::vector<char> readWave() {
  std::ifstream in(capture().wave, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool bytes(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(testaudio::capturedBytes()));
  return true;
}

bool loudFrames(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double from = 0;
  if (argc > 0 && !JS::ToNumber(cx, args[0], &from)) return false;
  args.rval().setNumber(static_cast<double>(testaudio::loudFramesAfter(static_cast<long>(from))));
  return true;
}

bool wait(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double ms = 0;
  if (argc > 0 && !JS::ToNumber(cx, args[0], &ms)) return false;
  testaudio::waitMs(static_cast<int>(ms));
  args.rval().setUndefined();
  return true;
}

const JSFunctionSpec kAudioFunctions[] = {
    JS_FN("bytes", bytes, 0, 0),
    JS_FN("loudFrames", loudFrames, 1, 0),
    JS_FN("wait", wait, 1, 0),
    JS_FS_END,
};

void installAudioCapture(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kAudioFunctions) || !JS_DefineProperty(cx, global, "audioCapture", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addAudioCapture(&installAudioCapture);

}  // namespace

namespace testaudio {

bool capturing() { return !capture().wave.empty(); }

long capturedBytes() {
  struct stat st;
  if (stat(capture().wave.c_str(), &st) != 0) return 0;
  long size = static_cast<long>(st.st_size) - kHeader;
  return size > 0 ? size : 0;
}

long loudFramesAfter(long fromByte) {
  std::vector<char> data = readWave();
  long loud = 0;
  // Stereo 16-bit frames of 4 bytes; "loud" is above the dither of silence.
  for (long at = kHeader + std::max(0L, fromByte) / 4 * 4; at + 4 <= static_cast<long>(data.size()); at += 4) {
    auto left = static_cast<short>((static_cast<unsigned char>(data[at + 1]) << 8) | static_cast<unsigned char>(data[at]));
    auto right =
        static_cast<short>((static_cast<unsigned char>(data[at + 3]) << 8) | static_cast<unsigned char>(data[at + 2]));
    if (std::abs(left) > 200 || std::abs(right) > 200) ++loud;
  }
  return loud;
}

// Waits `ms` of real time and, when the output is captured and a device is
// writing it, until the mixer has written that much sound too: a mixer
// thread held back by a busy machine catches up before the test looks (at
// most 5 s more; an output that stops growing for 250 ms has no device). The
// wave output goes through a stdio buffer, so up to one buffer may not show.
void waitMs(int ms) {
  if (ms <= 0) return;
  ms = std::min(ms, 5000);
  using Clock = std::chrono::steady_clock;
  long last = capturing() ? capturedBytes() : 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (!capturing()) return;
  constexpr long kBytesPerMs = 22050 * 4 / 1000;  // stereo 16-bit at 22050 Hz
  constexpr long kUnflushed = 4096;
  const long wanted = last + ms * kBytesPerMs - kUnflushed;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  auto grew = Clock::now();
  for (long now = capturedBytes(); now < wanted; now = capturedBytes()) {
    if (now != last) {
      last = now;
      grew = Clock::now();
    }
    if (Clock::now() > deadline || Clock::now() - grew > std::chrono::milliseconds(250)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace testaudio
