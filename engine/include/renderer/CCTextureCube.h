#pragma once
// A cube map: six square images of one size, one per face (+x, -x, +y, -y,
// +z, -z). The faces are decoded when it is made; they go to GL as a cube
// map texture when a context is current.
#include <string>

#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

class TextureCube : public Texture2D {
 public:
  // Null (and a log line) when a face is missing, cannot be decoded or
  // differs in size from the first.
  static TextureCube* create(const std::string& positiveX, const std::string& negativeX,
                             const std::string& positiveY, const std::string& negativeY,
                             const std::string& positiveZ, const std::string& negativeZ);
  TextureCube() = default;
  int getFaceSize() const { return _faceSize; }
  // Reads the six faces again (a lost GL context); false when one is gone.
  bool reloadTexture();
  // Filters and wraps of the cube map (GL values).
  void setTexParameters(const TexParams& params);
  // Binds the cube map (uploading it first when it was made without a GL
  // context); false without one.
  bool bindCube();
  unsigned int getCubeName() const { return _cubeName; }

 protected:
  ~TextureCube() override;

 private:
  bool init(const std::string* faces);
  std::string _faces[6];
  int _faceSize = 0;
  unsigned int _cubeName = 0;
};

NS_CC_END
