#pragma once
// What the widgets' renderers share: loading an image into a sprite or a
// scale-9 sprite, and choosing a label's font.
#include <string>

#include "2d/CCLabel.h"
#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "platform/CCFileUtils.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

// A file (LOCAL) or a sprite frame's name (PLIST) into `sprite`; an empty
// name, or one that names nothing, leaves the sprite without a texture.
// True when an image was loaded.
inline bool loadRendererTexture(Sprite* sprite, const std::string& name, Widget::TextureResType type) {
  if (!name.empty()) {
    if (type == Widget::TextureResType::PLIST) {
      if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        sprite->setSpriteFrame(frame);
        return true;
      }
    } else {
      sprite->setTexture(name);
      if (sprite->getTexture()) return true;
    }
  }
  sprite->setTexture(static_cast<Texture2D*>(nullptr));
  sprite->setTextureRect(Rect::ZERO);
  return false;
}

// An image into a scale-9 renderer, limited to `part` of it (in the image's
// own coordinates; a zero rectangle takes all of it). Without an image the
// renderer is emptied. True when an image was loaded.
inline bool loadScale9Texture(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type,
                              const Rect& part = Rect::ZERO) {
  Sprite* sprite = name.empty() ? nullptr : Sprite::create();
  if (sprite && loadRendererTexture(sprite, name, type)) {
    Rect whole = sprite->getTextureRect();
    Rect rect = part.equals(Rect::ZERO) ? Rect::ZERO
                                         : Rect(whole.origin.x + part.origin.x, whole.origin.y + part.origin.y,
                                                part.size.width, part.size.height);
    return renderer->updateWithSprite(sprite, rect, false, renderer->getCapInsets());
  }
  renderer->resetRender();
  return false;
}

// A font file makes the label a TTF label, any other name a system font.
inline void setLabelFont(Label* label, const std::string& name, float size) {
  if (FileUtils::getInstance()->isFileExist(name)) {
    TTFConfig config = label->getTTFConfig();
    config.fontFilePath = name;
    config.fontSize = size;
    label->setTTFConfig(config);
  } else {
    label->setSystemFontName(name);
    label->requestSystemFontRefresh();
    label->setSystemFontSize(size);
  }
}

}  // namespace ui
NS_CC_END
