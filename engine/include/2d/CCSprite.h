#pragma once
// Sprites and sprite batch nodes.
//
// A Sprite draws one rectangle of a texture (usually a sprite frame of a
// sheet) as a textured quad: its content size is the untrimmed size, the
// quad sits at the frame's offset inside it, flips mirror the texture
// coordinates, colour and opacity tint the vertices. A sprite without a
// texture draws nothing.
//
// A SpriteBatchNode draws all its descendant sprites, which share its
// texture, from one texture atlas. Its descendants' atlas indices follow
// the drawing order of the tree (children with a negative z order before
// their parent) once the batch has sorted its children, which visit() does.
#include <string>
#include <unordered_set>
#include <vector>

#include "2d/CCAutoPolygon.h"
#include "2d/CCNode.h"
#include "base/ccTypes.h"
#include "renderer/CCCustomCommand.h"

NS_CC_BEGIN

class Texture2D;
class TextureAtlas;
class Material;
class SpriteFrame;
class SpriteBatchNode;

class Sprite : public Node {
 public:
  static const int INDEX_NOT_INITIALIZED = -1;

  static Sprite* create();
  static Sprite* create(const std::string& filename);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
  static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

  Sprite();

  bool init() override;
  // A null texture gives a sprite without texture (true).
  virtual bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  // False when the file cannot be loaded.
  virtual bool initWithFile(const std::string& filename);
  virtual bool initWithFile(const std::string& filename, const Rect& rect);
  // False for a null frame or an unknown name.
  virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
  virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
  virtual bool initWithPolygon(const PolygonInfo& info);
  void setPolygonInfo(const PolygonInfo& info) { _polyInfo = info; }
  const PolygonInfo& getPolygonInfo() const { return _polyInfo; }

  // Inside a batch node only the batch's texture is accepted (logged).
  virtual void setTexture(Texture2D* texture);
  // Loads the file through the director's cache and shows all of it.
  virtual void setTexture(const std::string& filename);
  virtual Texture2D* getTexture() const { return _texture; }

  virtual void setTextureRect(const Rect& rect);
  virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  virtual void setVertexRect(const Rect& rect);
  const Rect& getTextureRect() const { return _rect; }
  bool isTextureRectRotated() const { return _rectRotated; }
  const Vec2& getOffsetPosition() const { return _offsetPosition; }

  // A null frame, or an unknown name, changes nothing.
  virtual void setSpriteFrame(SpriteFrame* frame);
  virtual void setSpriteFrame(const std::string& spriteFrameName);
  // The frame shown: the one set when it is still displayed, else a new
  // frame of the current texture and rectangle.
  virtual SpriteFrame* getSpriteFrame();
  virtual bool isFrameDisplayed(SpriteFrame* frame) const;
  // Shows frame `frameIndex` of a cached animation (unknown: logged).
  virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

  void setFlippedX(bool flippedX);
  bool isFlippedX() const { return _flippedX; }
  void setFlippedY(bool flippedY);
  bool isFlippedY() const { return _flippedY; }

  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const { return _blendFunc; }

  // 0 for a sprite made from a file, 1 from a sprite frame name.
  int getResourceType() const { return _fileType; }
  const std::string& getResourceName() const { return _fileName; }

  // --- batch node -------------------------------------------------------------------
  SpriteBatchNode* getBatchNode() const { return _batchNode; }
  virtual void setBatchNode(SpriteBatchNode* batchNode);
  ssize_t getAtlasIndex() const { return _atlasIndex; }
  void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
  TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
  void setTextureAtlas(TextureAtlas* textureAtlas);
  bool isDirty() const { return _dirty; }
  virtual void setDirty(bool dirty) { _dirty = dirty; }
  // The quad in the sprite's own space (texture coordinates and colours).
  const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
  // The quad in the batch's space through `toBatch` (a zero quad when
  // `visible` is false), written into the batch's atlas.
  void updateQuadInBatch(const Mat4& toBatch, bool visible);

  // --- node overrides -----------------------------------------------------------------
  using Node::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int localZOrder) override;
  void setRotationSkewX(float rotationX) override;
  void setRotationSkewY(float rotationY) override;
  void setVisible(bool visible) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;
  void setOpacityModifyRGB(bool modify) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  std::string getDescription() const override;
  // With a material the sprite is drawn once per pass of the material's
  // current technique, each pass bound around its draw (its render states
  // and its program state; the sprite's own program state, else the
  // default textured program, for a pass without one).
  void setMaterial(Material* material);
  Material* getMaterial() const { return _material; }

 protected:
  ~Sprite() override;
  void updateColor();
  void updateBlendFunc();
  void setTextureCoords(const Rect& rect);
  void updateLocalVertices();
  // Whether `child` may join this batched sprite's subtree (logged if not).
  bool acceptsBatchChild(Node* child) const;
  // Take the new one and let go of the old one, both held by the sprite.
  void replaceHeldTexture(Texture2D* texture);
  void replaceHeldMaterial(Material* material);

  // What a draw reads, together: the start of a cache line, so that these
  // and the quad take two (the node's part that a walk reads is at the
  // start of the object, which this aligns too). The texture and the
  // material are held by the sprite (the texture's hold is _textureHold,
  // further on; the material is declared by count), kept as plain
  // pointers so that they fit.
  alignas(64) Texture2D* _texture = nullptr;
  SpriteBatchNode* _batchNode = nullptr;
  Material* _material = nullptr;
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  V3F_C4B_T2F_Quad _quad;

  HoldSlot _textureHold{this};
  Held<SpriteFrame> _spriteFrame{this};
  Held<TextureAtlas> _textureAtlas{this};
  ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
  bool _dirty = false;
  Rect _rect;
  bool _rectRotated = false;
  Vec2 _offsetPosition;
  Vec2 _unflippedOffsetPositionFromCenter;
  bool _flippedX = false;
  bool _flippedY = false;
  std::string _fileName;
  int _fileType = 0;
  PolygonInfo _polyInfo;
  // Queued instead of the quad while a program state with a linked program
  // draws the sprite.
  CustomCommand _programCommand;
  CustomCommand _materialCommand;

  friend class SpriteBatchNode;
};

class SpriteBatchNode : public Node {
 public:
  static const int DEFAULT_CAPACITY = 29;

  // Null when the file cannot be loaded or the capacity is negative.
  static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
  static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);

  SpriteBatchNode();

  bool init() override;
  // A capacity of 0 takes the default; a negative one (or one past 2^24)
  // fails.
  bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
  bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

  TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
  // Null keeps the current atlas.
  void setTextureAtlas(TextureAtlas* textureAtlas);
  Texture2D* getTexture() const;
  void setTexture(Texture2D* texture);
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  const std::vector<Sprite*>& getDescendants() const { return _descendants; }

  void increaseAtlasCapacity();
  // Adds `sprite` (and its subtree) at the end of the atlas.
  void appendChild(Sprite* sprite);
  // Removes `sprite` (and its subtree) from the atlas and the descendants.
  void removeSpriteFromAtlas(Sprite* sprite);
  void removeChildAtIndex(ssize_t index, bool doCleanup);
  void insertQuadFromSprite(Sprite* sprite, ssize_t index);
  SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);
  ssize_t rebuildIndexInOrder(Sprite* parent, ssize_t index);
  ssize_t highestAtlasIndexInChild(Sprite* sprite);
  ssize_t lowestAtlasIndexInChild(Sprite* sprite);
  ssize_t atlasIndexForChild(Sprite* sprite, int z);
  // Marks the batch's order as changed (sorted at the next visit).
  void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

  using Node::addChild;
  // Only sprites of the batch's texture are accepted (logged otherwise).
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int localZOrder) override;
  // Sorts the children and puts the atlas in drawing order.
  void sortAllChildren() override;
  // Brings every descendant's quad up to date and draws the atlas.
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  std::string getDescription() const override;

  // Quads of every descendant in the batch's space (what draw() hands on).
  void updateQuads();

 protected:
  ~SpriteBatchNode() override;
  bool acceptsChild(Node* child) const;
  void updateBlendFunc();
  void updateQuadsOf(Node* parent, const Mat4& toBatch, bool visible);
  void collectInDrawOrder(Node* node, std::vector<Sprite*>& out);

  Held<TextureAtlas> _textureAtlas{this};
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  std::vector<Sprite*> _descendants;             // each held by the batch (takeHold)
  std::unordered_set<Sprite*> _boundSprites;      // sprites whose batch node this is

  friend class Sprite;
};

NS_CC_END
