#pragma once
// EditBox: a text input on the desktop. A touch that ends on the box starts
// editing (the box attaches the input method); typed text goes into it, a
// line break (the return key) or a touch elsewhere ends it. Its delegate
// hears each step. What it shows stays inside the box: in a password box
// (bullets) and in every input mode but ANY, one line (the end of the text in
// view when it is wider than the box, the start of a placeholder); in ANY,
// lines wrapped in the box's width (the last ones in view when they do not
// all fit, a placeholder's first). A box with a background keeps what it
// shows 5 px inside each of its edges, off the background's border.
#include <string>
#include <vector>

#include "2d/CCLabel.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class EditBox;
class Scale9Sprite;

// What an edit box tells its delegate. The box does not own its delegate;
// a delegate that ends first leaves the boxes it served without one.
class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate();
  virtual void editBoxEditingDidBegin(EditBox* editBox) {}
  virtual void editBoxEditingDidEnd(EditBox* editBox) {}
  virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
  virtual void editBoxReturn(EditBox* editBox) {}

 private:
  friend class EditBox;
  std::vector<EditBox*> _boxes;
};

class EditBox : public Widget, public IMEDelegate {
  CC_UI_WIDGET_FACTORY(EditBox)
  enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
  enum class InputFlag { PASSWORD, SENSITIVE, INITIAL_CAPS_WORD, INITIAL_CAPS_SENTENCE, INITIAL_CAPS_ALL_CHARACTERS,
                         LOWERCASE_ALL_CHARACTERS };
  enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

  EditBox();
  ~EditBox() override;
  static EditBox* create(const Size& size, const std::string& normalImage, TextureResType texType = TextureResType::LOCAL);
  static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite = nullptr,
                         Scale9Sprite* disabledSprite = nullptr);
  bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);
  bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                       TextureResType texType = TextureResType::LOCAL);

  void setDelegate(EditBoxDelegate* delegate);
  EditBoxDelegate* getDelegate() const { return _delegate; }

  void setText(const char* text);
  const char* getText() const { return _text.c_str(); }
  void setPlaceHolder(const char* text);
  const char* getPlaceHolder() const { return _placeHolder.c_str(); }
  void setFont(const char* fontName, int fontSize);
  void setFontName(const char* fontName);
  void setFontSize(int fontSize);
  void setFontColor(const Color3B& color) { setFontColor(Color4B(color)); }
  void setFontColor(const Color4B& color);
  const Color4B& getFontColor() const { return _fontColor; }
  void setPlaceholderFont(const char* fontName, int fontSize);
  void setPlaceholderFontName(const char* fontName);
  void setPlaceholderFontSize(int fontSize);
  void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color)); }
  void setPlaceholderFontColor(const Color4B& color);
  const Color4B& getPlaceholderFontColor() const { return _placeholderColor; }
  void setInputMode(InputMode mode);
  InputMode getInputMode() const { return _inputMode; }
  void setInputFlag(InputFlag flag);
  InputFlag getInputFlag() const { return _inputFlag; }
  void setReturnType(KeyboardReturnType type) { _returnType = type; }
  KeyboardReturnType getReturnType() const { return _returnType; }
  void setMaxLength(int maxLength);
  int getMaxLength() const { return _maxLength; }
  // What the box shows: the text (masked for passwords) or the placeholder;
  // of text that takes more lines than the box holds, the lines in view.
  const std::string& getShownText() const { return _label->getString(); }

  // Editing: open takes the input method, close gives it back.
  void openKeyboard() { attachWithIME(); }
  void closeKeyboard() { detachWithIME(); }
  bool isEditing() const { return isAttachedWithIME(); }

  // Input method.
  bool canAttachWithIME() override { return _enabled; }
  bool canDetachWithIME() override { return true; }
  void didAttachWithIME() override;
  void didDetachWithIME() override;
  void insertText(const char* text, size_t len) override;
  void deleteBackward() override;
  const std::string& getContentText() override { return _text; }

  bool onTouchBegan(Touch* touch, Event* event) override;
  // A box that leaves the stage ends its editing, as a touch elsewhere does.
  void onExit() override;
  void setContentSize(const Size& size) override;

 protected:
  friend class EditBoxDelegate;
  void releaseUpEvent() override;
  void setBackground(Node* background);
  void refreshLabel();
  // What the box leaves clear at each edge (none without a background), and
  // the area inside those margins.
  float innerMargin() const;
  Size textArea() const;
  // The label holding `text` laid out with these settings (the font's set
  // by refreshLabel), laid out once however many of them change.
  void layOutLabel(const std::string& text, const Size& dimensions, TextHAlignment hAlignment, bool wrap);
  // `text` on one line: as it is when it fits the box, else cut at the box's
  // edges with its end (`keepEnd`) or its start in view.
  void showOneLine(const std::string& text, bool keepEnd);
  // `text` wrapped in the box's width: the lines that fit, the last ones
  // (`keepEnd`) or the first.
  void showLines(const std::string& text, bool keepEnd);
  // `text`, laid out in the label without a box (in a column when `wrap`), placed by its ink when
  // its ink above its font's ascender would pass the margins it has room for; false (nothing
  // changed) when it has no such ink or its ink is higher than the box.
  bool placeByInk(const std::string& text, TextHAlignment hAlignment, bool wrap);
  void copySpecialProperties(Widget* model) override;

  EditBoxDelegate* _delegate = nullptr;
  Held<Node> _background{this, "background"};  // a protected child too
  Held<Label> _label{this, "label"};  // a protected child too
  std::string _text, _placeHolder;
  std::string _fontName = "Arial", _placeholderFontName = "Arial";
  int _fontSize = 20, _placeholderFontSize = 20;
  Color4B _fontColor = Color4B::WHITE;
  Color4B _placeholderColor = Color4B(127, 127, 127, 255);
  InputMode _inputMode = InputMode::SINGLE_LINE;
  InputFlag _inputFlag = InputFlag::INITIAL_CAPS_SENTENCE;
  KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
  int _maxLength = -1;
  bool _returning = false;
};

}  // namespace ui
NS_CC_END
