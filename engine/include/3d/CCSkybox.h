#pragma once
// A sky box: draws a cube texture around the visiting camera, behind
// everything else of the pass (direction d shows the map sampled along d).
#include <string>

#include "2d/CCNode.h"
#include "base/CCHeld.h"

NS_CC_BEGIN

class TextureCube;

class Skybox : public Node {
 public:
  static Skybox* create();
  // Null when a face cannot be read.
  static Skybox* create(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
                        const std::string& negative_y, const std::string& positive_z, const std::string& negative_z);
  Skybox();
  ~Skybox() override;
  bool init() override { return true; }
  bool init(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
            const std::string& negative_y, const std::string& positive_z, const std::string& negative_z);
  // Null draws nothing.
  void setTexture(TextureCube* texture);
  TextureCube* getTexture() const { return _texture; }
  void reload() {}
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 private:
  Held<TextureCube> _texture{this};
};

NS_CC_END
