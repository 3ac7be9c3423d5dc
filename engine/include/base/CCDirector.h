#pragma once
// The director: owns the scene stack, the GL view, the scheduler and the
// event dispatcher, and runs one frame per mainLoop call.
#include <chrono>
#include <cstdint>
#include <functional>

#include <vector>

#include "base/CCRef.h"
#include "base/CCVector.h"
#include "base/ccTypes.h"
#include "math/CCGeometry.h"
#include "math/Mat4.h"

NS_CC_BEGIN

class Scene;
class Node;
class GLView;
class Scheduler;
class EventDispatcher;
class ActionManager;
class TextureCache;
class Renderer;

// The director's three matrix stacks.
enum class MATRIX_STACK_TYPE { MATRIX_STACK_MODELVIEW, MATRIX_STACK_PROJECTION, MATRIX_STACK_TEXTURE };

class Director : public Ref {
 public:
  // How the projection matrix is set up.
  enum class Projection { _2D, _3D, CUSTOM, DEFAULT = _3D };

  static Director* getInstance();
  // Ends the singleton (used at process exit and by tests).
  static void destroyInstance();
  // What getInstance() makes the director as. A program whose director is a subclass of its own
  // sets this before the first getInstance(), so the director really is of that class.
  using InstanceMaker = Director* (*)();
  static void setInstanceMaker(InstanceMaker maker);

  // Script handlers that run inside a node's cleanup or destruction (the
  // only ways script runs there) make one of these for their length: a
  // frame asked for meanwhile is refused with a line, as one asked for
  // inside a frame is.
  enum class NoFrameReason : uint64_t { kNodeCleanup = uint64_t(1) << 2, kNodeDestruction = uint64_t(1) << 33 };
  class NoFrameWhile {
   public:
    explicit NoFrameWhile(NoFrameReason reason) : _reason(static_cast<uint64_t>(reason)) { s_noFrame += _reason; }
    ~NoFrameWhile() { s_noFrame -= _reason; }
    NoFrameWhile(const NoFrameWhile&) = delete;
    NoFrameWhile& operator=(const NoFrameWhile&) = delete;

   private:
    uint64_t _reason;
  };

  GLView* getOpenGLView() const { return _openGLView; }
  void setOpenGLView(GLView* view);

  Scene* getRunningScene() const { return _runningScene; }
  void runWithScene(Scene* scene);
  void pushScene(Scene* scene);
  // Pops the top scene: the one below is shown; popping the last one ends
  // the director.
  void popScene();
  // Pops every scene but the root (nothing with one scene on the stack).
  void popToRootScene();
  // Nothing changes when `scene` is the one the director is taking off the
  // stage (asked for by its own exit or clean-up, or by its scenes'): the
  // change under way comes.
  void replaceScene(Scene* scene);
  size_t getSceneCount() const { return _scenesStack.size(); }
  bool isSendCleanupToScene() const { return _sendCleanupToScene; }
  Scene* getNextScene() const { return _nextScene; }
  // Whether the scene stack holds `scene` (it comes back when the scenes
  // above it are popped).
  bool isSceneStacked(const Scene* scene) const;
  // The scene on top of the stack (the one shown once the scene changes
  // asked for are done); null with an empty stack.
  Scene* getTopScene() const { return _scenesStack.empty() ? nullptr : _scenesStack.back(); }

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
  void cancelEnd() {
    _purgeDirectorInNextLoop = false;
    _closingFrameDrawn = false;
  }
  // Restarts at the next frame: everything is reset and the restart script
  // event is sent.
  void restart();
  bool isRestartPending() const { return _restartDirectorInNextLoop; }

  // One frame with the time measured since the previous one (or the fixed
  // frame time, when one is set). Asked for while a frame runs, or a
  // handler of a node's cleanup or destruction, it is refused with a line.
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
  ActionManager* getActionManager() const { return _actionManager; }
  void setActionManager(ActionManager* actionManager);
  TextureCache* getTextureCache() const { return _textureCache; }
  // Collects the quads of a frame's scene walk and draws them.
  Renderer* getRenderer() const { return _renderer; }
  // Called after a frame is drawn, before the buffers are swapped (reads of
  // the frame buffer); an empty function removes it. The frame drawn once
  // end() was asked for reaches it with isEnding() true, however the end
  // came: when it came between frames (an input handler, the window
  // closing), that frame is drawn as the scene stands, without an update,
  // just before the director ends.
  void setFrameCaptureHook(std::function<void()> hook) { _frameCaptureHook = std::move(hook); }

  // --- settings ---------------------------------------------------------------
  // Resets the director's settings to their defaults (scenes are kept).
  bool init();
  // Frame rate, statistics display and projection from the configuration.
  void setDefaultValues();
  void setGLDefaultValues();
  void setAlphaBlending(bool on);
  bool isAlphaBlending() const { return _alphaBlending; }
  void setDepthTest(bool on);
  bool isDepthTest() const { return _depthTest; }
  void setViewport();
  // Out-of-range values are ignored.
  void setProjection(Projection projection);
  Projection getProjection() const { return _projection; }
  // Distance of the eye from the z = 0 plane in the 3D projection.
  float getZEye() const;
  void setContentScaleFactor(float scaleFactor);
  float getContentScaleFactor() const { return _contentScaleFactor; }
  Size getWinSizeInPixels() const;
  void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
  const Color4F& getClearColor() const { return _clearColor; }
  void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
  bool isDisplayStats() const { return _displayStats; }
  void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
  bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
  // Seconds each frame of mainLoop() and drawScene() advances by in place of
  // the time measured between frames; 0 (the default), a negative or an
  // infinite value or not a number measures. Frames still start by the animation interval: only the
  // game's time is fixed (how tests hold an action or a transition at a moment
  // on a machine of any speed).
  void setFixedFrameTime(float seconds);
  float getFixedFrameTime() const { return _fixedFrameTime; }
  // Frames per second and seconds per frame, averaged over recent frames.
  float getFrameRate() const { return _frameRate; }
  float getSecondsPerFrame() const { return _secondsPerFrame; }
  // Releases what the engine's caches hold that nothing else uses.
  void purgeCachedData();

  // A node drawn above every scene (entered while it is set).
  Node* getNotificationNode() const { return _notificationNode; }
  void setNotificationNode(Node* node);

  // Point conversions between the UI (origin top left) and GL (origin bottom
  // left) coordinate systems.
  Vec2 convertToGL(const Vec2& uiPoint) const;
  Vec2 convertToUI(const Vec2& glPoint) const;

  // --- scene stack --------------------------------------------------------------
  // Pops scenes until `level` are left: 0 ends the director, 1 keeps the root;
  // a level at or above the stack's size (or below 0) does nothing.
  void popToSceneStackLevel(int level);
  // Pops the top scene and shows the one below through a transition of
  // `duration` seconds: type 1 flips, 2 slides in from the left, others fade.
  // With one scene on the stack the director ends.
  void popSceneWithTransition(float duration, int type);
  // Draws one frame with the time since the previous one (refused as
  // mainLoop is).
  void drawScene();

  // --- matrix stacks (a stack always keeps one matrix; invalid types are ignored)
  void resetMatrixStack();
  void pushMatrix(MATRIX_STACK_TYPE type);
  void popMatrix(MATRIX_STACK_TYPE type);
  void loadIdentityMatrix(MATRIX_STACK_TYPE type);
  void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
  void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
  // The top matrix (identity for an invalid type).
  Mat4 getMatrix(MATRIX_STACK_TYPE type) const;
  size_t getMatrixStackDepth(MATRIX_STACK_TYPE type) const;

 protected:
  Director();
  ~Director() override;
  // Logs the refusal of a frame asked for (as `what`) while s_noFrame is
  // set.
  static void refuseNestedFrame(const char* what);
  void mainLoopSlow(float dt);
  void mainLoopFrame(float dt);
  // mainLoop's frame: purge, restart or draw.
  void runFrame(float dt);
  void drawScene(float dt);
  // Draws the running scene and the notification node as they stand, gives
  // the frame to the capture hook and shows it.
  void renderFrame();
  void updateFrameRate(float dt);
  std::vector<Mat4>* matrixStack(MATRIX_STACK_TYPE type);
  const std::vector<Mat4>* matrixStack(MATRIX_STACK_TYPE type) const;
  void setNextScene();
  void purgeDirector();
  void restartDirector();
  void reset();
  // The updates every run needs from the scheduler (the new director has
  // them): the action manager's, and the delivery of textures loading in the
  // background. reset() drops them with everything else; a director that is
  // to run again starts them here.
  void startSystemUpdates();

  // Keeps the script objects of the scenes the director holds (stacked,
  // running, next, and a transition's incoming scene) alive while it holds
  // them; called after every change of the scene stack.
  void syncScriptRoots();
  // A scene change asked for while a transition is on top of the stack
  // takes over from where that transition goes: the stack holds its
  // incoming scene in its place, so that the newest request is the one the
  // stack ends with. The transition itself stops handing over (it is no
  // longer on top) and leaves when the new scene (or transition) takes over.
  void settleTopTransition();
  // Takes scenes off the top of the stack until `keep` are left; gives them,
  // and the scene that was to come next, for dropScenes once the director's
  // state is set.
  Vector<Scene*> popStackTo(size_t keep);
  // Scenes that have left the stack for good. The running scene, and a scene
  // the running transition shows, leave the stage with the switch of scenes;
  // any other never entered through the director and is cleaned up here,
  // once. A scene on the stage as something else's part (a node's child, the
  // notification node) is left to it, and the running transition's incoming
  // scene that has not entered (or is entering) to the transition. Scenes the
  // stack still holds are kept.
  void dropScenes(const Vector<Scene*>& leaving);

  // The scenes the director keeps as an engine root (retained by the list).
  Vector<Scene*> _scenesStack;
  Vector<Scene*> _scriptRootedScenes;
  Scene* _runningScene = nullptr;
  Scene* _nextScene = nullptr;
  // The scene setNextScene takes off the stage, while it exits and is
  // cleaned up.
  Scene* _leavingScene = nullptr;
  bool _sendCleanupToScene = false;
  // Set while reset() takes every scene off: scene changes are refused.
  bool _resetting = false;

  GLView* _openGLView = nullptr;
  Scheduler* _scheduler = nullptr;
  EventDispatcher* _eventDispatcher = nullptr;

  float _animationInterval = 1.0f / 60.0f;
  float _deltaTime = 0.0f;
  unsigned int _totalFrames = 0;
  bool _invalid = true;
  bool _paused = false;
  bool _purgeDirectorInNextLoop = false;
  bool _closingFrameDrawn = false;  // the last frame drawn was drawn ending
  bool _restartDirectorInNextLoop = false;
  bool _ended = false;
  bool _hasLastUpdate = false;
  std::chrono::steady_clock::time_point _lastUpdate;
  float _fixedFrameTime = 0.0f;
  // The time since the previous frame (the fixed frame time when one is set).
  float measureDeltaTime();

  ActionManager* _actionManager = nullptr;
  TextureCache* _textureCache = nullptr;
  Renderer* _renderer = nullptr;
  std::function<void()> _frameCaptureHook;
  Node* _notificationNode = nullptr;
  Projection _projection = Projection::DEFAULT;
  float _contentScaleFactor = 1.0f;
  Color4F _clearColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
  bool _alphaBlending = true;
  bool _depthTest = false;
  bool _displayStats = false;
  bool _nextDeltaTimeZero = false;
  bool _inDrawScene = false;
  // What a frame cannot start inside, in one word (a frame asks once):
  // bit 0 while mainLoop runs, bit 1 while drawScene() draws a frame, then
  // how many node cleanups' handlers (bits 2-32) and node destructions'
  // (33-63) are running (NoFrameWhile).
  static constexpr uint64_t kInMainLoop = 1;
  static constexpr uint64_t kInDrawScene = 2;
  static uint64_t s_noFrame;
  float _frameRate = 0.0f;
  float _secondsPerFrame = 0.0f;
  float _accumDt = 0.0f;
  unsigned int _accumFrames = 0;
  std::vector<Mat4> _modelViewStack;
  std::vector<Mat4> _projectionStack;
  std::vector<Mat4> _textureStack;
};

NS_CC_END
