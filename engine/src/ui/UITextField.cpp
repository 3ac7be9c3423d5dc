// Editable text (declared in ui/UITextField.h).
#include "ui/UITextField.h"

#include <cstring>

#include "../2d/CCLabelSupport.h"
#include "UIRendererSupport.h"
#include "ui/UIText.h"

NS_CC_BEGIN
namespace ui {

namespace {

// Bytes of the first `limit` bytes of text that end on a character
// boundary, never past the text's end (its terminating zero).
size_t wholeCharacterBytes(const char* text, size_t limit) {
  size_t len = strnlen(text, limit);
  if (len < limit) return len;
  size_t end = len;
  while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xc0) == 0x80) --end;
  if (end == 0) return 0;
  unsigned char lead = static_cast<unsigned char>(text[end - 1]);
  size_t need = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
  return len - (end - 1) >= need ? len : end - 1;
}

}  // namespace

// --- UICCTextField ----------------------------------------------------------------------

UICCTextField::UICCTextField() { setDelegate(this); }

UICCTextField* UICCTextField::create() {
  auto* field = new (std::nothrow) UICCTextField();
  return autoreleaseIf(field, field && field->initWithPlaceHolder("", "Thonburi", 10));
}

UICCTextField* UICCTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
  auto* field = new (std::nothrow) UICCTextField();
  if (field) field->initWithPlaceHolder(placeholder, fontName, fontSize);  // a missing font falls back
  return autoreleaseIf(field, field != nullptr);
}

bool UICCTextField::onTextFieldAttachWithIME(TextFieldTTF*) {
  setAttachWithIME(true);
  return false;
}

bool UICCTextField::onTextFieldDetachWithIME(TextFieldTTF*) {
  setDetachWithIME(true);
  return false;
}

bool UICCTextField::onTextFieldInsertText(TextFieldTTF*, const char* text, size_t nLen) {
  nLen = text ? strnlen(text, nLen) : 0;  // never past the text's end
  if (nLen == 1 && text[0] == '\n') return false;
  setInsertText(true);
  return false;
}

bool UICCTextField::onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) {
  setDeleteBackward(true);
  return false;
}

void UICCTextField::insertText(const char* text, size_t len) {
  if (!text) return;
  std::string input(text, wholeCharacterBytes(text, len));
  if (input.empty()) return;
  if (_maxLengthEnabled && input != "\n") {
    // Only as many characters as the maximum leaves room for; a line break
    // after them still ends the input.
    size_t lineBreak = input.find('\n');
    std::string tail = lineBreak == std::string::npos ? "" : "\n";
    if (lineBreak != std::string::npos) input.erase(lineBreak);
    size_t have = getCharCount();
    size_t room = _maxLength > 0 && static_cast<size_t>(_maxLength) > have ? _maxLength - have : 0;
    input.erase(labelsupport::utf8OffsetOfCharacter(input, room));
    input += tail;
    if (input.empty()) return;
  }
  retain();
  TextFieldTTF::insertText(input.c_str(), input.size());
  notify();
  endCallHold();
}

void UICCTextField::deleteBackward() {
  retain();
  TextFieldTTF::deleteBackward();
  notify();
  endCallHold();
}

void UICCTextField::setPasswordText(const std::string& text) {
  std::string shown;
  const std::string& style = getPasswordTextStyle();
  for (size_t i = labelsupport::countUtf8Characters(text); i > 0; --i) shown += style;
  Label::setString(shown);
}

// The cursor shows or goes before the widget hears of it.
void UICCTextField::didAttachWithIME() {
  refreshDisplay();
  notify();
}

void UICCTextField::didDetachWithIME() {
  refreshDisplay();
  notify();
}

void UICCTextField::notify() {
  if (auto observer = _observer) observer();
}

// --- TextField --------------------------------------------------------------------------

TextField::TextField() {
  _ignoreSize = true;
  _renderer = UICCTextField::create();
  _renderer->setInputObserver([this] { update(0); });
  // Attaching and detaching go through the node too (openIME, a touch
  // elsewhere): report them the same way.
  addProtectedChild(_renderer, -1);
  setTouchEnabled(true);
  rendererChanged();
}

TextField::~TextField() {
  _renderer->setInputObserver(nullptr);
  _renderer->detachWithIME();  // typed text has nowhere to go once the widget is gone
  _renderer.reset();
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize) {
  auto* field = new (std::nothrow) TextField();
  if (!field || !field->init()) return autoreleaseIf(field, false);
  field->setFontName(fontName);
  field->setFontSize(fontSize);
  field->setPlaceHolder(placeholder);
  return autoreleaseIf(field, true);
}

void TextField::setString(const std::string& text) {
  std::string value = text;
  if (isMaxLengthEnabled()) {
    size_t max = getMaxLength() > 0 ? static_cast<size_t>(getMaxLength()) : 0;
    value.erase(labelsupport::utf8OffsetOfCharacter(value, max));
  }
  _renderer->setString(value);
  rendererChanged();
}

void TextField::setPlaceHolder(const std::string& value) {
  _renderer->setPlaceHolder(value);
  rendererChanged();
}

void TextField::setTextColor(const Color4B& color) {
  _textColor = color;
  _renderer->setTextColor(color);
}

void TextField::setFontSize(int size) {
  _fontSize = size;
  setLabelFont(_renderer, _fontName, static_cast<float>(size));
  rendererChanged();
}

void TextField::setFontName(const std::string& name) {
  _fontName = name;
  setLabelFont(_renderer, name, static_cast<float>(_fontSize));
  rendererChanged();
}

void TextField::setMaxLength(int length) {
  _renderer->setMaxLength(length);
  setString(getString());
}

void TextField::setPasswordEnabled(bool enable) {
  _renderer->setPasswordEnabled(enable);
  rendererChanged();
}

void TextField::setPasswordStyleText(const char* styleText) {
  if (!styleText) return;
  _renderer->setPasswordStyleText(styleText);
  rendererChanged();
}

const char* TextField::getPasswordStyleText() const {
  const std::string& style = _renderer->getPasswordTextStyle();
  return style.empty() ? nullptr : style.c_str();
}

// A field of a size of its own takes the area as its size.
void TextField::setTextAreaSize(const Size& size) {
  if (!_ignoreSize) {
    setContentSize(size);
    return;
  }
  _textAreaSize = size;
  _renderer->setDimensions(size.width, size.height);
  rendererChanged();
}

void TextField::ignoreContentAdaptWithSize(bool ignore) {
  // The text's own area first: the size that follows the text is measured in it.
  if (ignore) _renderer->setDimensions(_textAreaSize.width, _textAreaSize.height);
  Widget::ignoreContentAdaptWithSize(ignore);
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
  _renderer->setHorizontalAlignment(alignment);
  rendererChanged();
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
  _renderer->setVerticalAlignment(alignment);
  rendererChanged();
}

Size TextField::getAutoRenderSize() { return labelAutoRenderSize(_renderer); }

Size TextField::getVirtualRendererSize() const {
  _renderer->updateContent();
  return _renderer->getContentSize();
}

// With the touch area on, the touch size around the middle of the field
// is what takes touches.
bool TextField::hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const {
  if (!_useTouchArea) return Widget::hitTest(pt, camera, p);
  Vec2 local = convertToNodeSpace(pt);
  if (p) *p = Vec3(local.x, local.y, 0);
  float left = _contentSize.width / 2 - _touchSize.width / 2;
  float bottom = _contentSize.height / 2 - _touchSize.height / 2;
  return local.x >= left && local.y >= bottom && local.x <= left + _touchSize.width &&
         local.y <= bottom + _touchSize.height;
}

// A touch on the field attaches the input method; a touch elsewhere
// detaches it.
bool TextField::onTouchBegan(Touch* touch, Event* event) {
  retain();
  bool taken = Widget::onTouchBegan(touch, event);
  if (_hitted) _renderer->attachWithIME();
  else didNotSelectSelf();
  endCallHold();
  return taken;
}

void TextField::update(float) {
  retain();
  if (getAttachWithIME()) {
    setAttachWithIME(false);
    rendererChanged();
    dispatch(EventType::ATTACH_WITH_IME);
  }
  if (getDetachWithIME()) {
    setDetachWithIME(false);
    rendererChanged();
    dispatch(EventType::DETACH_WITH_IME);
  }
  if (getInsertText()) {
    setInsertText(false);
    rendererChanged();
    dispatch(EventType::INSERT_TEXT);
  }
  if (getDeleteBackward()) {
    setDeleteBackward(false);
    rendererChanged();
    dispatch(EventType::DELETE_BACKWARD);
  }
  endCallHold();
}

void TextField::dispatch(EventType type) {
  if (auto callback = _eventCallback) callback(this, type);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(type));
}

void TextField::rendererChanged() {
  if (_ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
  adaptRenderers();
}

// A field of a size of its own lays its text out in that size.
void TextField::adaptRenderers() { placeWidgetLabel(_renderer, _contentSize, !_ignoreSize); }

void TextField::copySpecialProperties(Widget* model) {
  auto* field = dynamic_cast<TextField*>(model);
  if (!field) return;
  setFontName(field->_fontName);
  setFontSize(field->_fontSize);
  setPlaceHolder(field->getPlaceHolder());
  setPlaceHolderColor(field->getPlaceHolderColor());
  setTextColor(field->_textColor);
  setMaxLengthEnabled(field->isMaxLengthEnabled());
  setMaxLength(field->getMaxLength());
  setPasswordEnabled(field->isPasswordEnabled());
  setPasswordStyleText(field->getPasswordStyleText());
  setString(field->getString());
  setTextHorizontalAlignment(field->getTextHorizontalAlignment());
  setTextVerticalAlignment(field->getTextVerticalAlignment());
  _textAreaSize = field->_textAreaSize;
  if (_ignoreSize) _renderer->setDimensions(_textAreaSize.width, _textAreaSize.height);
  rendererChanged();
  _useTouchArea = field->_useTouchArea;
  _touchSize = field->_touchSize;
}

}  // namespace ui
NS_CC_END
