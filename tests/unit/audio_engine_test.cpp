// The simple audio engine's native side: decoding with libsndfile (WAV and
// OGG Vorbis), playing through OpenAL Soft into the test process's wave
// output, effects ending by themselves, the decoded-data cache.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "audio_capture.h"

using CocosDenshion::SimpleAudioEngine;

namespace {

// A 0.2 s 660 Hz tone written as OGG Vorbis (mono, 22050 Hz).
std::string writeOgg() {
  // The process id in the name keeps test processes running side by side from writing the same
  // file.
  std::string path = "/tmp/lorvenhall-tone-" + std::to_string(getpid()) + ".ogg";
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  // 22050 / 5 gives 4410 samples, 0.2 s at this rate. With one channel a sample is also a frame,
  // so the vector's size serves as the frame count for the write below.
  std::vector<float> samples(22050 / 5);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(2 * M_PI * 660 * i / 22050.0);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return path;
}

}  // namespace

// Outside the anonymous namespace: the generated test classes derive from it.
class AudioEngineTest : public ::testing::Test {
 protected:
  // The cache test expects exact file counts, so nothing that an earlier test loaded may stay
  // behind in the shared engine.
  void TearDown() override { SimpleAudioEngine::end(); }
};

TEST_F(AudioEngineTest, OggEffectIsDecodedPlayedAndEnds) {
  ASSERT_TRUE(testaudio::capturing());
  std::string ogg = writeOgg();
  SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
  ASSERT_TRUE(audio->hasDevice());
  // Taken before the effect starts, so that only output captured from here on is counted as loud.
  long mark = testaudio::capturedBytes();
  unsigned int id = audio->playEffect(ogg.c_str());
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(audio->isEffectPlaying(id));
  testaudio::waitMs(500);
  EXPECT_FALSE(audio->isEffectPlaying(id)) << "a 0.2 s effect has ended";
  long loud = testaudio::loudFramesAfter(mark);
  // The clip holds 4410 frames at its own rate. The window of 2001 to 5999 loud frames fails on
  // silence, on a clip cut short by more than half, and on one played twice.
  EXPECT_GT(loud, 2000);
  EXPECT_LT(loud, 6000);
  std::remove(ogg.c_str());
}

TEST_F(AudioEngineTest, DecodedFilesAreCachedUntilUnloaded) {
  SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
  audio->preloadEffect("audio/tone.wav");
  audio->preloadEffect("audio/tone.wav");
  EXPECT_EQ(audio->loadedFileCount(), 1u);
  // Looped, so the effect cannot end by itself: when it no longer plays below, unloading its file
  // is what stopped it.
  unsigned int id = audio->playEffect("audio/tone.wav", true);
  EXPECT_TRUE(audio->isEffectPlaying(id));
  audio->unloadEffect("audio/tone.wav");
  EXPECT_FALSE(audio->isEffectPlaying(id));
  EXPECT_EQ(audio->loadedFileCount(), 0u);
  // An id of 0 means that nothing was started. The last count shows that a failed decode leaves no
  // entry in the cache either.
  EXPECT_EQ(audio->playEffect("audio/broken.wav"), 0u);
  EXPECT_EQ(audio->playEffect(nullptr), 0u);
  EXPECT_EQ(audio->loadedFileCount(), 0u);
}

TEST_F(AudioEngineTest, PausedEffectsStayUntilResumedOrStopped) {
  SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
  unsigned int id = audio->playEffect("audio/tone.wav");
  audio->pauseEffect(id);
  // Gives the effect time to run on, had pausing not held it.
  testaudio::waitMs(400);
  EXPECT_TRUE(audio->isEffectPaused(id));
  EXPECT_TRUE(audio->isEffectPlaying(id)) << "a paused effect does not end";
  audio->resumeEffect(id);
  EXPECT_FALSE(audio->isEffectPaused(id));
  audio->stopEffect(id);
  EXPECT_FALSE(audio->isEffectPlaying(id));
}
