#pragma once
// Editor scene components, the input switches of controllers, and (through
// CCActionObject.h) the named actions of editor scenes.
#include <string>

#include "2d/CCComponent.h"
#include "2d/CCNode.h"
#include "base/CCHeld.h"
#include "base/CCTouch.h"
#include "base/CCValue.h"
#include "cocostudio/CCActionObject.h"

namespace cocostudio {

// Touch, keypad and accelerometer switches (not reference counted).
class InputDelegate {
 public:
  InputDelegate() = default;
  virtual ~InputDelegate() = default;

  virtual bool isTouchEnabled() const { return _touchEnabled; }
  virtual void setTouchEnabled(bool value) { _touchEnabled = value; }
  virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
  virtual void setAccelerometerEnabled(bool value) { _accelerometerEnabled = value; }
  virtual bool isKeypadEnabled() const { return _keypadEnabled; }
  virtual void setKeypadEnabled(bool value) { _keypadEnabled = value; }
  virtual void setTouchMode(cocos2d::Touch::DispatchMode mode) { _touchMode = mode; }
  virtual cocos2d::Touch::DispatchMode getTouchMode() const { return _touchMode; }
  virtual void setTouchPriority(int priority) { _touchPriority = priority; }
  virtual int getTouchPriority() const { return _touchPriority; }

 private:
  bool _touchEnabled = false;
  bool _accelerometerEnabled = false;
  bool _keypadEnabled = false;
  cocos2d::Touch::DispatchMode _touchMode = cocos2d::Touch::DispatchMode::ALL_AT_ONCE;
  int _touchPriority = 0;
};

// A typed key-value store; parse merges the members of a JSON object file.
class ComAttribute : public cocos2d::Component {
 public:
  static ComAttribute* create();
  ComAttribute() { _name = "CCComAttribute"; }

  void setInt(const std::string& key, int value) { _dict[key] = cocos2d::Value(value); }
  void setFloat(const std::string& key, float value) { _dict[key] = cocos2d::Value(value); }
  void setBool(const std::string& key, bool value) { _dict[key] = cocos2d::Value(value); }
  void setString(const std::string& key, const std::string& value) { _dict[key] = cocos2d::Value(value); }
  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0.0f) const;
  bool getBool(const std::string& key, bool def = false) const;
  std::string getString(const std::string& key, const std::string& def = "") const;
  // Integers are stored as int, other numbers as float, booleans and strings
  // as they are; other members are skipped. False (nothing changed) for a
  // missing file or one that is not a JSON object.
  bool parse(const std::string& jsonFile);

 private:
  cocos2d::ValueMap _dict;
};

// Background music and effects through the simple audio engine; the
// argument-less forms use the component's file and loop flag.
class ComAudio : public cocos2d::Component {
 public:
  static ComAudio* create();
  ComAudio() { _name = "CCComAudio"; }

  void end();
  void preloadBackgroundMusic(const char* file);
  void playBackgroundMusic(const char* file, bool loop);
  void playBackgroundMusic(const char* file);
  void playBackgroundMusic();
  void stopBackgroundMusic(bool releaseData);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool willPlayBackgroundMusic();
  bool isBackgroundMusicPlaying();
  float getBackgroundMusicVolume();
  void setBackgroundMusicVolume(float volume);
  float getEffectsVolume();
  void setEffectsVolume(float volume);
  unsigned int playEffect(const char* file, bool loop);
  unsigned int playEffect(const char* file);
  unsigned int playEffect();
  void pauseEffect(unsigned int id);
  void pauseAllEffects();
  void resumeEffect(unsigned int id);
  void resumeAllEffects();
  void stopEffect(unsigned int id);
  void stopAllEffects();
  void preloadEffect(const char* file);
  void unloadEffect(const char* file);
  void setFile(const char* file) { _filePath = file ? file : ""; }
  const char* getFile() const { return _filePath.c_str(); }
  void setLoop(bool loop) { _loop = loop; }
  bool isLoop() const { return _loop; }
  // The playable side: plays and stops the component's file as music.
  void start() { playBackgroundMusic(); }
  void stop() { stopBackgroundMusic(); }

 private:
  std::string _filePath;
  bool _loop = false;
};

// A component that is also an input delegate; scripts subclass it.
class ComController : public cocos2d::Component, public InputDelegate {
 public:
  static ComController* create();
  ComController() { _name = "CCComController"; }
};

// A custom-property text and an action tag.
class ComExtensionData : public cocos2d::Component {
 public:
  static ComExtensionData* create();
  ComExtensionData() { _name = "ComExtensionData"; }

  void setCustomProperty(const std::string& text) { _customProperty = text; }
  const std::string& getCustomProperty() const { return _customProperty; }
  void setActionTag(int tag) { _actionTag = tag; }
  int getActionTag() const { return _actionTag; }

 private:
  std::string _customProperty;
  int _actionTag = 0;
};

// Holds a node that it puts under its owner while it is added.
class ComRender : public cocos2d::Component {
 public:
  static ComRender* create();
  static ComRender* create(cocos2d::Node* node, const char* comName);
  ComRender() { _name = "CCComRender"; }
  ComRender(cocos2d::Node* node, const char* comName) : ComRender() {
    setNode(node);
    if (comName) _name = comName;
  }
  ~ComRender() override;
  cocos2d::Node* getNode() const { return _render; }
  void setNode(cocos2d::Node* node);
  bool refusesNode(const cocos2d::Node* node) const;

  void onAdd() override;
  void onRemove() override;

 private:
  cocos2d::Held<cocos2d::Node> _render{this, "render"};
};

}  // namespace cocostudio
