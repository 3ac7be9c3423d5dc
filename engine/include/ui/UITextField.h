#pragma once
// Editable text: UICCTextField, the text-field node that is its own
// delegate (maximum length, password mode, flags of what happened), and
// TextField, the widget around it that reports those happenings to its
// listener.
#include <functional>
#include <string>

#include "2d/CCLabel.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class UICCTextField : public TextFieldTTF, public TextFieldDelegate {
 public:
  UICCTextField();
  static UICCTextField* create();
  static UICCTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

  // The delegate steps: each records what happened (false lets it happen).
  bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
  bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
  bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t nLen) override;
  bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* delText, size_t nLen) override;

  // Input method: a length past the text's end is cut to the text, and a
  // cut inside a character to the character before it.
  void insertText(const char* text, size_t len) override;
  void deleteBackward() override;
  void openIME() { attachWithIME(); }
  void closeIME() { detachWithIME(); }

  void setMaxLengthEnabled(bool enable) { _maxLengthEnabled = enable; }
  bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
  void setMaxLength(int length) { _maxLength = length; }
  int getMaxLength() const { return _maxLength; }
  void setPasswordEnabled(bool enable) { setSecureTextEntry(enable); }
  bool isPasswordEnabled() const { return isSecureTextEntry(); }
  void setPasswordStyleText(const std::string& styleText) { setPasswordTextStyle(styleText); }
  // Shows the text in its password form.
  void setPasswordText(const std::string& text);

  void setAttachWithIME(bool attach) { _attachWithIME = attach; }
  bool getAttachWithIME() const { return _attachWithIME; }
  void setDetachWithIME(bool detach) { _detachWithIME = detach; }
  bool getDetachWithIME() const { return _detachWithIME; }
  void setInsertText(bool insert) { _insertText = insert; }
  bool getInsertText() const { return _insertText; }
  void setDeleteBackward(bool deleteBackward) { _deleteBackward = deleteBackward; }
  bool getDeleteBackward() const { return _deleteBackward; }

  // Called after each input step (the owning widget reports the flags).
  void setInputObserver(std::function<void()> observer) { _observer = std::move(observer); }

 protected:
  void didAttachWithIME() override;
  void didDetachWithIME() override;
  void notify();
  bool _maxLengthEnabled = false;
  int _maxLength = 0;
  bool _attachWithIME = false, _detachWithIME = false, _insertText = false, _deleteBackward = false;
  std::function<void()> _observer;
};

class TextField : public Widget {
  CC_UI_WIDGET_FACTORY(TextField)
  enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
  using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

  TextField();
  ~TextField() override;
  static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);

  void addEventListener(const ccTextFieldCallback& callback) { _eventCallback = callback; }
  bool hasListener() const { return static_cast<bool>(_eventCallback); }

  void setString(const std::string& text);
  const std::string& getString() const { return _renderer->getString(); }
  int getStringLength() const { return static_cast<int>(_renderer->getCharCount()); }
  void setPlaceHolder(const std::string& value);
  const std::string& getPlaceHolder() const { return _renderer->getPlaceHolder(); }
  const Color4B& getPlaceHolderColor() const { return _renderer->getColorSpaceHolder(); }
  void setPlaceHolderColor(const Color3B& color) { _renderer->setColorSpaceHolder(color); }
  void setPlaceHolderColor(const Color4B& color) { _renderer->setColorSpaceHolder(color); }
  const Color4B& getTextColor() const { return _textColor; }
  void setTextColor(const Color4B& color);
  void setFontSize(int size);
  int getFontSize() const { return _fontSize; }
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return _fontName; }
  void setMaxLengthEnabled(bool enable) { _renderer->setMaxLengthEnabled(enable); }
  bool isMaxLengthEnabled() const { return _renderer->isMaxLengthEnabled(); }
  void setMaxLength(int length);
  int getMaxLength() const { return _renderer->getMaxLength(); }
  void setPasswordEnabled(bool enable);
  bool isPasswordEnabled() const { return _renderer->isPasswordEnabled(); }
  void setPasswordStyleText(const char* styleText);
  const char* getPasswordStyleText() const;

  void attachWithIME() { _renderer->attachWithIME(); }
  void didNotSelectSelf() { _renderer->detachWithIME(); }
  bool getAttachWithIME() const { return _renderer->getAttachWithIME(); }
  void setAttachWithIME(bool attach) { _renderer->setAttachWithIME(attach); }
  bool getDetachWithIME() const { return _renderer->getDetachWithIME(); }
  void setDetachWithIME(bool detach) { _renderer->setDetachWithIME(detach); }
  bool getInsertText() const { return _renderer->getInsertText(); }
  void setInsertText(bool insert) { _renderer->setInsertText(insert); }
  bool getDeleteBackward() const { return _renderer->getDeleteBackward(); }
  void setDeleteBackward(bool deleteBackward) { _renderer->setDeleteBackward(deleteBackward); }

  // The area the text (or the placeholder) is laid out in, aligned and
  // wrapped at its width: the widget's own size when the widget does not
  // adapt to its text, else the size set here (zero: the text's own size).
  void setTextAreaSize(const Size& size);
  void ignoreContentAdaptWithSize(bool ignore) override;
  void setTextHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getTextHorizontalAlignment() const { return _renderer->getHorizontalAlignment(); }
  void setTextVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getTextVerticalAlignment() const { return _renderer->getVerticalAlignment(); }
  Size getAutoRenderSize();
  void setTouchAreaEnabled(bool enable) { _useTouchArea = enable; }
  void setTouchSize(const Size& size) { _touchSize = size; }
  Size getTouchSize() const { return _touchSize; }
  void setCursorEnabled(bool enabled) { _renderer->setCursorEnabled(enabled); }
  void setCursorChar(char cursor) { _renderer->setCursorChar(cursor); }
  void setCursorPosition(std::size_t position) { _renderer->setCursorPosition(position); }
  void setCursorFromPoint(const Vec2& point, const Camera* camera) { _renderer->setCursorFromPoint(point, camera); }

  bool hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  Size getVirtualRendererSize() const override;
  Node* getVirtualRenderer() override { return _renderer; }
  // Reports the renderer's flags to the listener and clears them.
  void update(float dt) override;

 protected:
  void rendererChanged();
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  void dispatch(EventType type);

  Held<UICCTextField> _renderer{this, "renderer"};  // a protected child too
  std::string _fontName = "Thonburi";
  int _fontSize = 10;
  Color4B _textColor = Color4B::WHITE;
  bool _useTouchArea = false;
  Size _touchSize;
  Size _textAreaSize;
  ccTextFieldCallback _eventCallback;
};

}  // namespace ui
NS_CC_END
