/*
 * Holds the process-wide OpenAL device and context behind a user count, and turns sound files into
 * OpenAL buffers with libsndfile. The first acquireDevice opens the device and the last
 * releaseDevice closes it. decodeToBuffer reads a whole file as 16-bit samples in memory, then
 * hands them to OpenAL if a context exists.
 */
#include "AudioShared.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace cocos2d {
namespace audio {

namespace {
ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
int s_users = 0;

// Longest file decoded: ten minutes of 48 kHz stereo.
constexpr sf_count_t kMaxFrames = 48000LL * 60 * 10;
}  // namespace

bool acquireDevice() {
  if (!s_context) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // s_device and s_context are set only once everything has worked, so a failed attempt leaves
    // nothing behind and the next call tries again.
    if (!context || !alcMakeContextCurrent(context)) {
      if (context) alcDestroyContext(context);
      alcCloseDevice(device);
      return false;
    }
    s_device = device;
    s_context = context;
  }
  ++s_users;
  return true;
}

void releaseDevice() {
  // Ignores a release without a matching acquire, and any release but the last.
  if (s_users <= 0 || --s_users > 0) return;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s_context);
  alcCloseDevice(s_device);
  s_context = nullptr;
  s_device = nullptr;
}

std::string fullPathOf(const std::string& filePath) {
  if (filePath.empty()) return {};
  FileUtils* files = FileUtils::getInstance();
  std::string path = files->fullPathForFilename(filePath);
  return !path.empty() && files->isFileExist(path) ? path : std::string();
}

Decoded decodeToBuffer(const std::string& path, const char* what) {
  Decoded result;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    log("%s: cannot decode \"%s\": %s", what, logName(path).c_str(), sf_strerror(nullptr));
    return result;
  }
  // The limits are checked before the sample memory is reserved, as its size comes from the file's
  // header.
  bool usable = info.frames > 0 && info.frames <= kMaxFrames && (info.channels == 1 || info.channels == 2) &&
                info.samplerate > 0;
  std::vector<short> samples;
  if (usable) {
    samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_count_t got = sf_readf_short(file, samples.data(), info.frames);
    // Keeps only the frames really read, so a truncated file plays, and is timed, as far as it
    // goes.
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0) * info.channels));
    usable = got > 0;
  }
  sf_close(file);
  if (!usable) {
    log("%s: cannot decode \"%s\" (%d channels, %lld frames)", what, logName(path).c_str(), info.channels,
        static_cast<long long>(info.frames));
    return result;
  }
  // 88200 stereo samples are 44100 frames, which at 44100 Hz last 1 second.
  result.duration = static_cast<double>(samples.size() / info.channels) / info.samplerate;
  if (!s_context) {
    result.buffer = 1;  // a stand-in id without a device
    return result;
  }
  ALuint buffer = 0;
  // Drops older errors, so the check below covers only the two buffer calls.
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(short)), info.samplerate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    log("%s: OpenAL refused the data of \"%s\"", what, logName(path).c_str());
    return result;
  }
  result.buffer = buffer;
  return result;
}

}  // namespace audio
}  // namespace cocos2d
