#pragma once
// The audio engine: any number of sounds, each with its own audio ID, volume,
// loop flag, position and finish callback, played through OpenAL (OpenAL
// Soft, on the device the simple audio engine also uses) from files decoded
// with libsndfile and kept until uncached.
//
// Everything runs on the main thread. Finish callbacks and preload results
// are delivered by a per-frame update on the director's scheduler: a finish
// callback in the first frame after the sound has played to its end, a
// preload result in the frame after the call.
//
// Profiles limit how sounds play: a play with a profile registers a copy of
// it under its name, which the engine owns; at most maxInstances sounds of
// one profile play at once (0: no limit), and a play less than minDelay
// seconds after the profile's previous play is refused.
#include <functional>
#include <string>

namespace cocos2d {
namespace experimental {

class AudioProfile {
 public:
  std::string name;
  unsigned int maxInstances = 0;
  double minDelay = 0.0;  // seconds
};

class AudioEngine {
 public:
  enum class AudioState { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

  static const int INVALID_AUDIO_ID = -1;
  static const float TIME_UNKNOWN;
  // Most sounds that setMaxAudioInstance allows to play at once.
  static const int MAX_INSTANCES_LIMIT = 128;

  // Opens the device when it is not open; false without one.
  static bool lazyInit();
  // Stops every sound and frees the decoded files, profiles and callbacks;
  // the next call starts afresh.
  static void end();

  static AudioProfile* getDefaultProfile();
  // The audio ID (>= 0), or INVALID_AUDIO_ID when the file is missing or
  // cannot be decoded, or a limit refuses the play.
  static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                    const AudioProfile* profile = nullptr);

  static void setLoop(int audioID, bool loop);
  static bool isLoop(int audioID);
  static void setVolume(int audioID, float volume);
  static float getVolume(int audioID);
  static void pause(int audioID);
  static void pauseAll();
  static void resume(int audioID);
  static void resumeAll();
  static void stop(int audioID);
  static void stopAll();
  static bool setCurrentTime(int audioID, float sec);
  static float getCurrentTime(int audioID);
  static float getDuration(int audioID);
  // PLAYING or PAUSED; ERROR for an ID that is unknown, stopped or finished.
  static AudioState getState(int audioID);
  static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

  static int getMaxAudioInstance();
  static bool setMaxAudioInstance(int maxInstances);

  // Stops the file's sounds and drops its decoded data.
  static void uncache(const std::string& filePath);
  static void uncacheAll();

  static AudioProfile* getProfile(int audioID);
  static AudioProfile* getProfile(const std::string& profileName);

  // Decodes the file now; the callback gets whether it could, in a later frame.
  static void preload(const std::string& filePath) { preload(filePath, nullptr); }
  static void preload(const std::string& filePath, std::function<void(bool)> callback);

  // Whether the profile is one the engine owns (the default profile or a
  // registered copy).
  static bool ownsProfile(const AudioProfile* profile);
  // Called with each profile the engine owns just before it is freed.
  static void setProfileReleaseHook(std::function<void(AudioProfile*)> hook);

  // Sounds playing or paused (tests).
  static int getPlayingAudioCount();

  // The cap on all sounds together.
  static int _maxInstances;
};

}  // namespace experimental
}  // namespace cocos2d
