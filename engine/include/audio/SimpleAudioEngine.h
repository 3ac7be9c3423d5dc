#pragma once
// The simple audio engine: one background track and any number of effects.
// There is no audio device behind it here; it keeps the playing state that
// scripts can observe.
#include <map>
#include <string>

namespace CocosDenshion {

class SimpleAudioEngine {
 public:
  static SimpleAudioEngine* getInstance();
  static void end();

  void playBackgroundMusic(const char* filePath, bool loop = false);
  void stopBackgroundMusic(bool releaseData = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const { return _musicState == State::Playing; }
  bool isBackgroundMusicPaused() const { return _musicState == State::Paused; }

  unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                          float gain = 1.0f);
  void pauseEffect(unsigned int soundId);
  void resumeEffect(unsigned int soundId);
  void stopEffect(unsigned int soundId);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  bool isEffectPaused(unsigned int soundId) const;

 private:
  enum class State { Stopped, Playing, Paused };
  std::string _music;
  State _musicState = State::Stopped;
  std::map<unsigned int, State> _effects;
  unsigned int _nextEffectId = 1;
};

}  // namespace CocosDenshion
