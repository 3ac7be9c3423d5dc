#pragma once
// Slider: a bar, a progress bar filled to the percentage and a ball at its
// end; a touch on the slider and its drag set the percentage (an integer
// from 0 to the maximum). With scale-9 on it keeps the size it is given
// instead of adapting to the bar's image.
#include <functional>
#include <string>

#include "2d/CCSprite.h"
#include "base/ccModuleRecords.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class Scale9Sprite;

class Slider : public Widget {
  CC_UI_WIDGET_FACTORY(Slider)
  enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
  using ccSliderCallback = std::function<void(Ref*, EventType)>;

  Slider();
  ~Slider() override;
  static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                        TextureResType resType = TextureResType::LOCAL);
  void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }
  bool hasListener() const { return static_cast<bool>(_eventCallback); }

  void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
  void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
  void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                            const std::string& disabled = "", TextureResType texType = TextureResType::LOCAL);
  void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
  void loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType = TextureResType::LOCAL);
  void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType = TextureResType::LOCAL);
  ResourceData getBackFile() const { return _files[kBar]; }
  ResourceData getProgressBarFile() const { return _files[kProgress]; }
  ResourceData getBallNormalFile() const { return _files[kBallNormal]; }
  ResourceData getBallPressedFile() const { return _files[kBallPressed]; }
  ResourceData getBallDisabledFile() const { return _files[kBallDisabled]; }

  // Clamped to 0 .. the maximum.
  void setPercent(int percent);
  int getPercent() const { return _percent; }
  void setMaxPercent(int percent);
  int getMaxPercent() const { return _maxPercent; }

  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return _scale9Enabled; }
  void setCapInsets(const Rect& capInsets);
  void setCapInsetsBarRenderer(const Rect& capInsets);
  const Rect& getCapInsetsBarRenderer() const { return _capInsetsBar; }
  void setCapInsetProgressBarRenderer(const Rect& capInsets);
  const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgress; }
  void setZoomScale(float scale) { _zoomScale = scale; }
  float getZoomScale() const { return _zoomScale; }

  Size getVirtualRendererSize() const override { return _barSize; }
  Node* getVirtualRenderer() override;
  Node* getSlidBallRenderer() const { return _ball; }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

 protected:
  enum { kBar, kProgress, kBallNormal, kBallPressed, kBallDisabled, kImageCount };
  void loadBallImage(int which, const std::string& name, TextureResType type);
  void dispatch(EventType type);
  // The percentage for a touch at a point in the slider's own space.
  int percentAt(const Vec2& point) const;
  void showBall();
  void adaptRenderers() override;
  void onPressStateChangedToNormal() override { showBall(); }
  void onPressStateChangedToPressed() override { showBall(); }
  void onPressStateChangedToDisabled() override { showBall(); }
  void copySpecialProperties(Widget* model) override;

  // Protected children too (script may remove those).
  Held<Scale9Sprite> _bar{this, "bar"};
  Held<Scale9Sprite> _progress{this, "progress"};
  Held<Node> _ball{this, "ball"};
  Sprite* _balls[3] = {};
  bool _ballLoaded[3] = {};
  ResourceData _files[kImageCount];
  Size _barSize, _progressSize;  // the images' whole sizes
  bool _progressLoaded = false;
  Rect _progressPart;  // the part of the progress image shown (zero: all of it)
  int _percent = 0;
  int _maxPercent = 100;
  bool _scale9Enabled = false;
  Rect _capInsetsBar, _capInsetsProgress;
  float _zoomScale = 0.1f;
  ccSliderCallback _eventCallback;
};

}  // namespace ui
NS_CC_END
