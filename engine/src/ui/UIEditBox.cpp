// The edit box (declared in ui/UIEditBox.h).
#include "ui/UIEditBox.h"

#include <algorithm>
#include <cstring>

#include "../2d/CCLabelSupport.h"
#include "2d/CCSprite.h"
#include "base/ccRefHold.h"
#include "ui/UIScale9Sprite.h"

NS_CC_BEGIN
namespace ui {

namespace {

// The text cut to at most `count` characters.
std::string firstCharacters(const std::string& text, size_t count) {
  return text.substr(0, labelsupport::utf8OffsetOfCharacter(text, count));
}

}  // namespace

EditBoxDelegate::~EditBoxDelegate() {
  for (EditBox* box : _boxes)
    if (box->_delegate == this) box->_delegate = nullptr;
}

EditBox::EditBox() {
  _label = Label::create();
  _label->setAnchorPoint(Vec2(0, 0.5f));
  addProtectedChild(_label, 1);
  setTouchEnabled(true);
  refreshLabel();
}

EditBox::~EditBox() {
  setDelegate(nullptr);
}

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
  auto* box = new (std::nothrow) EditBox();
  return autoreleaseIf(box, box && box->initWithSizeAndBackgroundSprite(size, normalImage, texType));
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite*, Scale9Sprite*) {
  auto* box = new (std::nothrow) EditBox();
  return autoreleaseIf(box, box && box->initWithSizeAndBackgroundSprite(size, normalSprite));
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
  if (!Widget::init()) return false;
  setBackground(normalSprite);
  setContentSize(size);
  return true;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage, TextureResType) {
  if (!Widget::init()) return false;
  setBackground(normalImage.empty() ? nullptr : Sprite::create(normalImage));
  setContentSize(size);
  return true;
}

void EditBox::setBackground(Node* background) {
  RefHold hold(background);
  if (_background) removeProtectedChild(_background);
  _background = background;
  if (_background) addProtectedChild(_background, -1);
  setContentSize(_contentSize);
}

void EditBox::setContentSize(const Size& size) {
  Widget::setContentSize(size);
  if (_background) {
    _background->setAnchorPoint(Vec2(0.5f, 0.5f));
    _background->setPosition(size.width / 2, size.height / 2);
    _background->setContentSize(size);
  }
  _label->setPosition(0, size.height / 2);
  _label->setDimensions(size.width, 0);
}

void EditBox::setDelegate(EditBoxDelegate* delegate) {
  if (_delegate) {
    auto& boxes = _delegate->_boxes;
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
  }
  _delegate = delegate;
  if (_delegate) _delegate->_boxes.push_back(this);
}

void EditBox::setText(const char* text) {
  _text = text ? text : "";
  if (_maxLength > 0) _text = firstCharacters(_text, static_cast<size_t>(_maxLength));
  refreshLabel();
}

void EditBox::setPlaceHolder(const char* text) {
  _placeHolder = text ? text : "";
  refreshLabel();
}

void EditBox::setFont(const char* fontName, int fontSize) {
  if (fontName) _fontName = fontName;
  _fontSize = fontSize;
  refreshLabel();
}
void EditBox::setFontName(const char* fontName) { setFont(fontName, _fontSize); }
void EditBox::setFontSize(int fontSize) { setFont(nullptr, fontSize); }
void EditBox::setFontColor(const Color4B& color) {
  _fontColor = color;
  refreshLabel();
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
  if (fontName) _placeholderFontName = fontName;
  _placeholderFontSize = fontSize;
  refreshLabel();
}
void EditBox::setPlaceholderFontName(const char* fontName) { setPlaceholderFont(fontName, _placeholderFontSize); }
void EditBox::setPlaceholderFontSize(int fontSize) { setPlaceholderFont(nullptr, fontSize); }
void EditBox::setPlaceholderFontColor(const Color4B& color) {
  _placeholderColor = color;
  refreshLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
  _inputFlag = flag;
  refreshLabel();
}

void EditBox::setMaxLength(int maxLength) {
  _maxLength = maxLength;
  if (_maxLength > 0) _text = firstCharacters(_text, static_cast<size_t>(_maxLength));
  refreshLabel();
}

void EditBox::refreshLabel() {
  bool placeholder = _text.empty();
  std::string shown = _text;
  if (!placeholder && _inputFlag == InputFlag::PASSWORD) {
    shown.clear();
    for (size_t i = labelsupport::countUtf8Characters(_text); i > 0; --i) shown += "\xe2\x80\xa2";
  }
  _label->setSystemFontName(placeholder ? _placeholderFontName : _fontName);
  _label->setSystemFontSize(static_cast<float>(std::max(1, placeholder ? _placeholderFontSize : _fontSize)));
  _label->setTextColor(placeholder ? _placeholderColor : _fontColor);
  _label->setString(placeholder ? _placeHolder : shown);
}

// --- editing ----------------------------------------------------------------------------

void EditBox::releaseUpEvent() {
  retain();
  Widget::releaseUpEvent();
  attachWithIME();
  release();
}

// A touch outside the box ends its editing.
bool EditBox::onTouchBegan(Touch* touch, Event* event) {
  retain();
  bool taken = Widget::onTouchBegan(touch, event);
  if (!_hitted && isAttachedWithIME()) detachWithIME();
  release();
  return taken;
}

void EditBox::onExit() {
  retain();
  Widget::onExit();
  if (isAttachedWithIME()) detachWithIME();
  release();
}

void EditBox::didAttachWithIME() {
  if (_delegate) _delegate->editBoxEditingDidBegin(this);
}

void EditBox::didDetachWithIME() {
  retain();
  if (_delegate) _delegate->editBoxEditingDidEnd(this);
  if (_returning && _delegate) _delegate->editBoxReturn(this);
  release();
}

void EditBox::insertText(const char* text, size_t len) {
  if (!text || len == 0) return;
  std::string input(text, strnlen(text, len));
  size_t lineBreak = input.find('\n');
  bool returns = lineBreak != std::string::npos;
  if (returns) input.erase(lineBreak);
  retain();
  if (!input.empty()) {
    std::string text = _text + input;
    if (_maxLength > 0) text = firstCharacters(text, static_cast<size_t>(_maxLength));
    if (text != _text) {
      _text = text;
      refreshLabel();
      if (_delegate) _delegate->editBoxTextChanged(this, _text);
    }
  }
  if (returns && isAttachedWithIME()) {
    _returning = true;
    detachWithIME();
    _returning = false;
  }
  release();
}

void EditBox::deleteBackward() {
  if (_text.empty()) return;
  size_t end = _text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xc0) == 0x80) --end;
  _text.erase(end);
  retain();
  refreshLabel();
  if (_delegate) _delegate->editBoxTextChanged(this, _text);
  release();
}

void EditBox::copySpecialProperties(Widget* model) {
  auto* box = dynamic_cast<EditBox*>(model);
  if (!box) return;
  _placeHolder = box->_placeHolder;
  _fontName = box->_fontName;
  _fontSize = box->_fontSize;
  _fontColor = box->_fontColor;
  _placeholderFontName = box->_placeholderFontName;
  _placeholderFontSize = box->_placeholderFontSize;
  _placeholderColor = box->_placeholderColor;
  _inputMode = box->_inputMode;
  _inputFlag = box->_inputFlag;
  _returnType = box->_returnType;
  _maxLength = box->_maxLength;
  setText(box->_text.c_str());
}

}  // namespace ui
NS_CC_END
