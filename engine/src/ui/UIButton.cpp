// Button (declared in ui/UIButton.h).
#include "ui/UIButton.h"

#include "2d/CCActionInterval.h"
#include "ui/UIText.h"

// A touchable widget that shows one of three stacked images (normal, pressed, disabled) under an
// optional title. Loading an image records its name and sets a loaded flag, and those flags then
// decide which renderer a press state shows and where the widget's own size comes from. The three
// renderers exist from construction on and are used without null tests, while the title label is
// made on first need and is tested wherever it is read. Every press state change goes through one
// routine that switches visibility and zoom together.
NS_CC_BEGIN
namespace ui {

namespace {

// In seconds, as ScaleTo takes it.
const float kZoomDuration = 0.05f;

// A sprite of the image: a file, or a sprite frame's name; null when there
// is none of that name.
Sprite* imageSprite(const std::string& name, Widget::TextureResType texType) {
  // An empty name is how an image is taken away: null here makes loadImage clear the renderer.
  if (name.empty()) return nullptr;
  if (texType == Widget::TextureResType::PLIST) {
    // The cache is asked first, so that an unknown frame name ends as null without reaching
    // createWithSpriteFrameName.
    if (!SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return nullptr;
    return Sprite::createWithSpriteFrameName(name);
  }
  return Sprite::create(name);
}

}  // namespace

// Buttons take touches from the start, also when made by `new` from a script.
Button::Button() {
  _ignoreSize = true;
  for (Held<Scale9Sprite>* slot : {&_buttonNormalRenderer, &_buttonClickedRenderer, &_buttonDisabledRenderer}) {
    Scale9Sprite* renderer = Scale9Sprite::create();
    *slot = renderer;
    renderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // Order -2 keeps the images below the title, which is added at -1.
    addProtectedChild(renderer, -2, -1);
  }
  _buttonClickedRenderer->setVisible(false);
  _buttonDisabledRenderer->setVisible(false);
  setTouchEnabled(true);
}

Button::~Button() = default;

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
  auto* button = new (std::nothrow) Button();
  // The test of `button` comes first, so that init is not called when the allocation gave null.
  return autoreleaseIf(button, button && button->init(normalImage, selectedImage, disableImage, texType));
}

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType) {
  if (!Widget::init()) return false;
  loadTextures(normalImage, selectedImage, disableImage, texType);
  return true;
}

// --- images ---------------------------------------------------------------------------------

void Button::loadImage(Scale9Sprite* renderer, ResourceData& record, bool& loaded, const std::string& name,
                       TextureResType texType) {
  // The name is recorded before the load and whatever its result, since copySpecialProperties
  // loads from these records.
  record = ResourceData(static_cast<int>(texType), name, "");
  Sprite* sprite = imageSprite(name, texType);
  // The renderer's current cap insets are passed on, so they must be set before the image is
  // loaded for it to be built with them.
  loaded = sprite && renderer->updateWithSprite(sprite, Rect::ZERO, false, renderer->getCapInsets());
  // A failed load leaves no earlier image behind: the renderer is emptied and the flag is already
  // false, so the states fall back as if no image had been given.
  if (!loaded) renderer->resetRender();
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
  loadTextureNormal(normal, texType);
  loadTexturePressed(selected, texType);
  loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
  loadImage(_buttonNormalRenderer, _normalFile, _normalLoaded, normal, texType);
  // Taken before setContentSize, because getVirtualRendererSize answers with this value once the
  // normal image is loaded.
  _normalTextureSize = _buttonNormalRenderer->getOriginalSize();
  setContentSize(_customSize);  // the size follows the image when it adapts
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
  loadImage(_buttonClickedRenderer, _pressedFile, _pressedLoaded, selected, texType);
  // The widget's size doesn't depend on the pressed image, so fitting the renderers to the present
  // size is enough.
  adaptRenderers();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
  loadImage(_buttonDisabledRenderer, _disabledFile, _disabledLoaded, disabled, texType);
  // A button that is disabled now must choose again between its own disabled image and the gray
  // normal one, as `_disabledLoaded` may just have changed.
  if (!_bright) onPressStateChangedToDisabled();
  adaptRenderers();
}

void Button::resetNormalRender() { loadTextureNormal(""); }
void Button::resetPressedRender() { loadTexturePressed(""); }
void Button::resetDisabledRender() { loadTextureDisabled(""); }

// --- scale-9 ------------------------------------------------------------------------------

void Button::applyRenderingType(Scale9Sprite* renderer, const Rect& capInsets) {
  renderer->setCapInsets(capInsets);
  renderer->setRenderingType(_scale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                            : Scale9Sprite::RenderingType::SIMPLE);
}

void Button::setScale9Enabled(bool enabled) {
  if (_scale9Enabled == enabled) return;
  _scale9Enabled = enabled;
  // Each renderer gets its own stored insets, which may have been set while scale-9 was off.
  applyRenderingType(_buttonNormalRenderer, _capInsetsNormal);
  applyRenderingType(_buttonClickedRenderer, _capInsetsPressed);
  applyRenderingType(_buttonDisabledRenderer, _capInsetsDisabled);
  setScale9KeepsSize(enabled);
}

void Button::setCapInsets(const Rect& capInsets) {
  setCapInsetsNormalRenderer(capInsets);
  setCapInsetsPressedRenderer(capInsets);
  setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
  _capInsetsNormal = capInsets;
  applyRenderingType(_buttonNormalRenderer, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
  _capInsetsPressed = capInsets;
  applyRenderingType(_buttonClickedRenderer, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
  _capInsetsDisabled = capInsets;
  applyRenderingType(_buttonDisabledRenderer, capInsets);
}

// --- size and states ------------------------------------------------------------------------

Size Button::getVirtualRendererSize() const {
  // The normal image wins, then a title with text, then the custom size. With no normal image, a
  // title measuring 80x20 and a custom size of 100x40 give 80x20; with an empty title they give
  // 100x40. The pressed and disabled images have no say.
  if (_normalLoaded) return _normalTextureSize;
  if (_titleRenderer && !_titleRenderer->getString().empty()) {
    // Brings the label up to date with its latest text and font before it is measured.
    _titleRenderer->updateContent();
    return _titleRenderer->getContentSize();
  }
  return _customSize;
}

Node* Button::getVirtualRenderer() {
  // Follows the same fallbacks as the onPressStateChanged methods: a missing disabled or pressed
  // image means the normal renderer.
  if (!_bright) return _disabledLoaded ? _buttonDisabledRenderer : _buttonNormalRenderer;
  if (_brightStyle == BrightStyle::HIGHLIGHT && _pressedLoaded) return _buttonClickedRenderer;
  return _buttonNormalRenderer;
}

void Button::adaptRenderers() {
  Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
  // Hidden renderers are fitted too, so a state change only has to switch visibility. For a
  // content size of 200x80 all are centred at (100, 40); the title is centred there but not
  // resized.
  for (Scale9Sprite* renderer : {_buttonNormalRenderer.get(), _buttonClickedRenderer.get(), _buttonDisabledRenderer.get()}) {
    renderer->setPreferredSize(_contentSize);
    renderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    renderer->setPosition(centre);
  }
  if (_titleRenderer) _titleRenderer->setPosition(centre);
}

// Shows `renderer` alone (normal state, unzoomed renderers) and brings it
// and the title to `zoom`, through a short action when `animate`.
void Button::show(Scale9Sprite* shown, float zoom, bool animate) {
  for (Scale9Sprite* renderer : {_buttonNormalRenderer.get(), _buttonClickedRenderer.get(), _buttonDisabledRenderer.get()}) {
    renderer->setVisible(renderer == shown);
    renderer->setState(Scale9Sprite::State::NORMAL);
    renderer->stopAllActionsByTag(ZOOM_ACTION_TAG);
    // Hidden renderers go back to full size, so that the next one shown starts its zoom from 1.
    // The one being shown keeps its present scale for the action to start from.
    if (renderer != shown) renderer->setScale(1.0f);
  }
  // The title zooms along with the image. On release from a pressed image at 1.1, the normal image
  // is already at 1 and needs no action, while the title runs one from 1.1 back to 1.
  Node* zoomed[] = {shown, _titleRenderer};
  for (Node* node : zoomed) {
    if (!node) continue;
    // The loop above didn't reach the title, whose running zoom would otherwise compete with the
    // new scale. Stopping by tag leaves the node's other actions running.
    node->stopAllActionsByTag(ZOOM_ACTION_TAG);
    if (animate && node->getScale() != zoom) {
      Action* action = ScaleTo::create(kZoomDuration, zoom);
      action->setTag(ZOOM_ACTION_TAG);
      node->runAction(action);
    } else {
      node->setScale(zoom);
    }
  }
}

void Button::onPressStateChangedToNormal() { show(_buttonNormalRenderer, 1.0f, _pressedActionEnabled); }

// With a pressed image it is shown (zoomed with the pressed action on);
// without one the normal image zooms at once.
void Button::onPressStateChangedToPressed() {
  // With a `_zoomScale` of 0.1, a pressed image grows to 1.1 when the pressed action is on and
  // stays at 1 when it is off. Without a pressed image the normal one goes to 1.1 in either case,
  // as the zoom is then the only sign of the press.
  if (_pressedLoaded) {
    show(_buttonClickedRenderer, _pressedActionEnabled ? 1.0f + _zoomScale : 1.0f, _pressedActionEnabled);
  } else {
    show(_buttonNormalRenderer, 1.0f + _zoomScale, false);
  }
}

// Without a disabled image the normal one is shown gray.
void Button::onPressStateChangedToDisabled() {
  if (_disabledLoaded) {
    show(_buttonDisabledRenderer, 1.0f, false);
  } else {
    show(_buttonNormalRenderer, 1.0f, false);
    // Must come after show, which sets every renderer back to the NORMAL state.
    if (_normalLoaded) _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
  }
}

// --- title ------------------------------------------------------------------------------

void Button::createTitleRenderer() {
  // Callers may ask each time: an existing label is kept with its text and font.
  if (_titleRenderer) return;
  _titleRenderer = Label::create();
  _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
  _titleRenderer->setSystemFontSize(_fontSize);
  _titleRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
  addProtectedChild(_titleRenderer, -1, -1);
}

Label* Button::getTitleRenderer() {
  createTitleRenderer();
  return _titleRenderer;
}

// The title's text or font changed: a size that adapts follows it.
void Button::titleChanged() {
  // With a normal image loaded the size comes from that image, so a change of title can't alter
  // it.
  if (_ignoreSize && !_normalLoaded) setContentSize(_customSize);
}

void Button::setTitleText(const std::string& text) {
  // A button without a title reads as the empty string, so setting an empty text on it makes no
  // label.
  if (text == getTitleText()) return;
  createTitleRenderer();
  _titleRenderer->setString(text);
  titleChanged();
}

std::string Button::getTitleText() const { return _titleRenderer ? _titleRenderer->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color) {
  createTitleRenderer();
  _titleRenderer->setTextColor(Color4B(color));
}

Color3B Button::getTitleColor() const {
  // Reading the colour doesn't create the label. The label's alpha is dropped below.
  if (!_titleRenderer) return Color3B::WHITE;
  const Color4B& c = _titleRenderer->getTextColor();
  return Color3B(c.r, c.g, c.b);
}

void Button::setTitleFontName(const std::string& fontName) {
  createTitleRenderer();
  // The result is kept in `_titleTTF`, which later font and size changes hand back to the label
  // helpers.
  _titleTTF = setWidgetLabelFont(_titleRenderer, fontName, _fontSize, _titleTTF);
  _fontName = fontName;
  titleChanged();
}

void Button::setTitleFontSize(float size) {
  createTitleRenderer();
  setWidgetLabelFontSize(_titleRenderer, size, _titleTTF);
  _fontSize = size;
  titleChanged();
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
  createTitleRenderer();
  _titleRenderer->setHorizontalAlignment(hAlignment);
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
  createTitleRenderer();
  _titleRenderer->setAlignment(hAlignment, vAlignment);
}

void Button::copySpecialProperties(Widget* model) {
  auto* button = dynamic_cast<Button*>(model);
  if (!button) return;
  // Scale-9 and the insets are copied before the images, because loadImage builds each image with
  // the insets its renderer holds at that time.
  setScale9Enabled(button->_scale9Enabled);
  setCapInsetsNormalRenderer(button->_capInsetsNormal);
  setCapInsetsPressedRenderer(button->_capInsetsPressed);
  setCapInsetsDisabledRenderer(button->_capInsetsDisabled);
  loadTextureNormal(button->_normalFile.file, static_cast<TextureResType>(button->_normalFile.type));
  loadTexturePressed(button->_pressedFile.file, static_cast<TextureResType>(button->_pressedFile.type));
  loadTextureDisabled(button->_disabledFile.file, static_cast<TextureResType>(button->_disabledFile.type));
  if (button->_titleRenderer) {
    // The font name goes first: it is applied with this button's old size, which the next call
    // replaces with the model's. An empty name leaves the present font in place.
    if (!button->_fontName.empty()) setTitleFontName(button->_fontName);
    setTitleFontSize(button->_fontSize);
    setTitleText(button->getTitleText());
    setTitleColor(button->getTitleColor());
  }
  _pressedActionEnabled = button->_pressedActionEnabled;
  _zoomScale = button->_zoomScale;
  // Comes last because the image and title setters above may set the size from this button's own
  // `_customSize`.
  setContentSize(button->_customSize);
}

}  // namespace ui
NS_CC_END
