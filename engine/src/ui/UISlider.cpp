// Slider (declared in ui/UISlider.h).
#include "ui/UISlider.h"

#include <algorithm>
#include <cmath>

#include "UIRendererSupport.h"
#include "base/CCTouch.h"

// Lets the user pick a whole number from 0 to _maxPercent by touching or dragging along a bar.
// percentAt() turns a touch into a percentage and setPercent() stores it, then has
// adaptRenderers() place the bar, the progress bar and the ball. The touch methods send the events
// afterwards, so setting the percentage from code sends none. The loaders keep each image's name
// and type in _files, which serves to cut the progress image again and to copy the slider.
NS_CC_BEGIN
namespace ui {

Slider::Slider() {
  _ignoreSize = true;
  _bar = Scale9Sprite::create();
  _progress = Scale9Sprite::create();
  _ball = Node::create();
  _bar->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
  _progress->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
  // Anchored at its left edge, so it grows to the right with the percentage.
  _progress->setAnchorPoint(Vec2(0, 0.5f));
  // The rising orders draw the bar first, the progress bar over it and the ball on top.
  addProtectedChild(_bar, -3, -1);
  addProtectedChild(_progress, -2, -1);
  addProtectedChild(_ball, -1, -1);
  // The ball's images take the slider's colour and opacity through it.
  _ball->setCascadeColorEnabled(true);
  _ball->setCascadeOpacityEnabled(true);
  for (Sprite*& ball : _balls) {
    ball = Sprite::create();
    _ball->addChild(ball);
  }
  setTouchEnabled(true);
  showBall();
}

Slider::~Slider() {
  _bar.reset();
  _progress.reset();
  _ball.reset();
}

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType) {
  auto* slider = new (std::nothrow) Slider();
  if (!slider || !slider->init()) return autoreleaseIf(slider, false);
  slider->loadBarTexture(barTextureName, resType);
  slider->loadSlidBallTextureNormal(normalBallTextureName, resType);
  return autoreleaseIf(slider, true);
}

Node* Slider::getVirtualRenderer() { return _bar; }

// --- images -----------------------------------------------------------------------------

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType) {
  _files[kBar] = ResourceData(static_cast<int>(resType), fileName, "");
  loadScale9Texture(_bar, fileName, resType);
  _bar->setCapInsets(_capInsetsBar);
  _barSize = _bar->getOriginalSize();
  setContentSize(_customSize);  // the size follows the bar while it adapts
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType) {
  _files[kProgress] = ResourceData(static_cast<int>(resType), fileName, "");
  _progressLoaded = loadScale9Texture(_progress, fileName, resType);
  _progress->setCapInsets(_capInsetsProgress);
  // Taken from the whole image, before adaptRenderers() cuts it, as each cut is a share of this
  // size. The zero part below records that the whole image is loaded, so a needed cut is seen as a
  // change.
  _progressSize = _progress->getOriginalSize();
  _progressPart = Rect::ZERO;
  adaptRenderers();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType texType) {
  loadSlidBallTextureNormal(normal, texType);
  loadSlidBallTexturePressed(pressed, texType);
  loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType) {
  loadBallImage(kBallNormal, normal, resType);
}
void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType) {
  loadBallImage(kBallPressed, pressed, resType);
}
void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType) {
  loadBallImage(kBallDisabled, disabled, resType);
}

void Slider::loadBallImage(int which, const std::string& name, TextureResType type) {
  // An empty name keeps the present image; copySpecialProperties() relies on this for images the
  // model lacks.
  if (name.empty()) return;
  _files[which] = ResourceData(static_cast<int>(type), name, "");
  _ballLoaded[which - kBallNormal] = loadRendererTexture(_balls[which - kBallNormal], name, type);
  showBall();
}

// The ball for the state: the pressed or disabled image when there is one.
void Slider::showBall() {
  bool disabled = !_enabled || !_bright;
  bool pressed = !disabled && _brightStyle == BrightStyle::HIGHLIGHT;
  // A state without its own image falls back to the normal ball. For a press the ball is then
  // enlarged instead: a _zoomScale of 0.1 shows it at 1.1 times its size.
  int shown = disabled && _ballLoaded[2] ? 2 : pressed && _ballLoaded[1] ? 1 : 0;
  for (int i = 0; i < 3; ++i) _balls[i]->setVisible(i == shown);
  _ball->setScale(pressed && !_ballLoaded[1] ? 1.0f + _zoomScale : 1.0f);
}

// --- percentage -------------------------------------------------------------------------

void Slider::setPercent(int percent) {
  _percent = std::clamp(percent, 0, std::max(0, _maxPercent));
  adaptRenderers();
}

void Slider::setMaxPercent(int percent) {
  _maxPercent = std::max(0, percent);
  // Clamps the present value again: at 80, lowering the maximum to 50 gives 50.
  setPercent(_percent);
}

int Slider::percentAt(const Vec2& point) const {
  if (_contentSize.width <= 0 || _maxPercent <= 0) return 0;
  float fraction = std::clamp(point.x / _contentSize.width, 0.0f, 1.0f);
  // At x 75 of a width of 200, with a maximum of 100, the share is 0.375 and 37.5 rounds to 38.
  // Points beyond an end count as that end.
  return static_cast<int>(std::lround(fraction * _maxPercent));
}

// The bar covers the slider; the progress bar runs from its left edge to
// the ball, which sits at the percentage. Without scale-9 the progress bar
// shows its image cut at the percentage (as far as it is filled), with it
// the whole image sliced to fit.
void Slider::adaptRenderers() {
  float fraction = _maxPercent > 0 ? static_cast<float>(_percent) / _maxPercent : 0.0f;
  // An image 200 wide at 25 of 100 is cut to its first 50, drawn over the first quarter of the
  // slider, so the picture is uncovered instead of squeezed.
  Rect part = _scale9Enabled || fraction <= 0 ? Rect::ZERO
                                              : Rect(0, 0, _progressSize.width * fraction, _progressSize.height);
  // Loads again only when the part changes, as this method runs on each touch move. A failed load
  // clears _progressLoaded and so ends further tries until the image is loaded anew.
  if (_progressLoaded && !part.equals(_progressPart)) {
    const ResourceData& file = _files[kProgress];
    _progressLoaded = loadScale9Texture(_progress, file.file, static_cast<TextureResType>(file.type), part);
    _progress->setCapInsets(_capInsetsProgress);
    _progressPart = part;
  }
  _bar->setPreferredSize(_contentSize);
  _bar->setPosition(_contentSize.width / 2, _contentSize.height / 2);
  _progress->setPreferredSize(Size(_contentSize.width * fraction, _contentSize.height));
  _progress->setPosition(0, _contentSize.height / 2);
  _progress->setVisible(fraction > 0);
  _ball->setPosition(_contentSize.width * fraction, _contentSize.height / 2);
}

void Slider::setScale9Enabled(bool enabled) {
  _scale9Enabled = enabled;
  auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
  _bar->setRenderingType(type);
  _progress->setRenderingType(type);
  setScale9KeepsSize(enabled);
  // Changes between the whole and the cut progress image, as the part depends on _scale9Enabled.
  adaptRenderers();
}

void Slider::setCapInsets(const Rect& capInsets) {
  setCapInsetsBarRenderer(capInsets);
  setCapInsetProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
  _capInsetsBar = capInsets;
  _bar->setCapInsets(capInsets);
  adaptRenderers();
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets) {
  // Stored as well as applied, because adaptRenderers() sets the insets again after each cut.
  _capInsetsProgress = capInsets;
  _progress->setCapInsets(capInsets);
  adaptRenderers();
}

// --- touches ----------------------------------------------------------------------------

void Slider::dispatch(EventType type) {
  // Each callback runs from a copy, so it may replace itself. The touch methods hold a reference,
  // so the slider is still there when the second one is read.
  if (auto callback = _eventCallback) callback(this, type);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(type));
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
  retain();
  bool taken = Widget::onTouchBegan(touch, event);
  if (_hitted) {
    setPercent(percentAt(convertToNodeSpace(_touchBeganPosition)));
    dispatch(EventType::ON_SLIDEBALL_DOWN);
    // Sent on each press that hits, even when the percentage stays the same; a move sends it only
    // on a change.
    dispatch(EventType::ON_PERCENTAGE_CHANGED);
  }
  endCallHold();
  return taken;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
  retain();
  int before = _percent;
  setPercent(percentAt(convertToNodeSpace(touch->getLocation())));
  Widget::onTouchMoved(touch, event);
  if (_percent != before) dispatch(EventType::ON_PERCENTAGE_CHANGED);
  endCallHold();
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
  retain();
  Widget::onTouchEnded(touch, event);
  dispatch(EventType::ON_SLIDEBALL_UP);
  endCallHold();
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
  retain();
  Widget::onTouchCancelled(touch, event);
  dispatch(EventType::ON_SLIDEBALL_CANCEL);
  endCallHold();
}

void Slider::copySpecialProperties(Widget* model) {
  auto* slider = dynamic_cast<Slider*>(model);
  if (!slider) return;
  _capInsetsBar = slider->_capInsetsBar;
  _capInsetsProgress = slider->_capInsetsProgress;
  // The insets and the scale-9 mode come before the images, because the loaders below use them.
  setScale9Enabled(slider->_scale9Enabled);
  const ResourceData* files = slider->_files;
  auto type = [](const ResourceData& file) { return static_cast<TextureResType>(file.type); };
  if (!files[kBar].file.empty()) loadBarTexture(files[kBar].file, type(files[kBar]));
  if (!files[kProgress].file.empty()) loadProgressBarTexture(files[kProgress].file, type(files[kProgress]));
  for (int i = kBallNormal; i < kImageCount; ++i) loadBallImage(i, files[i].file, type(files[i]));
  _zoomScale = slider->_zoomScale;
  // The maximum goes first: with the old one still set, a model at 150 of 200 could be clamped to
  // less.
  _maxPercent = slider->_maxPercent;
  setPercent(slider->_percent);
}

}  // namespace ui
NS_CC_END
