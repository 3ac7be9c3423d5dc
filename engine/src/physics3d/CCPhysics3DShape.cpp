/*
 * Builds Bullet collision shapes behind a counted wrapper. Each static create method hands
 * makeShape a call to the matching init, which checks its input before Bullet sees it, builds the
 * shape and passes it to adopt. A wrapper takes one Bullet shape in its life: once _btShape is
 * set, every init returns false. Bullet reads triangles, heights and child shapes in place, so the
 * wrapper keeps them for as long as the shape that points at them.
 */
#include "physics3d/CCPhysics3DShape.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>
#include <new>

#include "CCPhysics3DBullet.h"

NS_CC_BEGIN

using physics3d::finite;
using physics3d::toBt;

namespace {

// Returns an autoreleased shape, or null when the wrapper can't be allocated or init refuses its
// input. An exception from init passes through after the wrapper is deleted.
template <class Init>
Physics3DShape* makeShape(Init init) {
  auto* shape = new (std::nothrow) Physics3DShape();
  bool made = false;
  try {
    made = shape && init(shape);
  } catch (...) {
    delete shape;  // Bullet had no memory for it: the caller reports that
    throw;
  }
  if (made) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

// A size Bullet can work with: finite and not negative (a negative one
// turns the shape's collision margin negative).
bool size(float f) { return finite(f) && f >= 0.0f; }

// Callers test for null and for the count first, and rely on short-circuit order so that points is
// not read too early.
bool finitePoints(const Vec3* points, int count) {
  for (int i = 0; i < count; ++i) {
    if (!finite(points[i])) return false;
  }
  return true;
}

}  // namespace

Physics3DShape* Physics3DShape::createBox(const Vec3& halfExtents) {
  return makeShape([&](Physics3DShape* s) { return s->initBox(halfExtents); });
}
Physics3DShape* Physics3DShape::createSphere(float radius) {
  return makeShape([&](Physics3DShape* s) { return s->initSphere(radius); });
}
Physics3DShape* Physics3DShape::createCylinder(float radius, float height) {
  return makeShape([&](Physics3DShape* s) { return s->initCylinder(radius, height); });
}
Physics3DShape* Physics3DShape::createCapsule(float radius, float height) {
  return makeShape([&](Physics3DShape* s) { return s->initCapsule(radius, height); });
}
Physics3DShape* Physics3DShape::createConvexHull(const Vec3* points, int numPoints) {
  return makeShape([&](Physics3DShape* s) { return s->initConvexHull(points, numPoints); });
}
Physics3DShape* Physics3DShape::createMesh(const Vec3* triangles, int numPoints) {
  return makeShape([&](Physics3DShape* s) { return s->initMesh(triangles, numPoints); });
}
Physics3DShape* Physics3DShape::createHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                                  float heightScale, float minHeight, float maxHeight,
                                                  bool useFloatDatas, bool flipQuadEdges, bool useDiamondSubdivision) {
  return makeShape([&](Physics3DShape* s) {
    return s->initHeightfield(heightStickWidth, heightStickLength, heightfieldData, heightScale, minHeight, maxHeight,
                              useFloatDatas, flipQuadEdges, useDiamondSubdivision);
  });
}
Physics3DShape* Physics3DShape::createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes) {
  return makeShape([&](Physics3DShape* s) { return s->initCompoundShape(shapes); });
}

Physics3DShape::Physics3DShape() = default;

// The Bullet shape goes first, because it may still point at the children, triangles or heights.
Physics3DShape::~Physics3DShape() {
  delete _btShape;
  _children.clear();
}

// Takes ownership: from here on the destructor deletes the Bullet shape.
bool Physics3DShape::adopt(btCollisionShape* shape, ShapeType type) {
  if (!shape) return false;
  _btShape = shape;
  _shapeType = type;
  return true;
}

// The extents are halves: (1, 2, 3) makes a box of 2 by 4 by 6. Zero is allowed.
bool Physics3DShape::initBox(const Vec3& ext) {
  if (_btShape || !finite(ext) || ext.x < 0 || ext.y < 0 || ext.z < 0) return false;
  return adopt(new btBoxShape(toBt(ext)), ShapeType::BOX);
}

bool Physics3DShape::initSphere(float radius) {
  if (_btShape || !size(radius)) return false;
  return adopt(new btSphereShape(radius), ShapeType::SPHERE);
}

bool Physics3DShape::initCylinder(float radius, float height) {
  if (_btShape || !size(radius) || !size(height)) return false;
  // Bullet wants half extents around the y axis: radius 1 and height 4 give (1, 2, 1).
  return adopt(new btCylinderShape(btVector3(radius, height * 0.5f, radius)), ShapeType::CYLINDER);
}

bool Physics3DShape::initCapsule(float radius, float height) {
  if (_btShape || !size(radius) || !size(height)) return false;
  // The height lies between the centres of the two caps, so radius 1 and height 2 make a capsule 4
  // tall.
  return adopt(new btCapsuleShape(radius, height), ShapeType::CAPSULE);
}

bool Physics3DShape::initConvexHull(const Vec3* points, int numPoints) {
  if (_btShape || !points || numPoints < 3 || !finitePoints(points, numPoints)) return false;
  // Until release, the pointer frees the hull if adding a point throws.
  std::unique_ptr<btConvexHullShape> hull(new btConvexHullShape());
  // Passing false puts off the bounding box, which would otherwise be recomputed for each point;
  // the call after the loop does it once.
  for (int i = 0; i < numPoints; ++i) hull->addPoint(toBt(points[i]), false);
  hull->recalcLocalAabb();
  return adopt(hull.release(), ShapeType::CONVEX);
}

bool Physics3DShape::initMesh(const Vec3* triangles, int numPoints) {
  if (_btShape || !triangles || numPoints < 3 || !finitePoints(triangles, numPoints)) return false;
  std::unique_ptr<btTriangleMesh> mesh(new btTriangleMesh());
  if (!mesh) return false;
  // Only full triples become triangles: 7 points give two, and the seventh is dropped.
  for (int i = 0; i + 2 < numPoints; i += 3)
    mesh->addTriangle(toBt(triangles[i]), toBt(triangles[i + 1]), toBt(triangles[i + 2]));
  // The shape keeps a plain pointer to the mesh, so the mesh must outlive it. Moving the
  // unique_ptr into _triangles doesn't change the mesh's address.
  if (!adopt(new btBvhTriangleMeshShape(mesh.get(), true), ShapeType::MESH)) return false;
  _triangles = std::move(mesh);
  return true;
}

bool Physics3DShape::initHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                     float heightScale, float minHeight, float maxHeight, bool useFloatDatas,
                                     bool flipQuadEdges, bool useDiamondSubdivision) {
  // Two samples a side are the least that form one cell.
  if (_btShape || !heightfieldData || heightStickWidth < 2 || heightStickLength < 2) return false;
  if (!finite(heightScale) || !finite(minHeight) || !finite(maxHeight) || minHeight > maxHeight) return false;
  // Widened before multiplying: 50000 by 50000 is 2,500,000,000, more than a 32-bit int holds.
  const size_t count = static_cast<size_t>(heightStickWidth) * static_cast<size_t>(heightStickLength);
  const auto* heights = static_cast<const float*>(heightfieldData);
  // Bullet doesn't copy heights, so this copy lets the caller free its data after the call. The
  // caller must supply at least count floats.
  CountedVector<float> copy(heights, heights + count);
  for (float h : copy) {
    if (!finite(h)) return false;
  }
  auto* field = new btHeightfieldTerrainShape(heightStickWidth, heightStickLength, copy.data(),
                                                             heightScale, minHeight, maxHeight, 1, PHY_FLOAT,
                                                             flipQuadEdges);
  if (!field) return false;
  field->setUseDiamondSubdivision(useDiamondSubdivision);
  _heights = std::move(copy);  // the vector's buffer moves with it: the field's pointer stays good
  return adopt(field, ShapeType::HEIGHT_FIELD);
}

// Null, empty and self entries are skipped without failing the call, so an empty list still gives
// a valid compound with no children.
bool Physics3DShape::initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes) {
  if (_btShape) return false;
  std::unique_ptr<btCompoundShape> compound(new btCompoundShape());
  for (const auto& entry : shapes) {
    if (!entry.first || !entry.first->getbtShape() || entry.first == this) continue;
    // The matrix places the child relative to the compound. Bullet stores only the child's
    // pointer.
    compound->addChildShape(toBt(entry.second), entry.first->getbtShape());
  }
  // Uses the same test as the loop above, so that each child Bullet points at is also held in
  // _children. A shape listed twice goes into both twice.
  for (const auto& entry : shapes) {
    if (entry.first && entry.first->getbtShape() && entry.first != this) _children.pushBack(entry.first);
  }
  return adopt(compound.release(), ShapeType::COMPOUND);
}

NS_CC_END
