// Image view and loading bar (declared in ui/UIImageView.h).
#include "ui/UIImageView.h"

#include <algorithm>

#include "UIRendererSupport.h"

// Implements the image view and the loading bar on a shared base that draws through one scale-9
// sprite. The base's loadImage records the source, loads it and passes the size on; each
// subclass's adaptRenderers then decides how the sprite fills the widget. An image view covers its
// whole area, while a loading bar shows a share of its width, set by the percentage and direction.
NS_CC_BEGIN
namespace ui {

// --- shared -----------------------------------------------------------------------------

ImageWidget::ImageWidget() {
  _ignoreSize = true;
  _renderer = Scale9Sprite::create();
  _renderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
  addProtectedChild(_renderer, -1, -1);
}

ImageWidget::~ImageWidget() = default;

Node* ImageWidget::getVirtualRenderer() { return _renderer; }

// The size follows the image while the content adapts to it.
void ImageWidget::loadImage(const std::string& fileName, TextureResType texType, const Rect& part) {
  // The source is recorded so that setTextureRect and the copy methods can load the same image
  // again later.
  _file = ResourceData(static_cast<int>(texType), fileName, "");
  _loaded = loadScale9Texture(_renderer, fileName, texType, part);
  // Kept as the full image's size, because LoadingBar computes its cut from the whole image and
  // not from the part on show.
  _imageSize = _renderer->getOriginalSize();
  _renderer->setCapInsets(_capInsets);
  setContentSize(_customSize);
}

// Plain images are stretched as one piece, scale-9 ones are sliced at the cap insets. The renderer
// gets the insets again after its type changes.
void ImageWidget::setScale9Enabled(bool enabled) {
  _scale9Enabled = enabled;
  _renderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE);
  _renderer->setCapInsets(_capInsets);
  setScale9KeepsSize(enabled);
  adaptRenderers();
}

void ImageWidget::setCapInsets(const Rect& capInsets) {
  _capInsets = capInsets;
  _renderer->setCapInsets(capInsets);
  adaptRenderers();
}

void ImageWidget::copyImageProperties(ImageWidget* model) {
  // The insets go first, since setScale9Enabled hands them to the renderer.
  _capInsets = model->_capInsets;
  setScale9Enabled(model->_scale9Enabled);
}

// --- ImageView --------------------------------------------------------------------------

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
  auto* view = new (std::nothrow) ImageView();
  return autoreleaseIf(view, view && view->init(imageFileName, texType));
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
  if (!Widget::init()) return false;
  loadTexture(imageFileName, texType);
  return true;
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
  if (fileName.empty()) return;
  loadImage(fileName, texType, _textureRect);
}

void ImageView::setTextureRect(const Rect& rect) {
  _textureRect = rect;
  // Before an image is loaded the rectangle is only stored, and the next loadTexture applies it.
  if (_loaded) loadImage(_file.file, static_cast<TextureResType>(_file.type), rect);
}

// The image covers the widget (stretched, or sliced with scale-9 on).
void ImageView::adaptRenderers() {
  _renderer->setPreferredSize(_contentSize);
  _renderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

void ImageView::copySpecialProperties(Widget* model) {
  auto* view = dynamic_cast<ImageView*>(model);
  if (!view) return;
  copyImageProperties(view);
  // Must precede loadTexture, which reads _textureRect to choose the part to load.
  _textureRect = view->_textureRect;
  loadTexture(view->_file.file, static_cast<TextureResType>(view->_file.type));
}

// --- LoadingBar -------------------------------------------------------------------------

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
  return create(textureName, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage) {
  auto* bar = new (std::nothrow) LoadingBar();
  // A bar that fails to initialize is passed on with false, and no texture is loaded for it.
  if (!bar || !bar->init()) return autoreleaseIf(bar, false);
  bar->loadTexture(textureName, texType);
  bar->setPercent(percentage);
  return autoreleaseIf(bar, true);
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
  if (texture.empty()) return;
  loadImage(texture, texType, Rect::ZERO);
}

void LoadingBar::setPercent(float percent) {
  // Clamping keeps the fraction in adaptRenderers between 0 and 1, so the filled part is never
  // wider than the widget.
  _percent = std::clamp(percent, 0.0f, 100.0f);
  adaptRenderers();
}

void LoadingBar::setDirection(Direction direction) {
  _direction = direction;
  adaptRenderers();
}

// The bar's filled part: the widget's width times the percentage, held at
// the left or the right edge. Without scale-9 the image is cut to that part
// (the part of it on the filled side); with it the image is sliced to fit.
void LoadingBar::adaptRenderers() {
  float fraction = _percent / 100.0f;
  bool right = _direction == Direction::RIGHT;
  if (!_scale9Enabled && _loaded) {
    Size whole = _imageSize;
    // For an image 200 wide at 25 percent, the part is 50 wide, starting at 0 for a left bar and
    // at 150 for a right one.
    Rect part(right ? whole.width * (1 - fraction) : 0, 0, whole.width * fraction, whole.height);
    Sprite* sprite = _renderer->getSprite();
    if (sprite && part.size.width > 0) {
      // The sprite belongs to the renderer being updated, so it is held in case the update lets go
      // of it.
      sprite->retain();
      Rect texture = sprite->getTextureRect();
      Rect rect(texture.origin.x + part.origin.x, texture.origin.y, part.size.width, part.size.height);
      _renderer->updateWithSprite(sprite, rect, false, _capInsets);
      sprite->release();
    }
    // At zero percent there is no part to cut, so the sprite is left as it was and hidden.
    _renderer->setVisible(part.size.width > 0);
  } else {
    _renderer->setVisible(fraction > 0);
  }
  // Anchoring at the held edge makes a change of width move only the other end: a right bar 300
  // wide at 50 percent spans 150 to 300.
  _renderer->setAnchorPoint(Vec2(right ? 1.0f : 0.0f, 0.5f));
  _renderer->setPreferredSize(Size(_contentSize.width * fraction, _contentSize.height));
  _renderer->setPosition(right ? _contentSize.width : 0, _contentSize.height / 2);
}

void LoadingBar::copySpecialProperties(Widget* model) {
  auto* bar = dynamic_cast<LoadingBar*>(model);
  if (!bar) return;
  copyImageProperties(bar);
  loadTexture(bar->_file.file, static_cast<TextureResType>(bar->_file.type));
  // Set directly, without setDirection, because setPercent right after it adapts the renderer for
  // both values.
  _direction = bar->_direction;
  setPercent(bar->_percent);
}

}  // namespace ui
NS_CC_END
