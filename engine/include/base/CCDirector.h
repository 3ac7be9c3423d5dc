#pragma once
// The director: owns the scene stack, the GL view, the scheduler and the
// event dispatcher, and runs one frame per mainLoop call.
#include <chrono>

#include "base/CCRef.h"
#include "base/CCVector.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Scene;
class GLView;
class Scheduler;
class EventDispatcher;

class Director : public Ref {
 public:
  static Director* getInstance();
  // Ends the singleton (used at process exit and by tests).
  static void destroyInstance();

  GLView* getOpenGLView() const { return _openGLView; }
  void setOpenGLView(GLView* view);

  Scene* getRunningScene() const { return _runningScene; }
  void runWithScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  void popToRootScene();
  void replaceScene(Scene* scene);
  size_t getSceneCount() const { return _scenesStack.size(); }
  bool isSendCleanupToScene() const { return _sendCleanupToScene; }
  Scene* getNextScene() const { return _nextScene; }

  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return !_invalid; }
  void setAnimationInterval(float interval);
  float getAnimationInterval() const { return _animationInterval; }
  void pause();
  void resume();
  bool isPaused() const { return _paused; }

  // Ends the director at the next frame: scenes are cleaned up and the view
  // is closed, which ends the application loop.
  void end();
  bool hasEnded() const { return _ended; }
  bool isEnding() const { return _purgeDirectorInNextLoop; }
  // Takes back an end() that has not happened yet (tests).
  void cancelEnd() { _purgeDirectorInNextLoop = false; }
  // Restarts at the next frame: everything is reset and the restart script
  // event is sent.
  void restart();
  bool isRestartPending() const { return _restartDirectorInNextLoop; }

  // One frame with the time measured since the previous one.
  void mainLoop();
  // One frame with a given delta time (seconds).
  void mainLoop(float dt);
  unsigned int getTotalFrames() const { return _totalFrames; }
  float getDeltaTime() const { return _deltaTime; }

  Size getWinSize() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;

  Scheduler* getScheduler() const { return _scheduler; }
  void setScheduler(Scheduler* scheduler);
  EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
  void setEventDispatcher(EventDispatcher* dispatcher);

 protected:
  Director();
  ~Director() override;
  void drawScene(float dt);
  void setNextScene();
  void purgeDirector();
  void restartDirector();
  void reset();

  Vector<Scene*> _scenesStack;
  Scene* _runningScene = nullptr;
  Scene* _nextScene = nullptr;
  bool _sendCleanupToScene = false;

  GLView* _openGLView = nullptr;
  Scheduler* _scheduler = nullptr;
  EventDispatcher* _eventDispatcher = nullptr;

  float _animationInterval = 1.0f / 60.0f;
  float _deltaTime = 0.0f;
  unsigned int _totalFrames = 0;
  bool _invalid = true;
  bool _paused = false;
  bool _purgeDirectorInNextLoop = false;
  bool _restartDirectorInNextLoop = false;
  bool _ended = false;
  bool _hasLastUpdate = false;
  std::chrono::steady_clock::time_point _lastUpdate;
};

NS_CC_END
