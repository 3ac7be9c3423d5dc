// IMEDelegate and TextFieldTTF (declared in 2d/CCLabel.h).
#include <cmath>
#include <cstring>
#include <limits>

#include "2d/CCLabel.h"
#include "CCLabelSupport.h"
#include "base/ccAutoreleaseIf.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

// Keeps typed UTF-8 text apart from what a label shows, and lets one delegate at a time hold the
// input method. Edits change _inputText, _charCount and _cursorPosition together, then
// refreshDisplay() derives the visible string from them: placeholder, plain text or repeated
// password style, with the cursor character added when shown. Positions and counts are in
// characters, so they are converted to byte offsets before the string is cut. A text field
// delegate can veto typing, deleting, attaching and detaching by returning true.
NS_CC_BEGIN

using namespace labelsupport;

namespace {
// Counted in bytes, not characters: a style made of 3-byte characters can hold five of them.
constexpr size_t kMaxPasswordStyleBytes = 16;
// The current holder of the input method, or null. It is not owned, so a delegate must clear it
// before it dies.
IMEDelegate* g_attached = nullptr;
}

// --- IMEDelegate -------------------------------------------------------------------------

IMEDelegate::~IMEDelegate() {
  // Without this, the next attachWithIME() would call detachWithIME() on a destroyed object.
  if (g_attached == this) g_attached = nullptr;
}

IMEDelegate* IMEDelegate::attachedDelegate() { return g_attached; }

bool IMEDelegate::attachWithIME() {
  if (_attached) return true;
  if (!canAttachWithIME()) return false;
  // The present holder must let go first; if it refuses, this delegate stays unattached and
  // nothing has changed here.
  if (g_attached && g_attached != this && !g_attached->detachWithIME()) return false;
  _attached = true;
  g_attached = this;
  didAttachWithIME();
  return true;
}

bool IMEDelegate::detachWithIME() {
  if (!_attached || !canDetachWithIME()) return false;
  // State is cleared before the hook runs, so didDetachWithIME() already sees this delegate as
  // detached.
  _attached = false;
  if (g_attached == this) g_attached = nullptr;
  didDetachWithIME();
  return true;
}

const std::string& IMEDelegate::getContentText() {
  // The function returns a reference, so the empty string has to outlive the call.
  static const std::string empty;
  return empty;
}

// --- TextFieldTTF ------------------------------------------------------------------------

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize) {
  auto* field = new (std::nothrow) TextFieldTTF();
  // The nothrow allocation can yield null, and the check on field keeps init from being called on
  // it.
  return autoreleaseIf(field, field && field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize));
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize) {
  auto* field = new (std::nothrow) TextFieldTTF();
  return autoreleaseIf(field, field && field->initWithPlaceHolder(placeholder, fontName, fontSize));
}

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName, float fontSize) {
  // Box and alignment are set first, so they are in place when the shared init puts the first text
  // into the label.
  setDimensions(dimensions.width, dimensions.height);
  setAlignment(alignment, TextVAlignment::CENTER);
  return initWithPlaceHolder(placeholder, fontName, fontSize);
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize) {
  _placeHolder = placeholder;
  // A font file is read as a TTF font, anything else names a system font.
  bool loaded = false;
  auto endsWith = [&](const char* suffix) {
    // The size test comes first because subtracting a longer suffix from a short name would wrap
    // around: "a.t" has 3 bytes, ".ttf" has 4.
    size_t n = std::char_traits<char>::length(suffix);
    return fontName.size() >= n && fontName.compare(fontName.size() - n, n, suffix) == 0;
  };
  if (endsWith(".ttf") || endsWith(".otf") || endsWith(".TTF")) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(fontName);
    if (!path.empty() && FileUtils::getInstance()->isFileExist(path))
      loaded = setTTFConfig(TTFConfig(fontName, fontSize));
  }
  // Also reached when a font file is missing or setTTFConfig() fails; the same name is then tried
  // as a system font.
  if (!loaded) {
    _systemFont = fontName;
    _systemFontSize = fontSize;
    requestSystemFontRefresh();
    loaded = hasFont();
  }
  refreshDisplay();
  return loaded;
}

// Rebuilds the whole label text from the stored state. The calls are qualified with Label::
// because this class's own setTextColor() calls back here, and its setString() would store the
// shown text as input.
void TextFieldTTF::refreshDisplay() {
  std::string shown;
  if (_inputText.empty()) {
    Label::setTextColor(_colorSpaceHolder);
    shown = _placeHolder;
  } else {
    Label::setTextColor(_colorText);
    if (_secureTextEntry) {
      for (size_t i = 0; i < _charCount; ++i) shown += _passwordStyleText;
    } else {
      shown = _inputText;
    }
  }
  if (cursorShown() && !_inputText.empty()) {
    // The cursor goes between characters of the shown text.
    size_t at = _secureTextEntry ? _cursorPosition * _passwordStyleText.size()
                                 : utf8OffsetOfCharacter(_inputText, _cursorPosition);
    // Secure text uses bytes of the style: with a 3-byte style and cursor position 2, the cursor
    // goes in at byte 6. The clamp keeps insert() from throwing on an offset past the end.
    shown.insert(std::min(at, shown.size()), 1, _cursorChar);
  } else if (cursorShown()) {
    // With no input, the cursor character replaces the placeholder instead of joining it.
    shown = std::string(1, _cursorChar);
  }
  Label::setString(shown);
}

// Reads at most len bytes and stops earlier at a null byte. For "ab\ncd", "ab" is offered to the
// delegate and then "\n", both before the text changes; "cd" is dropped.
void TextFieldTTF::insertText(const char* text, size_t len) {
  if (!text || len == 0) return;
  std::string insert(text, strnlen(text, len));
  // A line break ends the input: the text before it is taken and the input
  // method detaches.
  size_t lineBreak = insert.find('\n');
  bool ends = lineBreak != std::string::npos;
  if (ends) insert.erase(lineBreak);
  if (!insert.empty() && _delegate && _delegate->onTextFieldInsertText(this, insert.c_str(), insert.size())) return;
  if (ends && _delegate && _delegate->onTextFieldInsertText(this, "\n", 1)) return;
  if (!insert.empty()) {
    size_t added = countUtf8Characters(insert);
    // Typed at the end of text shown as it is (no placeholder, no cursor
    // character): the label takes the new characters after its last ones.
    const bool append = !_inputText.empty() && !_cursorEnabled;
    size_t at = _cursorEnabled ? utf8OffsetOfCharacter(_inputText, _cursorPosition) : _inputText.size();
    _inputText.insert(at, insert);
    _charCount += added;
    // With the cursor disabled, the position follows the end of the text, ready for when it is
    // enabled.
    _cursorPosition = _cursorEnabled ? _cursorPosition + added : _charCount;
    if (append && _secureTextEntry) {
      std::string shown;
      for (size_t i = 0; i < added; ++i) shown += _passwordStyleText;
      Label::appendString(shown);
    } else if (append) {
      Label::appendString(insert);
    } else {
      refreshDisplay();
    }
  }
  if (ends) detachWithIME();
}

// Removes one whole character before the cursor, or the last one when the cursor is disabled. For
// "aé" at position 2 the byte range is 1 to 3, so two bytes go while _charCount drops by one.
void TextFieldTTF::deleteBackward() {
  if (_inputText.empty()) return;
  size_t position = _cursorEnabled ? _cursorPosition : _charCount;
  if (position == 0) return;
  size_t from = utf8OffsetOfCharacter(_inputText, position - 1);
  size_t to = utf8OffsetOfCharacter(_inputText, position);
  if (_delegate) {
    std::string deleted = _inputText.substr(from, to - from);
    if (_delegate->onTextFieldDeleteBackward(this, deleted.c_str(), deleted.size())) return;
  }
  _inputText.erase(from, to - from);
  --_charCount;
  _cursorPosition = position - 1;
  refreshDisplay();
}

bool TextFieldTTF::attachWithIME() {
  if (!_attached && _delegate && _delegate->onTextFieldAttachWithIME(this)) return false;
  bool attached = IMEDelegate::attachWithIME();
  // Redrawn so that cursorShown() is consulted again after the change.
  if (attached) refreshDisplay();
  return attached;
}

bool TextFieldTTF::detachWithIME() {
  if (_attached && _delegate && _delegate->onTextFieldDetachWithIME(this)) return false;
  bool detached = IMEDelegate::detachWithIME();
  if (detached) refreshDisplay();
  return detached;
}

void TextFieldTTF::onExit() {
  Label::onExit();
  if (!_attached) return;
  // The answer is ignored, as a node leaving the scene cannot be held back. Calling the base
  // method below avoids asking the delegate a second time.
  if (_delegate) _delegate->onTextFieldDetachWithIME(this);
  if (IMEDelegate::detachWithIME()) refreshDisplay();
}

// Replaces the input without asking the delegate. Text is kept up to the first line break, and the
// cursor moves to its end.
void TextFieldTTF::setString(const std::string& text) {
  std::string value = text;
  size_t lineBreak = value.find('\n');
  if (lineBreak != std::string::npos) value.erase(lineBreak);
  _inputText = value;
  _charCount = countUtf8Characters(value);
  _cursorPosition = _charCount;
  refreshDisplay();
}

// Counts as typing, unlike setString(): the delegate is asked, and a line break detaches the input
// method.
void TextFieldTTF::appendString(const std::string& text) { insertText(text.c_str(), text.size()); }

void TextFieldTTF::setPlaceHolder(const std::string& text) {
  _placeHolder = text;
  refreshDisplay();
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) {
  // Only the colour channels are copied, so the placeholder keeps its current alpha.
  _colorSpaceHolder.r = color.r;
  _colorSpaceHolder.g = color.g;
  _colorSpaceHolder.b = color.b;
  refreshDisplay();
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color) {
  _colorSpaceHolder = color;
  refreshDisplay();
}

void TextFieldTTF::setTextColor(const Color4B& textColor) {
  _colorText = textColor;
  refreshDisplay();
}

void TextFieldTTF::setSecureTextEntry(bool value) {
  _secureTextEntry = value;
  refreshDisplay();
}

void TextFieldTTF::setPasswordTextStyle(const std::string& text) {
  // Shown once per character: a long style would multiply the text.
  if (text.empty() || text.size() > kMaxPasswordStyleBytes) {
    log("TextFieldTTF: a password style of %zu bytes is refused (1 to %zu)", text.size(), kMaxPasswordStyleBytes);
    return;
  }
  _passwordStyleText = text;
  refreshDisplay();
}

void TextFieldTTF::setCursorEnabled(bool enabled) {
  _cursorEnabled = enabled;
  refreshDisplay();
}

void TextFieldTTF::setCursorChar(char cursor) {
  _cursorChar = cursor;
  refreshDisplay();
}

void TextFieldTTF::setCursorPosition(std::size_t cursorPosition) {
  // A position equal to _charCount is valid and means after the last character; anything larger is
  // ignored.
  if (cursorPosition > _charCount) return;
  _cursorPosition = cursorPosition;
  refreshDisplay();
}

void TextFieldTTF::setCursorFromPoint(const Vec2& point, const Camera* camera) {
  if (_inputText.empty()) return;
  Vec2 local = convertToNodeSpace(point);
  // Nearest line first, then the gap between characters nearest to x;
  // the shown text's letters without the cursor character.
  const CountedVector<LabelLetter>& letters = getLetters();
  std::vector<const LabelLetter*> chars;
  // Index of the cursor's own letter, to be skipped below. With a two-character style and cursor
  // position 3 it is 6. The maximum value matches no letter when no cursor is shown.
  size_t cursorIndex = cursorShown() ? (_secureTextEntry ? _cursorPosition * countUtf8Characters(_passwordStyleText)
                                                         : _cursorPosition)
                                     : std::numeric_limits<size_t>::max();
  for (size_t i = 0; i < letters.size(); ++i)
    if (i != cursorIndex) chars.push_back(&letters[i]);
  size_t perChar = _secureTextEntry ? countUtf8Characters(_passwordStyleText) : 1;
  float bestLineDistance = std::numeric_limits<float>::max();
  int bestLine = 0;
  for (const LabelLetter* letter : chars) {
    float d = std::fabs(letter->position.y - local.y);
    if (d < bestLineDistance) {
      bestLineDistance = d;
      bestLine = letter->line;
    }
  }
  size_t position = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const LabelLetter* letter = chars[i];
    // Every letter on an earlier line counts as passed, and on the chosen line those starting left
    // of the point, so position ends just after the last of them.
    if (letter->line < bestLine || (letter->line == bestLine && letter->position.x < local.x)) position = i + 1;
  }
  // Turns shown letters back into input characters, rounding down: 5 letters at 2 per character
  // give position 2. This comes last because it resets the label text while chars points into its
  // letters.
  setCursorPosition(std::min(position / perChar, _charCount));
}

NS_CC_END
