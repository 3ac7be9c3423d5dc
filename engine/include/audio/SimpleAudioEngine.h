#pragma once
// The simple audio engine: one background track and any number of effects,
// played through OpenAL (OpenAL Soft) from files decoded with libsndfile
// (WAV, OGG and the other formats it reads). Without an audio device the
// engine keeps working silently.
#include <map>
#include <string>

namespace CocosDenshion {

class SimpleAudioEngine {
 public:
  static SimpleAudioEngine* getInstance();
  // The engine when one exists (null otherwise; never makes one).
  static SimpleAudioEngine* peekInstance();
  // Stops everything and destroys the engine; the next getInstance makes a new one.
  static void end();

  // --- background music (one track) ---
  void preloadBackgroundMusic(const char* filePath);
  void playBackgroundMusic(const char* filePath, bool loop = false);
  // Stops the track; releaseData also drops its decoded data.
  void stopBackgroundMusic(bool releaseData = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  // Plays the track again from its start.
  void rewindBackgroundMusic();
  // Whether a track is loaded (preloaded or played) and would play.
  bool willPlayBackgroundMusic() const;
  bool isBackgroundMusicPlaying() const;
  bool isBackgroundMusicPaused() const;
  float getBackgroundMusicVolume() const { return _musicVolume; }
  void setBackgroundMusicVolume(float volume);

  // --- effects ---
  // The new effect's id (never 0), or 0 when the file cannot be played.
  unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                          float gain = 1.0f);
  void pauseEffect(unsigned int soundId);
  void resumeEffect(unsigned int soundId);
  void stopEffect(unsigned int soundId);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  bool isEffectPaused(unsigned int soundId) const;
  // Playing or paused (an effect that played to its end is gone).
  bool isEffectPlaying(unsigned int soundId) const;
  void preloadEffect(const char* filePath);
  // Stops the effects playing the file and drops its decoded data.
  void unloadEffect(const char* filePath);
  float getEffectsVolume() const { return _effectsVolume; }
  void setEffectsVolume(float volume);

  // Whether an audio device is open.
  bool hasDevice() const { return _context != nullptr; }
  // Decoded files held (music and effects).
  size_t loadedFileCount() const { return _buffers.size(); }

 private:
  SimpleAudioEngine();
  ~SimpleAudioEngine();
  SimpleAudioEngine(const SimpleAudioEngine&) = delete;
  SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

  struct Effect {
    unsigned int source = 0;
    std::string path;
    float gain = 1.0f;
    bool paused = false;
  };
  // The OpenAL buffer of a file, decoded on first use; 0 when it cannot be.
  unsigned int bufferFor(const std::string& filePath);
  void dropBuffer(const std::string& path);
  // Forgets effects whose sources have played to their end.
  void sweepEffects();
  void applyMusicGain();

  void* _context = nullptr;
  std::map<std::string, unsigned int> _buffers;  // full path -> buffer (1 without a device)
  std::string _musicPath;
  unsigned int _musicSource = 0;
  bool _musicLoop = false;
  bool _musicPlaying = false;  // the state without a device
  bool _musicPaused = false;
  float _musicVolume = 1.0f;
  float _effectsVolume = 1.0f;
  std::map<unsigned int, Effect> _effects;
  unsigned int _nextEffectId = 1;
};

}  // namespace CocosDenshion
