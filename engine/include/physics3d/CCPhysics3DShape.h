#pragma once
// Collision shapes of the 3D physics, each backed by a Bullet shape. A shape
// made with the default constructor is empty (type UNKNOWN, no Bullet shape)
// until one of the init methods sets it up; a shape is set up once. A shape
// keeps its own copies of the points and heights it was made from.
#include <memory>
#include <utility>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccNativeMemory.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class btCollisionShape;
class btTriangleMesh;

NS_CC_BEGIN

class Physics3DShape : public Ref {
 public:
  enum class ShapeType { UNKNOWN = 0, BOX, SPHERE, CYLINDER, CAPSULE, CONVEX, MESH, HEIGHT_FIELD, COMPOUND };

  // Each gives a new autoreleased shape, or null for sizes that are negative
  // or not finite (and, for point lists, fewer than three points).
  static Physics3DShape* createBox(const Vec3& halfExtents);
  static Physics3DShape* createSphere(float radius);
  // Along y: the radius and the whole height.
  static Physics3DShape* createCylinder(float radius, float height);
  // Along y: the radius and the distance between the two sphere centres.
  static Physics3DShape* createCapsule(float radius, float height);
  static Physics3DShape* createConvexHull(const Vec3* points, int numPoints);
  // Triangles taken three points at a time from the first `numPoints`.
  static Physics3DShape* createMesh(const Vec3* triangles, int numPoints);
  // `width` x `length` heights, x fastest, y up. The heights are floats
  // whatever `useFloatDatas` says (the only form this engine reads).
  static Physics3DShape* createHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                           float heightScale, float minHeight, float maxHeight, bool useFloatDatas,
                                           bool flipQuadEdges, bool useDiamondSubdivision = false);
  // Child shapes at their local transforms (each child retained).
  static Physics3DShape* createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

  Physics3DShape();
  ~Physics3DShape() override;

  virtual ShapeType getShapeType() const { return _shapeType; }
  btCollisionShape* getbtShape() const { return _btShape; }

  bool initBox(const Vec3& ext);
  bool initSphere(float radius);
  bool initCylinder(float radius, float height);
  bool initCapsule(float radius, float height);
  bool initConvexHull(const Vec3* points, int numPoints);
  bool initMesh(const Vec3* triangles, int numPoints);
  bool initHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData, float heightScale,
                       float minHeight, float maxHeight, bool useFloatDatas, bool flipQuadEdges,
                       bool useDiamondSubdivision = false);
  bool initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

 private:
  bool adopt(btCollisionShape* shape, ShapeType type);

  ShapeType _shapeType = ShapeType::UNKNOWN;
  btCollisionShape* _btShape = nullptr;
  std::unique_ptr<btTriangleMesh> _triangles;  // a mesh shape's triangles
  CountedVector<float> _heights;               // a height field's heights
  HeldVector<Physics3DShape> _children{this};  // a compound's shapes
};

NS_CC_END
