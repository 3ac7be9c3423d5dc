#pragma once
// Scene-graph nodes: protected nodes, sprites, layers, labels, menus, atlas
// and batch nodes, text fields and the special nodes. Stand-ins: each class grows the methods its bindings call.
#include <climits>
#include <new>

#include "2d/CCNode.h"
#include "2d/CCProtectedNode.h"  // ProtectedNode has its own header
#include "base/CCValue.h"

NS_CC_BEGIN

class __NodeRGBA : public Node {
 public:
  __NodeRGBA() = default;
};

class Sprite : public Node {
 public:
  Sprite() = default;
};

class SpriteBatchNode : public Node {
 public:
  SpriteBatchNode() = default;
};

class AtlasNode : public Node {
 public:
  AtlasNode() = default;
};

class TileMapAtlas : public AtlasNode {
 public:
  TileMapAtlas() = default;
};

class Layer : public Node {
 public:
  Layer() = default;
};

class __LayerRGBA : public Layer {
 public:
  CREATE_FUNC(__LayerRGBA)
  __LayerRGBA() = default;
};

class LayerColor : public Layer {
 public:
  LayerColor() = default;
};

class LayerGradient : public LayerColor {
 public:
  LayerGradient() = default;
};

class LayerMultiplex : public Layer {
 public:
  LayerMultiplex() = default;
};

class MenuItem;

// A layer of menu items (Menu.cpp).
class Menu : public Layer {
 public:
  Menu() = default;
  // Fills the window, centred, cascading colour and opacity; the items
  // become children with z orders 0, 1, 2, ...
  bool initWithArray(const Vector<MenuItem*>& arrayOfItems);
  // Positions the items in rows (the number of items of each row) or in
  // columns (the number of items of each column). Counts that do not add up
  // to the number of items, or a count below 1, leave the items where they are.
  void alignItemsInColumnsWithArray(const ValueVector& rows);
  void alignItemsInRowsWithArray(const ValueVector& columns);
};

class MenuItem : public Node {
 public:
  MenuItem() = default;
};

class MenuItemLabel : public MenuItem {
 public:
  MenuItemLabel() = default;
};

class MenuItemAtlasFont : public MenuItemLabel {
 public:
  MenuItemAtlasFont() = default;
};

class MenuItemFont : public MenuItemLabel {
 public:
  MenuItemFont() = default;
};

class MenuItemSprite : public MenuItem {
 public:
  MenuItemSprite() = default;
};

class MenuItemImage : public MenuItemSprite {
 public:
  MenuItemImage() = default;
};

// A menu item showing one of its sub-items (Menu.cpp).
class MenuItemToggle : public MenuItem {
 public:
  MenuItemToggle() = default;
  // The first sub-item, when there is one.
  bool initWithItem(MenuItem* item);
  void addSubItem(MenuItem* item);
  // Shows sub-item `index` (an index out of range changes nothing).
  void setSelectedIndex(unsigned int index);
  unsigned int getSelectedIndex() const { return _selectedIndex; }
  MenuItem* getSelectedItem() const { return _selectedItem; }
  const Vector<MenuItem*>& getSubItems() const { return _subItems; }

 protected:
  unsigned int _selectedIndex = UINT_MAX;
  MenuItem* _selectedItem = nullptr;  // a child while selected
  Vector<MenuItem*> _subItems;
};

class Label : public Node {
 public:
  Label() = default;
};

class LabelAtlas : public AtlasNode {
 public:
  LabelAtlas() = default;
};

class LabelBMFont : public Node {
 public:
  LabelBMFont() = default;
};

class LabelTTF : public Node {
 public:
  LabelTTF() = default;
};

class TextFieldTTF : public Label {
 public:
  TextFieldTTF() = default;
};

class DrawNode : public Node {
 public:
  DrawNode() = default;
};

// A node drawn through a stencil node (ClippingNode.cpp).
class ClippingNode : public Node {
 public:
  ClippingNode() = default;
  bool init() override;
  // Null is a clipping node without a stencil.
  virtual bool init(Node* stencil);
  Node* getStencil() const { return _stencil; }
  virtual void setStencil(Node* stencil);

 protected:
  ~ClippingNode() override;
  Node* _stencil = nullptr;  // retained
};

class ParallaxNode : public Node {
 public:
  ParallaxNode() = default;
};

class ProgressTimer : public Node {
 public:
  ProgressTimer() = default;
};

class MotionStreak : public Node {
 public:
  MotionStreak() = default;
};

class RenderTexture : public Node {
 public:
  RenderTexture() = default;
};

class Camera : public Node {
 public:
  Camera() = default;
};

class BaseLight : public Node {
 public:
  BaseLight() = default;
};

class AmbientLight : public BaseLight {
 public:
  AmbientLight() = default;
};

class DirectionLight : public BaseLight {
 public:
  DirectionLight() = default;
};

class PointLight : public BaseLight {
 public:
  PointLight() = default;
};

class SpotLight : public BaseLight {
 public:
  SpotLight() = default;
};

class ParticleSystem : public Node {
 public:
  ParticleSystem() = default;
};

class ParticleSystemQuad : public ParticleSystem {
 public:
  ParticleSystemQuad() = default;
};

class ParticleBatchNode : public Node {
 public:
  ParticleBatchNode() = default;
};

class ParticleExplosion : public ParticleSystemQuad {
 public:
  ParticleExplosion() = default;
};

class ParticleFire : public ParticleSystemQuad {
 public:
  ParticleFire() = default;
};

class ParticleFireworks : public ParticleSystemQuad {
 public:
  ParticleFireworks() = default;
};

class ParticleFlower : public ParticleSystemQuad {
 public:
  ParticleFlower() = default;
};

class ParticleGalaxy : public ParticleSystemQuad {
 public:
  ParticleGalaxy() = default;
};

class ParticleMeteor : public ParticleSystemQuad {
 public:
  ParticleMeteor() = default;
};

class ParticleRain : public ParticleSystemQuad {
 public:
  ParticleRain() = default;
};

class ParticleSmoke : public ParticleSystemQuad {
 public:
  ParticleSmoke() = default;
};

class ParticleSnow : public ParticleSystemQuad {
 public:
  ParticleSnow() = default;
};

class ParticleSpiral : public ParticleSystemQuad {
 public:
  ParticleSpiral() = default;
};

class ParticleSun : public ParticleSystemQuad {
 public:
  ParticleSun() = default;
};

class TMXTiledMap : public Node {
 public:
  TMXTiledMap() = default;
};

class TMXLayer : public SpriteBatchNode {
 public:
  TMXLayer() = default;
};

NS_CC_END
