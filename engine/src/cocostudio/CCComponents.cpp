/*
 * Provides the components that give a node attributes, sound or a rendered child. The create()
 * functions share one helper that returns an autoreleased object, or null if init() fails.
 * ComAttribute fills a key/value dictionary from a JSON file, ComAudio forwards to the one
 * SimpleAudioEngine and remembers a file and a loop flag, and ComRender keeps a node in its
 * owner's child list. That node may be given before or after the component has an owner, so
 * setNode() and onAdd() both check it and both add it to the owner.
 */
#include "cocostudio/CCComponents.h"

#include <cmath>
#include <limits>
#include <new>

#include <rapidjson/document.h>

#include "audio/SimpleAudioEngine.h"
#include "base/ccJson.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace cocostudio {

namespace {

// Failed allocation and failed init() both end at the delete, which does nothing on null, and
// yield nullptr. The result is autoreleased, so a caller that keeps it beyond the current frame
// must retain it or hand it to something that does.
template <class T, class... Args>
T* createComponent(Args... args) {
  auto* component = new (std::nothrow) T(args...);
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  delete component;
  return nullptr;
}

CocosDenshion::SimpleAudioEngine* audio() { return CocosDenshion::SimpleAudioEngine::getInstance(); }

}  // namespace

// ---------------------------------------------------------------------------
// ComAttribute

ComAttribute* ComAttribute::create() { return createComponent<ComAttribute>(); }

// The default is used only when the key is missing. A key that is present goes through asInt(),
// whatever type was stored, and def plays no part; the other getters work the same way.
int ComAttribute::getInt(const std::string& key, int def) const {
  auto it = _dict.find(key);
  return it == _dict.end() ? def : it->second.asInt();
}

float ComAttribute::getFloat(const std::string& key, float def) const {
  auto it = _dict.find(key);
  return it == _dict.end() ? def : it->second.asFloat();
}

bool ComAttribute::getBool(const std::string& key, bool def) const {
  auto it = _dict.find(key);
  return it == _dict.end() ? def : it->second.asBool();
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const {
  auto it = _dict.find(key);
  return it == _dict.end() ? def : it->second.asString();
}

// Merges the top-level members of a JSON object into _dict, so keys that the file does not name
// keep their values. Every check that can fail comes before the first write, so a false return
// leaves the dictionary as it was.
bool ComAttribute::parse(const std::string& jsonFile) {
  cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
  if (jsonFile.empty() || !files->isFileExist(jsonFile)) {
    cocos2d::log("ComAttribute: cannot read %s", cocos2d::logName(jsonFile).c_str());
    return false;
  }
  std::string text = files->getStringFromFile(jsonFile);
  cocos2d::json::Document doc;
  std::string reason;
  if (!cocos2d::json::parse(doc, text, &reason)) {
    cocos2d::log("ComAttribute: %s is not a JSON object: %s", cocos2d::logName(jsonFile).c_str(), reason.c_str());
    return false;
  }
  if (!doc.IsObject()) {
    cocos2d::log("ComAttribute: %s is not a JSON object", cocos2d::logName(jsonFile).c_str());
    return false;
  }
  for (const auto& member : doc.GetObject()) {
    // The explicit length keeps a key whole even if it contains a zero character; string values
    // below are copied the same way.
    std::string key(member.name.GetString(), member.name.GetStringLength());
    const cocos2d::json::Value& v = member.value;
    // IsInt() must be asked before IsNumber(), which is true for integers as well. So 3 is stored
    // as an int and 3.5 as a float, while 3000000001 does not fit an int and is stored as a float,
    // rounded to 3000000000.
    if (v.IsInt()) _dict[key] = cocos2d::Value(v.GetInt());
    else if (v.IsNumber()) _dict[key] = cocos2d::Value(static_cast<float>(v.GetDouble()));
    else if (v.IsBool()) _dict[key] = cocos2d::Value(v.GetBool());
    else if (v.IsString()) _dict[key] = cocos2d::Value(std::string(v.GetString(), v.GetStringLength()));
    else _dict.erase(key);  // an object, an array or null: the key takes "no value"
  }
  return true;
}

// ---------------------------------------------------------------------------
// ComAudio

ComAudio* ComAudio::create() { return createComponent<ComAudio>(); }

// The engine is shared, so this ends it for all its users and not just for this component.
void ComAudio::end() { CocosDenshion::SimpleAudioEngine::end(); }
// Preloading also records the file and turns looping off for the playBackgroundMusic() without
// arguments. A wish to loop must therefore be set after the preload, not before it.
void ComAudio::preloadBackgroundMusic(const char* file) {
  audio()->preloadBackgroundMusic(file);
  setFile(file);
  setLoop(false);
}
void ComAudio::playBackgroundMusic(const char* file, bool loop) { audio()->playBackgroundMusic(file, loop); }
void ComAudio::playBackgroundMusic(const char* file) { audio()->playBackgroundMusic(file); }
// Uses the remembered file and loop flag; the overloads that take a file leave both untouched.
void ComAudio::playBackgroundMusic() { audio()->playBackgroundMusic(_filePath.c_str(), _loop); }
void ComAudio::stopBackgroundMusic(bool releaseData) { audio()->stopBackgroundMusic(releaseData); }
void ComAudio::stopBackgroundMusic() { audio()->stopBackgroundMusic(); }
void ComAudio::pauseBackgroundMusic() { audio()->pauseBackgroundMusic(); }
void ComAudio::resumeBackgroundMusic() { audio()->resumeBackgroundMusic(); }
void ComAudio::rewindBackgroundMusic() { audio()->rewindBackgroundMusic(); }
bool ComAudio::willPlayBackgroundMusic() { return audio()->willPlayBackgroundMusic(); }
bool ComAudio::isBackgroundMusicPlaying() { return audio()->isBackgroundMusicPlaying(); }
float ComAudio::getBackgroundMusicVolume() { return audio()->getBackgroundMusicVolume(); }
void ComAudio::setBackgroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }
float ComAudio::getEffectsVolume() { return audio()->getEffectsVolume(); }
void ComAudio::setEffectsVolume(float volume) { audio()->setEffectsVolume(volume); }
unsigned int ComAudio::playEffect(const char* file, bool loop) { return audio()->playEffect(file, loop); }
unsigned int ComAudio::playEffect(const char* file) { return audio()->playEffect(file); }
unsigned int ComAudio::playEffect() { return audio()->playEffect(_filePath.c_str(), _loop); }
void ComAudio::pauseEffect(unsigned int id) { audio()->pauseEffect(id); }
void ComAudio::pauseAllEffects() { audio()->pauseAllEffects(); }
void ComAudio::resumeEffect(unsigned int id) { audio()->resumeEffect(id); }
void ComAudio::resumeAllEffects() { audio()->resumeAllEffects(); }
void ComAudio::stopEffect(unsigned int id) { audio()->stopEffect(id); }
void ComAudio::stopAllEffects() { audio()->stopAllEffects(); }
// Writes the same file and loop flag as the music preload, so the later preload of either kind
// decides what both argument-free play calls use.
void ComAudio::preloadEffect(const char* file) {
  audio()->preloadEffect(file);
  setFile(file);
  setLoop(false);
}
void ComAudio::unloadEffect(const char* file) { audio()->unloadEffect(file); }

// ---------------------------------------------------------------------------
// ComController, ComExtensionData

ComController* ComController::create() { return createComponent<ComController>(); }
ComExtensionData* ComExtensionData::create() { return createComponent<ComExtensionData>(); }

// ---------------------------------------------------------------------------
// ComRender

ComRender* ComRender::create() { return createComponent<ComRender>(); }

ComRender* ComRender::create(cocos2d::Node* node, const char* comName) {
  return createComponent<ComRender>(node, comName);
}

ComRender::~ComRender() = default;

// Its owner or a node above it cannot be the component's node: the owner
// keeps its components, and would keep itself.
bool ComRender::refusesNode(const cocos2d::Node* node) const {
  // With no owner there is nothing to compare against, so a node given early passes here and is
  // tested again in onAdd().
  if (!node || !_owner || !node->isAtOrAbove(_owner)) return false;
  cocos2d::log("ComRender: the node of a component cannot be its owner or a node above it");
  return true;
}

// A refused node leaves the present one in place, and setting the same node again does nothing.
void ComRender::setNode(cocos2d::Node* node) {
  if (node == _render || refusesNode(node)) return;
  // yield() empties the member without releasing, so this function holds that reference until its
  // end. Without it, removeChild() could destroy old while it is still in use.
  cocos2d::Node* old = _render.yield();  // released last
  _render = node;
  if (_owner) {
    // Only a node that sits directly under the owner is taken out; one that was moved elsewhere
    // stays there. Likewise the new node is added only if it has no parent yet.
    if (old && old->getParent() == _owner) _owner->removeChild(old, true);
    if (_render && !_render->getParent()) _owner->addChild(_render);
  }
  if (old) old->release();
}

void ComRender::onAdd() {
  // The node was given before the component had this owner: the member
  // takes it again as this owner's, as a take of it now would. A node that
  // holds the owner (above it, or through child lists and the nodes held
  // aside) is let go (at the frame's end: it may be all that keeps the
  // owner); one with children is noted as held aside by the owner, so that
  // the owner cannot go under it or under a node below it.
  if (_render && (refusesNode(_render) || !cocos2d::memberMayTakeNode(this, _render, _render.name())))
    _render.yield()->autorelease();
  Component::onAdd();
  if (_owner && _render && !_render->getParent()) _owner->addChild(_render);
}

// The node leaves the owner's children but stays in _render, so a later onAdd() can put it under
// the next owner.
void ComRender::onRemove() {
  if (_owner && _render && _render->getParent() == _owner) _owner->removeChild(_render, true);
  Component::onRemove();
}

}  // namespace cocostudio
