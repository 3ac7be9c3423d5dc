// The edit box (declared in ui/UIEditBox.h).
#include "ui/UIEditBox.h"

#include <algorithm>
#include <cstring>

#include "../2d/CCLabelSupport.h"
#include "base/ccRefHold.h"
#include "base/ccUTF8.h"
#include "ui/UIScale9Sprite.h"

NS_CC_BEGIN
namespace ui {

namespace {

// The text cut to at most `count` characters.
std::string firstCharacters(const std::string& text, size_t count) {
  return text.substr(0, labelsupport::utf8OffsetOfCharacter(text, count));
}

// Whether `text` is `start` with more after it.
bool extendsText(const std::string& text, const std::string& start) {
  return !start.empty() && text.size() > start.size() && text.compare(0, start.size(), start) == 0;
}

// What a box with a background leaves clear at each of its edges: the
// background's border is not written on.
constexpr float kInnerMargin = 5.0f;

// Widths and heights of laid-out text (sums of advances) within this of a
// box's are taken to fit it.
constexpr float kFitSlack = 0.01f;

// Whether a label of no fixed height, its middle at the middle of a box `height` high, draws
// inside it (ink above its font's ascender included), and inside `margin` from its top and
// bottom where the box has room for the label and both.
bool fitsHeight(Label& label, float height, float margin = 0) {
  const float own = label.getContentSize().height;
  const float clear = own + 2 * margin <= height + kFitSlack ? margin : 0;
  return own <= height + kFitSlack && label.getInkAbove() <= (height - own) / 2 - clear + kFitSlack;
}

}  // namespace

EditBoxDelegate::~EditBoxDelegate() {
  for (EditBox* box : _boxes)
    if (box->_delegate == this) box->_delegate = nullptr;
}

EditBox::EditBox() {
  _label = Label::create();
  _label->setAnchorPoint(Vec2(0, 0.5f));
  _label->setAlignment(TextHAlignment::LEFT, TextVAlignment::CENTER);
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

// An image file (or a sprite frame's name) is a scale-9 background, stretched over the box as
// one given as a Scale9Sprite is.
bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage, TextureResType texType) {
  if (!Widget::init()) return false;
  Scale9Sprite* background = nullptr;
  if (!normalImage.empty())
    background = texType == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(normalImage)
                                                  : Scale9Sprite::create(normalImage);
  setBackground(background);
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
  refreshLabel();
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

void EditBox::setInputMode(InputMode mode) {
  if (mode == _inputMode) return;
  _inputMode = mode;
  refreshLabel();
}

void EditBox::setMaxLength(int maxLength) {
  _maxLength = maxLength;
  if (_maxLength > 0) _text = firstCharacters(_text, static_cast<size_t>(_maxLength));
  refreshLabel();
}

void EditBox::refreshLabel() {
  const bool placeholder = _text.empty();
  const bool password = !placeholder && _inputFlag == InputFlag::PASSWORD;
  std::string shown = placeholder ? _placeHolder : _text;
  if (password) {
    shown.clear();
    for (size_t i = labelsupport::countUtf8Characters(_text); i > 0; --i) shown += "\xe2\x80\xa2";
  }
  const std::string& font = placeholder ? _placeholderFontName : _fontName;
  const float fontSize = static_cast<float>(std::max(1, placeholder ? _placeholderFontSize : _fontSize));
  if (_label->getLabelType() != Label::LabelType::STRING_TEXTURE || _label->getSystemFontName() != font ||
      _label->getSystemFontSize() != fontSize) {
    // Each font setting lays the label's text out again: the old text goes first.
    _label->setString("");
    _label->setSystemFontName(font);
    _label->setSystemFontSize(fontSize);
  }
  _label->setTextColor(placeholder ? _placeholderColor : _fontColor);
  const Size& box = getContentSize();
  _label->setPosition(innerMargin(), box.height / 2);
  // A box of no area (or no room inside its border) has no room for any of its text.
  _label->setVisible(textArea().width > 0 && box.height > 0);
  if (!_label->isVisible()) {
    _label->setString(shown);
  } else if (_inputFlag == InputFlag::PASSWORD || _inputMode != InputMode::ANY) {
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    showOneLine(shown, !placeholder);
  } else {
    showLines(shown, !placeholder);
  }
}

float EditBox::innerMargin() const { return _background ? kInnerMargin : 0.0f; }

Size EditBox::textArea() const {
  const Size& box = getContentSize();
  const float margin = innerMargin();
  return Size(std::max(0.0f, box.width - 2 * margin), std::max(0.0f, box.height - 2 * margin));
}

void EditBox::layOutLabel(const std::string& text, const Size& dimensions, TextHAlignment hAlignment, bool wrap) {
  Label& label = *_label;
  if (label.getDimensions() != dimensions || label.getHorizontalAlignment() != hAlignment ||
      label.isWrapEnabled() != wrap) {
    // Each setting lays the label's text out again: the old text goes first.
    label.setString("");
    label.enableWrap(wrap);
    label.setHorizontalAlignment(hAlignment);
    label.setDimensions(dimensions.width, dimensions.height);
  }
  // Typing adds to the end of what the label holds: it lays out only what was
  // added when it can.
  const std::string& held = label.getString();
  if (extendsText(text, held))
    label.appendString(text.substr(held.size()));
  else
    label.setString(text);
}

// The label, anchored at the middle of its left edge, sits at the middle of
// the text area's left edge: text of the box's height or less (with the ink
// above its font's ascender) is inside the box however tall it is, and a
// label of the text area's width and the box's height is the box less its
// side margins. The line is in the middle of the box, as far from its top
// border as from its bottom one; in a box too low for both margins it is not
// cut for them.
void EditBox::showOneLine(const std::string& text, bool keepEnd) {
  const Size box(textArea().width, getContentSize().height);
  // A line already too wide for the box, its end in view, that grows at its
  // end stays too wide: it is laid out once, in the box.
  if (keepEnd && _label->getDimensions() == box && _label->getHorizontalAlignment() == TextHAlignment::RIGHT &&
      !_label->isWrapEnabled() && extendsText(text, _label->getString())) {
    _label->setString(text);
    return;
  }
  layOutLabel(text, Size::ZERO, TextHAlignment::LEFT, false);
  const Size line = _label->getContentSize();
  if (line.width <= box.width + kFitSlack && fitsHeight(*_label, box.height, innerMargin())) return;
  // Laid out in the box, the label draws what falls inside it: the end of a
  // line that is too wide aligned to the box's right edge (its start left of
  // the box), a line that is too high from its top (its ink moved down into the box).
  const bool wide = line.width > box.width + kFitSlack;
  const TextHAlignment alignment = wide && keepEnd ? TextHAlignment::RIGHT : TextHAlignment::LEFT;
  if (placeByInk(text, alignment, false)) return;
  layOutLabel(text, box, alignment, false);
}

// Lines are kept inside the text area (the box less its margins); one line,
// as in a single-line box, is not cut for the top and bottom margins.
void EditBox::showLines(const std::string& text, bool keepEnd) {
  const Size box(textArea().width, getContentSize().height);
  const float inner = textArea().height;
  const Size column(box.width, 0);
  layOutLabel(text, column, TextHAlignment::LEFT, true);
  const float height = _label->getContentSize().height;
  const auto fits = [&] {
    return fitsHeight(*_label, inner) ||
           (_label->getStringNumLines() <= 1 && fitsHeight(*_label, box.height, innerMargin()));
  };
  if (fits()) return;
  // The lines the box holds (at least one), laid out again alone: wrapped
  // from the same start, they break where they did. (Indices of the laid-out
  // letters are characters of the text when it is valid UTF-8.)
  const int lines = _label->getStringNumLines();
  const int kept = std::max(1, static_cast<int>((inner + kFitSlack) / (height / std::max(lines, 1))));
  std::string part = text;
  if (kept < lines && StringUtils::isValidUTF8(text.data(), text.size())) {
    const auto& letters = _label->getLetters();
    const int cut = keepEnd ? lines - kept : kept;  // the first line in view, or the first not
    size_t first = 0;
    while (first < letters.size() && letters[first].line < cut) ++first;
    const size_t offset = labelsupport::utf8OffsetOfCharacter(text, first);
    if (keepEnd) {
      part = text.substr(offset);
    } else {
      part = text.substr(0, offset);
      // The line break ending the last line kept would start an empty line after it.
      if (!part.empty() && part.back() == '\n') part.pop_back();
    }
    layOutLabel(part, column, TextHAlignment::LEFT, true);
    if (fits()) return;
  }
  if (placeByInk(part, TextHAlignment::LEFT, true)) return;
  // A line higher than the box (or lines of text that could not be cut):
  // laid out in the box, from the top.
  layOutLabel(part, box, TextHAlignment::LEFT, true);
}

// Ink above the font's ascender (accents over capitals) leaves the lines where their font puts
// them; in a box it would pass, the text is placed by its ink instead: from the top of that ink
// to the lowest of its letters (no lower than its last line's bottom, where the label cuts it).
// Where the box has room for the lines and both margins and the ink fits between the margins,
// the lines move down until that ink is inside the top one; else the ink is centred in the box
// (a box too low for the margins). The label is laid out in a box of that ink's height, which
// it fills: its lines go down inside it as far as their ink above needs and their ink below
// allows (Label's layout in a box), so nothing is drawn outside it.
bool EditBox::placeByInk(const std::string& text, TextHAlignment hAlignment, bool wrap) {
  Label& label = *_label;
  const float above = label.getInkAbove();
  if (above <= 0) return false;
  const float own = label.getContentSize().height;
  float low = own;
  for (const LabelLetter& letter : label.getLetters())
    if (letter.visible) low = std::min(low, letter.position.y - letter.size.height / 2);
  low = std::max(low, 0.0f);
  const float ink = own + above - low;
  const float height = getContentSize().height, margin = innerMargin();
  float bottom = 0;  // where the ink's bottom goes, up from the box's bottom
  if (own + 2 * margin <= height + kFitSlack && ink <= height - 2 * margin + kFitSlack) {
    bottom = height - margin - ink;
  } else if (ink <= height + kFitSlack) {
    bottom = (height - ink) / 2;
  } else {
    return false;
  }
  layOutLabel(text, Size(textArea().width, ink), hAlignment, wrap);
  label.setPosition(margin, bottom + ink / 2);
  return true;
}

// --- editing ----------------------------------------------------------------------------

void EditBox::releaseUpEvent() {
  retain();
  Widget::releaseUpEvent();
  attachWithIME();
  endCallHold();
}

// A touch outside the box ends its editing.
bool EditBox::onTouchBegan(Touch* touch, Event* event) {
  retain();
  bool taken = Widget::onTouchBegan(touch, event);
  if (!_hitted && isAttachedWithIME()) detachWithIME();
  endCallHold();
  return taken;
}

void EditBox::onExit() {
  retain();
  Widget::onExit();
  if (isAttachedWithIME()) detachWithIME();
  endCallHold();
}

void EditBox::didAttachWithIME() {
  if (_delegate) _delegate->editBoxEditingDidBegin(this);
}

void EditBox::didDetachWithIME() {
  retain();
  if (_delegate) _delegate->editBoxEditingDidEnd(this);
  if (_returning && _delegate) _delegate->editBoxReturn(this);
  endCallHold();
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
  endCallHold();
}

void EditBox::deleteBackward() {
  if (_text.empty()) return;
  size_t end = _text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xc0) == 0x80) --end;
  _text.erase(end);
  retain();
  refreshLabel();
  if (_delegate) _delegate->editBoxTextChanged(this, _text);
  endCallHold();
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
