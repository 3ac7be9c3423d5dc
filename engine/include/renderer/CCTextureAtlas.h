#pragma once
// A texture and an array of quads drawn with it: the storage of sprite
// batch nodes. Capacity grows on demand; indices run 0..getTotalQuads()-1.
#include <string>
#include <vector>

#include "base/ccNativeMemory.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccTypes.h"
#include "math/Mat4.h"

NS_CC_BEGIN

class Texture2D;
class Renderer;

class TextureAtlas : public Ref {
 public:
  static TextureAtlas* create(const std::string& file, ssize_t capacity);
  static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);
  TextureAtlas() = default;

  bool initWithFile(const std::string& file, ssize_t capacity);
  bool initWithTexture(Texture2D* texture, ssize_t capacity);

  // Out-of-range indices are ignored (logged).
  void updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
  void insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
  // Moves the quad at `fromIndex` to `newIndex`, shifting those between.
  void insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex);
  void removeQuadAtIndex(ssize_t index);
  void removeQuadsAtIndex(ssize_t index, ssize_t amount);
  void removeAllQuads() { _quads.clear(); }
  // False for a negative capacity; a smaller capacity drops quads past it.
  bool resizeCapacity(ssize_t capacity);
  void increaseTotalQuadsWith(ssize_t amount);

  ssize_t getTotalQuads() const { return static_cast<ssize_t>(_quads.size()); }
  ssize_t getCapacity() const { return _capacity; }
  Texture2D* getTexture() const { return _texture; }
  void setTexture(Texture2D* texture);
  V3F_C4B_T2F_Quad* getQuads() { return _quads.data(); }
  const CountedVector<V3F_C4B_T2F_Quad>& getQuadList() const { return _quads; }
  std::string getDescription() const;

  void drawQuads(Renderer* renderer, const BlendFunc& blend, const Mat4& modelView);

 protected:
  ~TextureAtlas() override;
  bool validIndex(ssize_t index, bool inclusiveEnd) const;

  Held<Texture2D> _texture{this};
  CountedVector<V3F_C4B_T2F_Quad> _quads;
  ssize_t _capacity = 0;
};

NS_CC_END
