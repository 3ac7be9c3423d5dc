/*
 * Plays sounds under integer ids, each on its own OpenAL source, from buffers decoded once per
 * full path and shared between sounds. All state except the profile hook and the instance limit
 * sits in one heap object, made by the first call that needs it and destroyed by end(); lookups by
 * audio id do not create it. play2d checks the limits, decodes, starts a source and makes sure a
 * tick runs on the director's scheduler. The tick removes sounds that have run out, then runs
 * their finish callbacks and delivers the preload results queued since the tick before.
 */
#include "audio/AudioEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/CCEngineRoots.h"
#include "AudioShared.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "platform/CCCommon.h"

namespace cocos2d {
namespace experimental {

const float AudioEngine::TIME_UNKNOWN = -1.0f;
int AudioEngine::_maxInstances = 32;

namespace {

using FinishCallback = std::function<void(int, const std::string&)>;

struct ProfileHelper {
  AudioProfile profile;
  // Ids of the sounds still registered under this profile; their number is held against
  // maxInstances, and remove() takes ids out.
  std::list<int> audioIDs;
  // Until this is true lastPlay holds no real time, so minDelay cannot hold back the first play.
  bool played = false;
  std::chrono::steady_clock::time_point lastPlay;
};

struct Sound {
  ALuint source = 0;
  std::string filePath;  // as play2d was given it
  // Key into State::files. uncache compares this one, so different spellings of one file still
  // match.
  std::string fullPath;
  // Points into State::profiles or State::defaultProfile, whose entries last until end(), longer
  // than any sound.
  ProfileHelper* helper = nullptr;
  float volume = 1.0f;
  double duration = 0;
  // Kept here as well as in OpenAL, because finished() must not take a paused sound for an ended
  // one.
  bool paused = false;
  FinishCallback finish;
};

struct State {
  bool device = false;
  std::map<std::string, audio::Decoded> files;  // full path -> decoded data
  std::map<int, Sound> sounds;
  // Filled by play2d under the profile's name. Entries stay until end(), even with no sound left,
  // so minDelay still applies between separate plays.
  std::unordered_map<std::string, std::unique_ptr<ProfileHelper>> profiles;
  std::unique_ptr<ProfileHelper> defaultProfile;
  std::vector<std::pair<std::function<void(bool)>, bool>> preloaded;  // results not delivered yet
  int nextID = 0;
  Scheduler* scheduler = nullptr;  // retained while the engine ticks on it
};

State* s_state = nullptr;
std::function<void(AudioProfile*)> s_profileReleaseHook;
// Only its address is used; the value is never read.
char s_tickTarget;  // the engine's key on the scheduler

// Creates the state on first use. A failed device is remembered: the state stays with device
// false, and opening is tried again only after end() has deleted it.
State& state() {
  if (!s_state) {
    s_state = new State();
    s_state->device = audio::acquireDevice();
    if (!s_state->device) log("AudioEngine: no audio device");
  }
  return *s_state;
}

Sound* soundOf(int audioID) {
  if (!s_state) return nullptr;
  auto found = s_state->sounds.find(audioID);
  return found == s_state->sounds.end() ? nullptr : &found->second;
}

// NaN and negative values become 0 and values above 1 become 1, so 1.7 is played at 1.
float clampVolume(float volume) { return std::isnan(volume) || volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume); }

ALint sourceState(const Sound& sound) {
  // Starts as stopped, so a query that fails leaves the sound counted as ended.
  ALint st = AL_STOPPED;
  alGetSourcei(sound.source, AL_SOURCE_STATE, &st);
  return st;
}

// Played to its end (a looping source never stops by itself).
bool finished(const Sound& sound) { return !sound.paused && sourceState(sound) == AL_STOPPED; }

// Stops and forgets a sound; its finish callback is dropped.
void remove(std::map<int, Sound>::iterator it) {
  Sound& sound = it->second;
  // The source goes before any buffer does: OpenAL refuses to delete a buffer that a source still
  // holds.
  alSourceStop(sound.source);
  alDeleteSources(1, &sound.source);
  // Frees a place under the profile's maxInstances.
  if (sound.helper) sound.helper->audioIDs.remove(it->first);
  s_state->sounds.erase(it);
}

void tick(float);

// Called after each successful play2d and each preload with a callback. If the director now has
// another scheduler, the tick moves there, leaving the old one before its reference is given up.
void ensureTicking() {
  State& st = state();
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  if (st.scheduler != scheduler) {
    if (st.scheduler) {
      st.scheduler->unscheduleUpdate(&s_tickTarget);
      rootRelease(EngineRoot::kAudioEngine, st.scheduler);
    }
    rootRetain(EngineRoot::kAudioEngine, scheduler);
    st.scheduler = scheduler;
  }
  // Again after a director restart dropped it; otherwise nothing changes.
  scheduler->scheduleUpdate(&s_tickTarget, 0, false, &tick);
}

void tick(float) {
  if (!s_state) return;
  // Collected first: a callback may play, stop or end anything.
  std::vector<std::pair<FinishCallback, std::pair<int, std::string>>> done;
  for (auto it = s_state->sounds.begin(); it != s_state->sounds.end();) {
    // Taken before remove(), which invalidates only the erased iterator.
    auto next = std::next(it);
    if (finished(it->second)) {
      // The callback, id and path must leave the entry here, since remove() destroys it.
      done.push_back({std::move(it->second.finish), {it->first, it->second.filePath}});
      remove(it);
    }
    it = next;
  }
  // The queue is taken out whole, so a preload made inside a callback waits for the next tick
  // instead of growing the vector being walked.
  auto preloaded = std::move(s_state->preloaded);
  s_state->preloaded.clear();
  for (auto& entry : done)
    if (entry.first) entry.first(entry.second.first, entry.second.second);
  for (auto& entry : preloaded)
    if (entry.first) entry.first(entry.second);
}

// The decoded data of a file, decoding it on first use; null when it cannot be.
const audio::Decoded* decoded(const std::string& filePath, std::string* fullPath) {
  State& st = state();
  *fullPath = audio::fullPathOf(filePath);
  if (fullPath->empty()) {
    log("AudioEngine: cannot find \"%s\"", logName(filePath).c_str());
    return nullptr;
  }
  auto found = st.files.find(*fullPath);
  // A file decoded earlier is not read again, even if it has changed on disk since; uncache makes
  // the next use decode it anew.
  if (found != st.files.end()) return &found->second;
  audio::Decoded data = audio::decodeToBuffer(*fullPath, "AudioEngine");
  // Failures are not stored, so the next request tries the file again.
  if (!data.buffer) return nullptr;
  return &(st.files[*fullPath] = data);
}

// Callers remove the sounds using the file first, as their sources hold the buffer. Without a
// device the entry is only forgotten.
void dropFile(std::map<std::string, audio::Decoded>::iterator it) {
  if (s_state->device) alDeleteBuffers(1, &it->second.buffer);
  s_state->files.erase(it);
}

// Gives the hook a last look at a profile that is about to be destroyed. A null helper is accepted
// because the default profile may never have been created.
void releaseProfile(ProfileHelper* helper) {
  if (helper && s_profileReleaseHook) s_profileReleaseHook(&helper->profile);
}

}  // namespace

bool AudioEngine::lazyInit() { return state().device; }

// The order matters: sounds release their sources before the buffers go, and both need the OpenAL
// context that releaseDevice may close. remove() and dropFile() work through s_state, so it is
// cleared only after them.
void AudioEngine::end() {
  if (!s_state) return;
  State* st = s_state;
  while (!st->sounds.empty()) remove(st->sounds.begin());
  while (!st->files.empty()) dropFile(st->files.begin());
  for (auto& entry : st->profiles) releaseProfile(entry.second.get());
  releaseProfile(st->defaultProfile.get());
  if (st->scheduler) {
    st->scheduler->unscheduleUpdate(&s_tickTarget);
    rootRelease(EngineRoot::kAudioEngine, st->scheduler);
  }
  if (st->device) audio::releaseDevice();
  // Cleared before the delete, so code run by a callback's destructor finds no engine rather than
  // one half destroyed.
  s_state = nullptr;
  delete st;  // callbacks go last: their destructors may run script bookkeeping
}

AudioProfile* AudioEngine::getDefaultProfile() {
  State& st = state();
  if (!st.defaultProfile) st.defaultProfile.reset(new ProfileHelper());
  return &st.defaultProfile->profile;
}

// Returns INVALID_AUDIO_ID whenever the play is refused. The limits are checked before decoding,
// so a refusal there costs no file access. A refused play leaves lastPlay alone and does not
// extend the delay.
int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile) {
  if (!lazyInit()) return INVALID_AUDIO_ID;
  State& st = state();
  // Sounds that have ended but were not yet collected by tick() still count here.
  if (static_cast<int>(st.sounds.size()) >= _maxInstances) {
    log("AudioEngine: %d sounds play already", _maxInstances);
    return INVALID_AUDIO_ID;
  }
  ProfileHelper* helper = nullptr;
  if (profile) {
    // Profiles are matched by name, and the engine keeps its own copy. Every play that gets this
    // far overwrites the copy with the caller's values, even if a limit then refuses it.
    std::unique_ptr<ProfileHelper>& slot = st.profiles[profile->name];
    if (!slot) slot.reset(new ProfileHelper());
    helper = slot.get();
    // The caller may pass a pointer got from getProfile, which is already this copy.
    if (&helper->profile != profile) helper->profile = *profile;
  } else {
    getDefaultProfile();
    helper = st.defaultProfile.get();
  }
  const AudioProfile& limits = helper->profile;
  // 0 means no limit. With maxInstances 2 and two ids in the list, a third play is refused.
  if (limits.maxInstances != 0 && helper->audioIDs.size() >= limits.maxInstances) return INVALID_AUDIO_ID;
  auto now = std::chrono::steady_clock::now();
  // With minDelay 0.5 and the last play 0.3 seconds ago, the play is refused; at 0.5 or later it
  // passes.
  if (limits.minDelay > 0 && helper->played &&
      std::chrono::duration<double>(now - helper->lastPlay).count() < limits.minDelay)
    return INVALID_AUDIO_ID;

  std::string fullPath;
  const audio::Decoded* data = decoded(filePath, &fullPath);
  if (!data) return INVALID_AUDIO_ID;
  Sound sound;
  // Clears any older error, so the check below reports only on alGenSources.
  alGetError();
  alGenSources(1, &sound.source);
  if (alGetError() != AL_NO_ERROR) {
    log("AudioEngine: no OpenAL source left for \"%s\"", logName(filePath).c_str());
    return INVALID_AUDIO_ID;
  }
  sound.filePath = filePath;
  sound.fullPath = fullPath;
  sound.helper = helper;
  sound.volume = clampVolume(volume);
  sound.duration = data->duration;
  alSourcei(sound.source, AL_BUFFER, static_cast<ALint>(data->buffer));
  alSourcei(sound.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(sound.source, AL_GAIN, sound.volume);
  alSourcePlay(sound.source);

  while (st.sounds.count(st.nextID)) st.nextID = st.nextID == INT_MAX ? 0 : st.nextID + 1;
  // The loop above steps over ids still in use, which can occur after the counter has wrapped from
  // INT_MAX to 0.
  int audioID = st.nextID;
  st.nextID = st.nextID == INT_MAX ? 0 : st.nextID + 1;
  st.sounds.emplace(audioID, std::move(sound));
  helper->audioIDs.push_back(audioID);
  helper->played = true;
  // The time was taken before decoding, so a slow first decode counts towards minDelay.
  helper->lastPlay = now;
  ensureTicking();
  return audioID;
}

// Acts on the source directly. Once looping is turned off, the sound plays to its end and tick()
// then collects it.
void AudioEngine::setLoop(int audioID, bool loop) {
  if (Sound* sound = soundOf(audioID)) alSourcei(sound->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool AudioEngine::isLoop(int audioID) {
  Sound* sound = soundOf(audioID);
  ALint looping = AL_FALSE;
  if (sound) alGetSourcei(sound->source, AL_LOOPING, &looping);
  return looping == AL_TRUE;
}

void AudioEngine::setVolume(int audioID, float volume) {
  if (Sound* sound = soundOf(audioID)) {
    sound->volume = clampVolume(volume);
    alSourcef(sound->source, AL_GAIN, sound->volume);
  }
}

float AudioEngine::getVolume(int audioID) {
  Sound* sound = soundOf(audioID);
  return sound ? sound->volume : 0.0f;
}

// An ended sound is left alone: marking it paused would hide it from finished(), and tick() would
// not collect it or run its callback.
void AudioEngine::pause(int audioID) {
  Sound* sound = soundOf(audioID);
  if (!sound || sound->paused || finished(*sound)) return;
  sound->paused = true;
  alSourcePause(sound->source);
}

void AudioEngine::pauseAll() {
  if (!s_state) return;
  for (auto& entry : s_state->sounds) pause(entry.first);
}

// alSourcePlay on a paused source goes on from where it was paused.
void AudioEngine::resume(int audioID) {
  Sound* sound = soundOf(audioID);
  if (!sound || !sound->paused) return;
  sound->paused = false;
  alSourcePlay(sound->source);
}

void AudioEngine::resumeAll() {
  if (!s_state) return;
  for (auto& entry : s_state->sounds) resume(entry.first);
}

void AudioEngine::stop(int audioID) {
  if (!s_state) return;
  auto found = s_state->sounds.find(audioID);
  if (found != s_state->sounds.end()) remove(found);
}

// Starts from begin() and reads s_state afresh on each round, so no iterator is held while
// remove() destroys a finish callback.
void AudioEngine::stopAll() {
  while (s_state && !s_state->sounds.empty()) remove(s_state->sounds.begin());
}

bool AudioEngine::setCurrentTime(int audioID, float sec) {
  Sound* sound = soundOf(audioID);
  // The end itself is out of range: for a 3 second sound 2.9 is accepted and 3.0 is not.
  if (!sound || std::isnan(sec) || sec < 0 || sec >= sound->duration || finished(*sound)) return false;
  alGetError();
  alSourcef(sound->source, AL_SEC_OFFSET, sec);
  return alGetError() == AL_NO_ERROR;
}

float AudioEngine::getCurrentTime(int audioID) {
  Sound* sound = soundOf(audioID);
  if (!sound || finished(*sound)) return 0.0f;
  ALfloat offset = 0;
  alGetSourcef(sound->source, AL_SEC_OFFSET, &offset);
  return offset;
}

float AudioEngine::getDuration(int audioID) {
  Sound* sound = soundOf(audioID);
  return sound ? static_cast<float>(sound->duration) : TIME_UNKNOWN;
}

// ERROR covers unknown ids and also sounds that have ended but still wait for tick().
AudioEngine::AudioState AudioEngine::getState(int audioID) {
  Sound* sound = soundOf(audioID);
  if (!sound || finished(*sound)) return AudioState::ERROR;
  return sound->paused ? AudioState::PAUSED : AudioState::PLAYING;
}

// Replaces any earlier callback. Sounds that end are collected only in tick(), so setting it right
// after play2d returns is early enough even for a very short sound.
void AudioEngine::setFinishCallback(int audioID, const FinishCallback& callback) {
  if (Sound* sound = soundOf(audioID)) sound->finish = callback;
}

int AudioEngine::getMaxAudioInstance() { return _maxInstances; }

// A lower limit stops nothing that plays already; it only affects later play2d calls.
bool AudioEngine::setMaxAudioInstance(int maxInstances) {
  if (maxInstances <= 0 || maxInstances > MAX_INSTANCES_LIMIT) return false;
  _maxInstances = maxInstances;
  return true;
}

// Stops every sound of the file, without finish callbacks, before deleting the buffer. Nothing
// happens if the file can no longer be found.
void AudioEngine::uncache(const std::string& filePath) {
  if (!s_state) return;
  std::string fullPath = audio::fullPathOf(filePath);
  if (fullPath.empty()) return;
  for (auto it = s_state->sounds.begin(); it != s_state->sounds.end();) {
    auto next = std::next(it);
    if (it->second.fullPath == fullPath) remove(it);
    it = next;
  }
  auto found = s_state->files.find(fullPath);
  if (found != s_state->files.end()) dropFile(found);
}

void AudioEngine::uncacheAll() {
  if (!s_state) return;
  stopAll();
  while (!s_state->files.empty()) dropFile(s_state->files.begin());
}

AudioProfile* AudioEngine::getProfile(int audioID) {
  Sound* sound = soundOf(audioID);
  return sound && sound->helper ? &sound->helper->profile : nullptr;
}

// The default profile is not in this map, so it cannot be found by name.
AudioProfile* AudioEngine::getProfile(const std::string& profileName) {
  if (!s_state) return nullptr;
  auto found = s_state->profiles.find(profileName);
  return found == s_state->profiles.end() ? nullptr : &found->second->profile;
}

// Decodes during the call, but the result is delivered by the next tick, so the callback does not
// run before preload returns.
void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback) {
  std::string fullPath;
  bool ok = decoded(filePath, &fullPath) != nullptr;
  if (!callback) return;
  state().preloaded.emplace_back(std::move(callback), ok);
  ensureTicking();
}

// Compares addresses only and never reads through the argument.
bool AudioEngine::ownsProfile(const AudioProfile* profile) {
  if (!s_state || !profile) return false;
  if (s_state->defaultProfile && profile == &s_state->defaultProfile->profile) return true;
  for (auto& entry : s_state->profiles)
    if (profile == &entry.second->profile) return true;
  return false;
}

// Kept outside State, so the hook stays set across end().
void AudioEngine::setProfileReleaseHook(std::function<void(AudioProfile*)> hook) {
  s_profileReleaseHook = std::move(hook);
}

// Includes paused sounds and ended ones that tick() has not collected yet.
int AudioEngine::getPlayingAudioCount() { return s_state ? static_cast<int>(s_state->sounds.size()) : 0; }

}  // namespace experimental
}  // namespace cocos2d
