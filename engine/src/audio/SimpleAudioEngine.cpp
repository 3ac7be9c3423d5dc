#include "audio/SimpleAudioEngine.h"

namespace CocosDenshion {

namespace {
SimpleAudioEngine* s_engine = nullptr;
}

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
  if (!s_engine) s_engine = new SimpleAudioEngine();
  return s_engine;
}

void SimpleAudioEngine::end() {
  delete s_engine;
  s_engine = nullptr;
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
  _music = filePath ? filePath : "";
  _musicState = State::Playing;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) { _musicState = State::Stopped; }

void SimpleAudioEngine::pauseBackgroundMusic() {
  if (_musicState == State::Playing) _musicState = State::Paused;
}

void SimpleAudioEngine::resumeBackgroundMusic() {
  if (_musicState == State::Paused) _musicState = State::Playing;
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
  unsigned int id = _nextEffectId++;
  _effects[id] = State::Playing;
  return id;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
  auto it = _effects.find(soundId);
  if (it != _effects.end() && it->second == State::Playing) it->second = State::Paused;
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
  auto it = _effects.find(soundId);
  if (it != _effects.end() && it->second == State::Paused) it->second = State::Playing;
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) { _effects.erase(soundId); }

void SimpleAudioEngine::pauseAllEffects() {
  for (auto& effect : _effects)
    if (effect.second == State::Playing) effect.second = State::Paused;
}

void SimpleAudioEngine::resumeAllEffects() {
  for (auto& effect : _effects)
    if (effect.second == State::Paused) effect.second = State::Playing;
}

void SimpleAudioEngine::stopAllEffects() { _effects.clear(); }

bool SimpleAudioEngine::isEffectPaused(unsigned int soundId) const {
  auto it = _effects.find(soundId);
  return it != _effects.end() && it->second == State::Paused;
}

}  // namespace CocosDenshion
