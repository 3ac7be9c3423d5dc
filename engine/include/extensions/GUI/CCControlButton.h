#pragma once
// A push button: a nine-slice background with a title label on top. Per
// state it keeps a title, a title colour, a TTF or BMFont name and size, a
// title label and a background; a state without its own uses the normal
// state's. It shows the current state's, takes its preferred size (without
// one: the title plus the margins) and, while pushed and highlighted, zooms
// by its scale ratio.
#include <map>
#include <string>

#include "extensions/GUI/CCControl.h"
#include "ui/UIScale9Sprite.h"

NS_CC_BEGIN
class Label;
class SpriteFrame;

namespace extension {

class ControlButton : public Control {
 public:
  static ControlButton* create();
  static ControlButton* create(ui::Scale9Sprite* sprite);
  static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
  static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize);
  static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);

  ControlButton();
  ~ControlButton() override;

  bool init() override;
  virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                bool adjustBackGroundSize);
  virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
  virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                   float fontSize);

  void needsLayout() override;
  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;

  bool isPushed() const { return _isPushed; }

  // --- per state ------------------------------------------------------------------
  std::string getTitleForState(int state);
  void setTitleForState(const std::string& title, int state);
  Color3B getTitleColorForState(int state) const;
  void setTitleColorForState(const Color3B& color, int state);
  Node* getTitleLabelForState(int state);
  void setTitleLabelForState(Node* label, int state);
  void setTitleTTFForState(const std::string& fontName, int state);
  const std::string& getTitleTTFForState(int state);
  void setTitleTTFSizeForState(float size, int state);
  float getTitleTTFSizeForState(int state);
  void setTitleBMFontForState(const std::string& fntFile, int state);
  const std::string& getTitleBMFontForState(int state);
  ui::Scale9Sprite* getBackgroundSpriteForState(int state);
  void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, int state);
  void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, int state);

  // --- current --------------------------------------------------------------------
  std::string getCurrentTitle() const { return _currentTitle; }
  Color3B getCurrentTitleColor() const { return _currentTitleColor; }
  Node* getTitleLabel() { return _titleLabel; }
  void setTitleLabel(Node* label);
  ui::Scale9Sprite* getBackgroundSprite() { return _backgroundSprite; }
  void setBackgroundSprite(ui::Scale9Sprite* sprite);

  // --- size and look ----------------------------------------------------------------
  const Size& getPreferredSize() const { return _preferredSize; }
  void setPreferredSize(const Size& size);
  bool doesAdjustBackgroundImage() { return _doesAdjustBackgroundImage; }
  void setAdjustBackgroundImage(bool adjust);
  bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
  void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
  const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
  void setLabelAnchorPoint(const Vec2& point);
  float getScaleRatio() const { return _scaleRatio; }
  void setScaleRatio(float ratio) { _scaleRatio = ratio; }
  int getHorizontalOrigin() const { return _marginH; }
  int getVerticalMargin() const { return _marginV; }
  void setMargins(int marginH, int marginV);

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

 protected:
  // Whether a node may be a part of the button (not the button itself or
  // one of its ancestors); a refusal logs its line, naming `what`.
  bool canShow(Node* part, const char* what) const;
  // Zooms to the scale the state asks for (animated).
  void updateZoom();
  // Replaces the part kept for a state (held, a hidden child until shown).
  template <class T>
  void setPartForState(HeldMap<int, T>& table, T* part, int state, int z, const char* what);
  template <class T>
  static T* forState(const HeldMap<int, T>& table, int state);

  bool _isPushed = false;
  bool _parentInited = false;
  bool _doesAdjustBackgroundImage = false;
  bool _zoomOnTouchDown = true;
  std::string _currentTitle;
  Color3B _currentTitleColor = Color3B::WHITE;
  Held<Node> _titleLabel{this, "titleLabel"};                        // a child while shown
  Held<ui::Scale9Sprite> _backgroundSprite{this, "backgroundSprite"};  // a child while shown
  Size _preferredSize;
  Vec2 _labelAnchorPoint = Vec2(0.5f, 0.5f);
  float _scaleRatio = 1.1f;
  int _marginV = 2;
  int _marginH = 12;
  std::map<int, std::string> _titleDispatchTable;
  std::map<int, Color3B> _titleColorDispatchTable;
  HeldMap<int, Node> _titleLabelDispatchTable{this, "titleLabelDispatchTable"};
  HeldMap<int, ui::Scale9Sprite> _backgroundSpriteDispatchTable{this, "backgroundSpriteDispatchTable"};
  std::map<int, std::string> _ttfDispatchTable;
  std::map<int, float> _ttfSizeDispatchTable;
  std::map<int, std::string> _bmfontDispatchTable;
  std::string _defaultFontName = "Arial";
  float _defaultFontSize = 12.0f;
};

}  // namespace extension
NS_CC_END
