/*
 * Plays one background track on a reused OpenAL source, and any number of effects on a source
 * each, with buffers cached by full path for both. Without a device the engine still checks files,
 * hands out effect ids and keeps its playing and paused flags, but makes no sound. Nothing here
 * runs on a timer: ended effects are cleared by sweepEffects when an effect is played or paused.
 * Sources must let go of a buffer before dropBuffer deletes it.
 */
#include "audio/SimpleAudioEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "AudioShared.h"

namespace CocosDenshion {

using cocos2d::log;
using cocos2d::logName;

namespace {
SimpleAudioEngine* s_engine = nullptr;

std::string fullPathOf(const char* filePath) { return cocos2d::audio::fullPathOf(filePath ? filePath : ""); }

ALint sourceState(unsigned int source) {
  ALint state = AL_STOPPED;
  // Source 0 means none was created, and reads as stopped.
  if (source) alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

float nonNegative(float value) { return std::isnan(value) || value < 0 ? 0.0f : value; }
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
  if (!s_engine) {
    // The device is closed before the process ends.
    static bool endAtExit = std::atexit(&SimpleAudioEngine::end) == 0;
    (void)endAtExit;
    s_engine = new SimpleAudioEngine();
  }
  return s_engine;
}

SimpleAudioEngine* SimpleAudioEngine::peekInstance() { return s_engine; }

// May be called more than once, as deleting null does nothing. A later getInstance builds a new
// engine, while the exit handler is registered only the first time.
void SimpleAudioEngine::end() {
  delete s_engine;
  s_engine = nullptr;
}

SimpleAudioEngine::SimpleAudioEngine() {
  if (!cocos2d::audio::acquireDevice()) {
    log("SimpleAudioEngine: no audio device, playing silently");
    return;
  }
  // Set only after a successful acquire, so a non-null _context also tells the destructor that it
  // owes a release.
  _context = alcGetCurrentContext();
}

SimpleAudioEngine::~SimpleAudioEngine() {
  if (!_context) return;
  // Sources go first, since OpenAL will not delete a buffer still attached to one. The device is
  // released last because all these calls need its context.
  for (auto& entry : _effects) alDeleteSources(1, &entry.second.source);
  _effects.clear();
  if (_musicSource) alDeleteSources(1, &_musicSource);
  for (auto& entry : _buffers) alDeleteBuffers(1, &entry.second);
  _buffers.clear();
  cocos2d::audio::releaseDevice();
}

// --- decoding ------------------------------------------------------------------------------

unsigned int SimpleAudioEngine::bufferFor(const std::string& filePath) {
  std::string path = fullPathOf(filePath.c_str());
  if (path.empty()) {
    log("SimpleAudioEngine: cannot find \"%s\"", logName(filePath).c_str());
    return 0;
  }
  auto found = _buffers.find(path);
  if (found != _buffers.end()) return found->second;
  unsigned int buffer = cocos2d::audio::decodeToBuffer(path, "SimpleAudioEngine").buffer;
  // A failed decode is not cached, so the next request tries again.
  if (buffer) _buffers[path] = buffer;
  return buffer;
}

void SimpleAudioEngine::dropBuffer(const std::string& path) {
  auto found = _buffers.find(path);
  if (found == _buffers.end()) return;
  if (_context) alDeleteBuffers(1, &found->second);
  _buffers.erase(found);
}

// --- background music ------------------------------------------------------------------------

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
  // A successful preload makes this the current track for willPlayBackgroundMusic; a failed one
  // keeps the former path.
  if (bufferFor(filePath ? filePath : "")) _musicPath = fullPathOf(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
  // The old track stops even if the new file then cannot be loaded. Its buffer stays cached,
  // because false is passed.
  stopBackgroundMusic(false);
  unsigned int buffer = bufferFor(filePath ? filePath : "");
  if (!buffer) return;
  _musicPath = fullPathOf(filePath);
  _musicLoop = loop;
  _musicPaused = false;
  // Set before the device check, so that without a device the track still counts as playing until
  // it is stopped.
  _musicPlaying = true;
  if (!_context) return;
  // Made once and reused for every later track.
  if (!_musicSource) alGenSources(1, &_musicSource);
  alSourcei(_musicSource, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(_musicSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  applyMusicGain();
  alSourcePlay(_musicSource);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
  _musicPlaying = false;
  _musicPaused = false;
  if (_musicSource) {
    alSourceStop(_musicSource);
    // Detaches the buffer, which lets dropBuffer delete it below.
    alSourcei(_musicSource, AL_BUFFER, 0);
  }
  if (releaseData && !_musicPath.empty()) {
    dropBuffer(_musicPath);
    _musicPath.clear();
  }
}

void SimpleAudioEngine::pauseBackgroundMusic() {
  // A track that has ended by itself is not marked paused, so a later resume does not start it
  // again.
  if (!isBackgroundMusicPlaying()) return;
  _musicPaused = true;
  if (_musicSource) alSourcePause(_musicSource);
}

void SimpleAudioEngine::resumeBackgroundMusic() {
  if (!_musicPaused) return;
  _musicPaused = false;
  if (_musicSource) alSourcePlay(_musicSource);
}

void SimpleAudioEngine::rewindBackgroundMusic() {
  // _musicPlaying stays true when a track runs out, so rewinding restarts it. After
  // stopBackgroundMusic both flags are false and nothing happens.
  if (!_musicPlaying && !_musicPaused) return;
  _musicPaused = false;
  _musicPlaying = true;
  if (_musicSource) {
    alSourceRewind(_musicSource);
    alSourcePlay(_musicSource);
  }
}

// True while the data of the track last preloaded or played is still cached, whether or not it is
// playing now.
bool SimpleAudioEngine::willPlayBackgroundMusic() const { return !_musicPath.empty() && _buffers.count(_musicPath); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
  if (_musicPaused || !_musicPlaying) return false;
  // With a device, a track that is not looping ends by itself.
  return !_context || sourceState(_musicSource) == AL_PLAYING;
}

bool SimpleAudioEngine::isBackgroundMusicPaused() const { return _musicPaused; }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
  // Stored as given; negative values and NaN become 0 only in applyMusicGain.
  _musicVolume = volume;
  applyMusicGain();
}

void SimpleAudioEngine::applyMusicGain() {
  if (_musicSource) alSourcef(_musicSource, AL_GAIN, nonNegative(_musicVolume));
}

// --- effects ---------------------------------------------------------------------------------

void SimpleAudioEngine::sweepEffects() {
  // Frees the sources of effects that have ended. Without a device no effect ends by itself, so
  // entries stay until they are stopped or unloaded.
  if (!_context) return;
  for (auto it = _effects.begin(); it != _effects.end();) {
    if (!it->second.paused && sourceState(it->second.source) == AL_STOPPED) {
      alDeleteSources(1, &it->second.source);
      it = _effects.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns the id for the other effect calls, or 0 on failure. Sweeping first gives sources of
// ended effects back before a new one is asked for.
unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
  sweepEffects();
  std::string name = filePath ? filePath : "";
  unsigned int buffer = bufferFor(name);
  if (!buffer) return 0;
  Effect effect;
  effect.path = fullPathOf(filePath);
  // Kept without the master volume, so setEffectsVolume can work out the product again: gain 0.5
  // at volume 0.4 gives 0.2.
  effect.gain = gain;
  if (_context) {
    alGetError();
    alGenSources(1, &effect.source);
    if (alGetError() != AL_NO_ERROR) {
      log("SimpleAudioEngine: no OpenAL source left for \"%s\"", logName(name).c_str());
      return 0;
    }
    // Pan: a position on the unit circle in front of the listener.
    float x = std::isnan(pan) ? 0.0f : std::max(-1.0f, std::min(1.0f, pan));
    alSourcei(effect.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(effect.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // OpenAL accepts only a pitch above 0, so anything else plays at normal speed.
    alSourcef(effect.source, AL_PITCH, std::isnan(pitch) || pitch <= 0 ? 1.0f : pitch);
    // The position is taken relative to the listener, so the pan holds wherever the listener is.
    alSourcei(effect.source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Pan 0.6 gives x 0.6 and z -0.8, still at distance 1, so panning does not change the distance
    // loss. The clamp above keeps the root's argument from going negative. OpenAL positions only
    // mono buffers; stereo files ignore the pan.
    alSource3f(effect.source, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
    alSourcef(effect.source, AL_GAIN, nonNegative(gain * _effectsVolume));
    alSourcePlay(effect.source);
  }
  unsigned int id = _nextEffectId++;
  // 0 is the failure result, so the counter skips it when it wraps.
  if (_nextEffectId == 0) _nextEffectId = 1;
  _effects[id] = effect;
  return id;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
  // Removes ended effects first; one marked paused after its end would escape later sweeps and
  // start over on resume.
  sweepEffects();
  auto it = _effects.find(soundId);
  if (it == _effects.end() || it->second.paused) return;
  it->second.paused = true;
  if (it->second.source) alSourcePause(it->second.source);
}

// Needs no sweep, as sweepEffects leaves paused effects in place.
void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
  auto it = _effects.find(soundId);
  if (it == _effects.end() || !it->second.paused) return;
  it->second.paused = false;
  if (it->second.source) alSourcePlay(it->second.source);
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
  auto it = _effects.find(soundId);
  if (it == _effects.end()) return;
  if (it->second.source) {
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
  }
  _effects.erase(it);
}

void SimpleAudioEngine::pauseAllEffects() {
  sweepEffects();
  for (auto& entry : _effects) {
    if (entry.second.paused) continue;
    entry.second.paused = true;
    if (entry.second.source) alSourcePause(entry.second.source);
  }
}

void SimpleAudioEngine::resumeAllEffects() {
  for (auto& entry : _effects) {
    if (!entry.second.paused) continue;
    entry.second.paused = false;
    if (entry.second.source) alSourcePlay(entry.second.source);
  }
}

// Paused effects are removed too, and every id given out so far becomes unknown.
void SimpleAudioEngine::stopAllEffects() {
  for (auto& entry : _effects) {
    if (entry.second.source) {
      alSourceStop(entry.second.source);
      alDeleteSources(1, &entry.second.source);
    }
  }
  _effects.clear();
}

bool SimpleAudioEngine::isEffectPaused(unsigned int soundId) const {
  auto it = _effects.find(soundId);
  return it != _effects.end() && it->second.paused;
}

bool SimpleAudioEngine::isEffectPlaying(unsigned int soundId) const {
  auto it = _effects.find(soundId);
  if (it == _effects.end()) return false;
  // Paused effects count as playing. One that has run out gives false even before a sweep removes
  // it.
  return it->second.paused || !_context || sourceState(it->second.source) != AL_STOPPED;
}

void SimpleAudioEngine::preloadEffect(const char* filePath) { bufferFor(filePath ? filePath : ""); }

// Stops every effect using the file, whatever its id, so that their sources no longer hold the
// buffer.
void SimpleAudioEngine::unloadEffect(const char* filePath) {
  std::string path = fullPathOf(filePath);
  if (path.empty()) return;
  for (auto it = _effects.begin(); it != _effects.end();) {
    if (it->second.path == path) {
      if (it->second.source) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
      }
      it = _effects.erase(it);
    } else {
      ++it;
    }
  }
  // The music may be using the same buffer, so the current track's data is kept.
  if (path != _musicPath) dropBuffer(path);
}

// Applies to effects already playing as well as to later ones, each scaled by its own gain.
void SimpleAudioEngine::setEffectsVolume(float volume) {
  _effectsVolume = volume;
  for (auto& entry : _effects)
    if (entry.second.source) alSourcef(entry.second.source, AL_GAIN, nonNegative(entry.second.gain * volume));
}

}  // namespace CocosDenshion
