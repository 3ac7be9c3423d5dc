// The stand-in scene graph's own behaviour: hierarchy, ordering, name
// patterns, running state, transforms, cascading, camera mask, actions and
// schedules, protected children, scenes and touches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/CCAction.h"
#include "2d/CCActionManager.h"
#include "2d/CCCamera.h"
#include "2d/CCComponent.h"
#include "2d/CCProtectedNode.h"
#include "2d/CCScene.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "base/CCTouch.h"
#include "navmesh/CCNavMesh.h"
#include "physics3d/CCPhysics3DWorld.h"
#include "renderer/CCRenderer.h"

using namespace cocos2d;

namespace {

// Owns one reference to each node it makes.
class Nodes {
 public:
  // Each node starts with a reference count of one, and that reference is dropped here. A child
  // whose parent goes first is still held by its own entry in the list, so parents and children
  // can be released in the order they were made.
  ~Nodes() {
    for (Ref* r : _made) r->release();
  }
  // The caller borrows the pointer and must not release it. T needs a default constructor and
  // setName(); init() is not called, so tests see nodes in their constructed state.
  template <class T = Node>
  T* make(const std::string& name = "") {
    T* n = new T();
    n->setName(name);
    _made.push_back(n);
    return n;
  }

 private:
  // Held as Ref so that nodes of different types share one list; only release() is needed of them.
  std::vector<Ref*> _made;
};

// The tolerance absorbs the float rounding of sines, cosines and inverted matrices.
void expectVec(const Vec2& actual, float x, float y, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, x, eps);
  EXPECT_NEAR(actual.y, y, eps);
}

// Keeps the list's own order, so comparing the result checks the ordering as well as the members.
std::vector<std::string> names(const Vector<Node*>& nodes) {
  std::vector<std::string> result;
  for (Node* n : nodes) result.push_back(n->getName());
  return result;
}

}  // namespace

// --- transforms --------------------------------------------------------------

TEST(NodeTransform, ChildOfTranslatedParent) {
  Nodes nodes;
  Node* parent = nodes.make();
  Node* child = nodes.make();
  parent->setPosition(100, 50);
  parent->addChild(child);
  // The child sits at its parent's origin, so only the parent's shift counts: 110 - 100 = 10 and
  // 60 - 50 = 10.
  expectVec(child->convertToNodeSpace(Vec2(110, 60)), 10, 10);
  expectVec(child->convertToWorldSpace(Vec2(10, 10)), 110, 60);
  // The affine and 4x4 forms agree.
  AffineTransform w = child->getNodeToWorldAffineTransform();
  EXPECT_FLOAT_EQ(w.tx, 100);
  EXPECT_FLOAT_EQ(w.ty, 50);
  Mat4 m = child->getNodeToWorldTransform();
  // Elements 12 and 13 hold the x and y translation of the 4x4 matrix, matching tx and ty of the
  // affine form.
  EXPECT_FLOAT_EQ(m.m[12], 100);
  EXPECT_FLOAT_EQ(m.m[13], 50);
  AffineTransform inv = child->getWorldToNodeAffineTransform();
  EXPECT_FLOAT_EQ(inv.tx, -100);
  EXPECT_FLOAT_EQ(inv.ty, -50);
}

// Each row maps one local point to the world and back again, so a transform and its inverse are
// both checked against the same pair of points.
TEST(NodeTransform, PointMappingTable) {
  struct Case {
    const char* what;
    // A plain function pointer, so the setup lambdas cannot capture anything; they work only on
    // the node passed in.
    void (*setup)(Node*);
    Vec2 local, world;
  };
  // Some rows worked out: a skew of 45 degrees adds tan 45 = 1 times the other coordinate, so (0,
  // 1) goes to (1, 1). An anchor of one half on a 20 by 10 node puts the local origin at (-10,
  // -5). With position and scale the point is scaled first: 1 * 2 + 10 = 12.
  const Case cases[] = {
      {"scale", [](Node* n) { n->setScale(2); }, Vec2(1, 1), Vec2(2, 2)},
      {"scale x y", [](Node* n) { n->setScale(2, 3); }, Vec2(1, 1), Vec2(2, 3)},
      // Rotation is clockwise in degrees.
      {"rotation", [](Node* n) { n->setRotation(90); }, Vec2(1, 0), Vec2(0, -1)},
      // A skew rotation turns one axis only.
      {"rotation skew x", [](Node* n) { n->setRotationSkewX(30); }, Vec2(0, 1), Vec2(0.5f, 0.8660254f)},
      {"rotation skew y", [](Node* n) { n->setRotationSkewY(30); }, Vec2(1, 0), Vec2(0.8660254f, -0.5f)},
      {"skew x 45", [](Node* n) { n->setSkewX(45); }, Vec2(0, 1), Vec2(1, 1)},
      {"skew y 45", [](Node* n) { n->setSkewY(45); }, Vec2(1, 0), Vec2(1, 1)},
      {"anchor", [](Node* n) { n->setContentSize(Size(20, 10)); n->setAnchorPoint(Vec2(0.5f, 0.5f)); },
       Vec2(0, 0), Vec2(-10, -5)},
      {"ignore anchor",
       [](Node* n) {
         // Same size and anchor as the row before, but the position now places the lower left
         // corner, so the local origin stays at (0, 0) instead of moving to (-10, -5).
         n->setContentSize(Size(20, 10));
         n->setAnchorPoint(Vec2(0.5f, 0.5f));
         n->ignoreAnchorPointForPosition(true);
       },
       Vec2(0, 0), Vec2(0, 0)},
      {"position and scale", [](Node* n) { n->setPosition(10, 0); n->setScale(2); }, Vec2(1, 0), Vec2(12, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new node for each row, so that no setting carries over from the one before.
    Nodes nodes;
    Node* n = nodes.make();
    c.setup(n);
    expectVec(n->convertToWorldSpace(c.local), c.world.x, c.world.y);
    expectVec(n->convertToNodeSpace(c.world), c.local.x, c.local.y);
  }
}

TEST(NodeTransform, AnchorRelativeForms) {
  Nodes nodes;
  Node* n = nodes.make();
  n->setContentSize(Size(40, 20));
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  n->setPosition(100, 100);
  // The anchor sits at the node's position.
  expectVec(n->convertToWorldSpaceAR(Vec2::ZERO), 100, 100);
  // The AR forms measure from the anchor point, the plain form below from the lower left corner.
  // The same world point is therefore (0, 0) here and (20, 10) there, half of the 40 by 20 size.
  expectVec(n->convertToNodeSpaceAR(Vec2(100, 100)), 0, 0);
  expectVec(n->convertToNodeSpace(Vec2(100, 100)), 20, 10);
  // The box is in the parent's space: the corner lies at 100 - 20 = 80 and 100 - 10 = 90.
  Rect box = n->getBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 80);
  EXPECT_FLOAT_EQ(box.origin.y, 90);
  EXPECT_FLOAT_EQ(box.size.width, 40);
  EXPECT_FLOAT_EQ(box.size.height, 20);
}

TEST(NodeTransform, TouchConversion) {
  Nodes nodes;
  Node* n = nodes.make();
  n->setPosition(10, 20);
  Touch* touch = new Touch();
  touch->setTouchInfo(1, 30, 40);
  // The touch is set in view coordinates, while getLocation() gives them converted for the scene.
  // Reading the converted point keeps the expectation free of the view's height.
  Vec2 gl = touch->getLocation();
  expectVec(n->convertTouchToNodeSpace(touch), gl.x - 10, gl.y - 20);
  // A null touch gives the zero vector, not the node's offset of (-10, -20).
  expectVec(n->convertTouchToNodeSpace(nullptr), 0, 0);
  expectVec(n->convertTouchToNodeSpaceAR(nullptr), 0, 0);
  touch->release();
}

TEST(NodeTransform, AdditionalTransformAppliesBeforeTheNodes) {
  Nodes nodes;
  Node* n = nodes.make();
  n->setPosition(10, 0);
  Mat4 scale;
  Mat4::createScale(2, 2, 1, &scale);
  n->setAdditionalTransform(&scale);
  // The extra scale comes first and the node's position after it: 1 * 2 + 10 = 12. The other order
  // would give (1 + 10) * 2 = 22.
  expectVec(n->convertToWorldSpace(Vec2(1, 0)), 12, 0);
  AffineTransform shift = AffineTransformMake(1, 0, 0, 1, 5, 0);
  n->setAdditionalTransform(shift);
  // The second transform replaces the first instead of adding to it: 1 + 5 + 10 = 16, with no
  // trace of the scale by 2.
  expectVec(n->convertToWorldSpace(Vec2(1, 0)), 16, 0);
  // Null takes the additional transform away, leaving only the position: 1 + 10 = 11.
  n->setAdditionalTransform(nullptr);
  expectVec(n->convertToWorldSpace(Vec2(1, 0)), 11, 0);
}

TEST(NodeTransform, AncestorFormsAndInverses) {
  Nodes nodes;
  Node* root = nodes.make();
  Node* mid = nodes.make();
  Node* leaf = nodes.make();
  root->setPosition(100, 0);
  mid->setPosition(10, 0);
  mid->setRotation(30);
  leaf->setPosition(1, 2);
  leaf->setScale(3);
  root->addChild(mid);
  mid->addChild(leaf);
  // Up to mid: only the leaf's own transform.
  Mat4 toMid = leaf->getNodeToParentTransform(mid);
  EXPECT_EQ(toMid, leaf->getNodeToParentTransform());
  // The ancestor's own transform is left out: the product covers leaf and mid, without the root's
  // shift of 100.
  Mat4 toRoot = leaf->getNodeToParentTransform(root);
  EXPECT_EQ(toRoot, mid->getNodeToParentTransform() * leaf->getNodeToParentTransform());
  // A null ancestor means going up through the topmost node, which is the same as the world
  // transform.
  EXPECT_EQ(leaf->getNodeToParentTransform(nullptr), leaf->getNodeToWorldTransform());
  AffineTransform affine = leaf->getNodeToParentAffineTransform(root);
  EXPECT_NEAR(affine.tx, toRoot.m[12], 1e-4);
  EXPECT_NEAR(affine.ty, toRoot.m[13], 1e-4);
  // A matrix times its inverse must give the identity; the rotation by 30 and the scale by 3 make
  // this inexact in floats, hence the tolerance.
  Mat4 product = leaf->getNodeToWorldTransform() * leaf->getWorldToNodeTransform();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Mat4::IDENTITY.m[i], 1e-4) << i;
  Mat4 local = leaf->getNodeToParentTransform() * leaf->getParentToNodeTransform();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(local.m[i], Mat4::IDENTITY.m[i], 1e-4) << i;
  Vec2 world = leaf->convertToWorldSpace(Vec2(5, 7));
  expectVec(leaf->convertToNodeSpace(world), 5, 7);
}

TEST(NodeTransform, SetNodeToParentTransformHoldsUntilGeometryChanges) {
  Nodes nodes;
  Node* n = nodes.make();
  Mat4 custom;
  Mat4::createTranslation(7, 8, 0, &custom);
  n->setNodeToParentTransform(custom);
  expectVec(n->convertToWorldSpace(Vec2::ZERO), 7, 8);
  // Changing the position drops the custom matrix and builds the transform from the node's
  // properties again. The result is (1, 1), not the sum (8, 9).
  n->setPosition(1, 1);
  expectVec(n->convertToWorldSpace(Vec2::ZERO), 1, 1);
}

TEST(NodeTransform, NormalizedPositionFollowsParentSize) {
  Nodes nodes;
  Node* parent = nodes.make();
  Node* child = nodes.make();
  parent->setContentSize(Size(200, 100));
  parent->addChild(child);
  child->setNormalizedPosition(Vec2(0.5f, 0.5f));
  // Half of the parent's 200 by 100. No visit is needed: getPosition() already gives the resolved
  // point, here and after the resize below.
  expectVec(child->getPosition(), 100, 50);
  parent->setContentSize(Size(300, 100));
  expectVec(child->getPosition(), 150, 50);
  expectVec(child->convertToWorldSpace(Vec2::ZERO), 150, 50);
  // An explicit position ends the normalized one. Otherwise the next resize, to 10 by 10, would
  // put the child at (5, 5).
  child->setPosition(1, 2);
  parent->setContentSize(Size(10, 10));
  expectVec(child->getPosition(), 1, 2);
}

TEST(NodeTransform, RotationQuaternionRoundTrip) {
  Nodes nodes;
  Node* a = nodes.make();
  Node* b = nodes.make();
  a->setRotation3D(Vec3(10, 20, 30));
  // Goes from angles to a quaternion and back to angles, so small float errors remain and the
  // comparisons need a tolerance.
  b->setRotationQuat(a->getRotationQuat());
  Vec3 r = b->getRotation3D();
  EXPECT_NEAR(r.x, 10, 1e-3);
  EXPECT_NEAR(r.y, 20, 1e-3);
  EXPECT_NEAR(r.z, 30, 1e-3);
  // A rotation about z turns both axes alike, so both skew rotations must read 30.
  EXPECT_NEAR(b->getRotationSkewX(), 30, 1e-3);
  EXPECT_NEAR(b->getRotationSkewY(), 30, 1e-3);
}

TEST(NodeTransform, MovingKeepsTheRestOfTheTransform) {
  // Made once and moved (only the translation is made again), against the
  // same node made from scratch at its final place.
  Nodes nodes;
  auto shape = [](Node* n) {
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.25f, 0.75f));
    n->setRotationSkewX(30);
    n->setRotationSkewY(40);
    n->setScale(2, 3);
    n->setSkewX(10);
    n->setPositionZ(4);
  };
  Node* moved = nodes.make();
  shape(moved);
  // This read builds the transform before the changes below. Without it there would be nothing
  // kept to update, and both nodes would be built from scratch.
  moved->getNodeToParentTransform();
  moved->setPosition(5, 6);
  moved->setAnchorPoint(Vec2(0.5f, 0.5f));
  moved->ignoreAnchorPointForPosition(true);
  Node* fresh = nodes.make();
  fresh->setPosition(5, 6);
  fresh->ignoreAnchorPointForPosition(true);
  // Run after the position is set and followed by the final anchor, since shape() sets an anchor
  // of its own. The setters run in another order than for the moved node, and must still lead to
  // the same matrix.
  shape(fresh);
  fresh->setAnchorPoint(Vec2(0.5f, 0.5f));
  EXPECT_EQ(moved->getNodeToParentTransform(), fresh->getNodeToParentTransform());
  // And a rotation after the move is taken too.
  moved->setRotation(90);
  fresh->setRotation(90);
  // The move comes after the rotation and before any read, so an update of the translation alone
  // would lose the rotation.
  moved->setPosition(7, 8);
  fresh->setPosition(7, 8);
  EXPECT_EQ(moved->getNodeToParentTransform(), fresh->getNodeToParentTransform());
}

// --- visits ----------------------------------------------------------------------

namespace {

// A node that records what its draws are given, and may run a step from its
// draw (as code run by a visit could).
class DrawProbe : public Node {
 public:
  void draw(Renderer*, const Mat4& transform, uint32_t) override {
    // Recording comes before onDraw, so a callback that removes this node or changes its siblings
    // cannot keep the draw out of the log.
    drawn.push_back(transform);
    if (log) log->push_back(getName());
    if (onDraw) onDraw();
  }
  // One entry per draw, holding the transform the visit passed in; the test clears it between
  // steps.
  std::vector<Mat4> drawn;
  // Borrowed, and shared by siblings so that it shows their drawing order. Null where only the
  // matrices matter.
  std::vector<std::string>* log = nullptr;
  // May be empty; it can change the very child list that is being walked.
  std::function<void()> onDraw;
};

// Reports the step and the element index, since one wrong element among sixteen says little by
// itself.
void expectMat(const Mat4& actual, const Mat4& expected, const std::string& step) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-3) << step << " m[" << i << "]";
}

}  // namespace

TEST(NodeVisit, WorldTransformsFollowEveryChange) {
  // root > mid > probe; after each step a visit gives the probe the world
  // transform that its chain of transforms gives (kept ones where nothing
  // changed, made again where something did).
  Nodes nodes;
  Node* root = nodes.make();
  Node* mid = nodes.make();
  Node* other = nodes.make();
  auto* probe = nodes.make<DrawProbe>();
  root->addChild(mid);
  root->addChild(other);
  mid->addChild(probe);
  mid->setPosition(10, 20);
  probe->setPosition(3, 4);
  other->setPosition(-50, 0);
  // Starts as the identity. The steps capture it by reference, so changing it there changes what
  // the visits below are given.
  Mat4 rootMatrix;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  Mat4 lifted;
  Mat4::createTranslation(0, 100, 0, &lifted);
  Mat4 custom;
  // Doubles x and then shifts it by 7, so a result that leaves this matrix out, or applies it in
  // the wrong place, shows in both the scale and the translation.
  Mat4::createScale(2, 1, 1, &custom);
  custom.m[12] = 7;
  // The steps build on one another: each starts from the state left by all those before it, so
  // adding, removing or moving one changes what the later ones test.
  const Step steps[] = {
      {"first visit", [] {}},
      {"nothing changed", [] {}},
      {"parent moved", [&] { mid->setPosition(30, 40); }},
      {"grandparent rotated", [&] { root->setRotation(45); }},
      {"grandparent scaled and skewed", [&] { root->setScale(2, 0.5f); root->setSkewY(15); }},
      {"node moved", [&] { probe->setPosition(-3, 9); }},
      {"node rotated after it moved", [&] { probe->setRotation(20); }},
      {"parent's additional transform", [&] { mid->setAdditionalTransform(&custom); }},
      {"node's own matrix", [&] { probe->setNodeToParentTransform(custom); }},
      {"node moved after its own matrix", [&] { probe->setPosition(1, 1); }},
      {"another root matrix, no flags", [&] { rootMatrix = lifted; }},
      {"back to the identity", [&] { rootMatrix = Mat4::IDENTITY; }},
      {"parent's size under a normalized position",
       [&] {
         // Resolves to (30, 15) under the 60 by 30 size set next, and to (40, 5) after the resize
         // in the following step.
         probe->setNormalizedPosition(Vec2(0.5f, 0.5f));
         mid->setContentSize(Size(60, 30));
       }},
      {"parent's size again", [&] { mid->setContentSize(Size(80, 10)); }},
      {"moved to another parent", [&] {
         // Holds the probe across the moment when it has no parent, balanced by the release after
         // it has been added again. The world transform kept from the old parent must not survive
         // the move.
         probe->retain();
         probe->removeFromParent();
         other->addChild(probe);
         probe->release();
       }},
      // Under a parent whose world transform is the identity, a move alone
      // takes the short way; anything more the full one.
      {"parent's world transform the identity", [&] {
         // The probe now hangs under other, so clearing root's rotation, scale and skew and
         // other's position is enough; mid no longer plays a part.
         root->setRotation(0);
         root->setScale(1);
         root->setSkewY(0);
         other->setPosition(0, 0);
       }},
      {"node moved under it", [&] { probe->setPosition(5, -6); }},
      {"node anchored", [&] { probe->setContentSize(Size(10, 4)); probe->setAnchorPoint(Vec2(0.5f, 0.5f)); }},
      {"node rotated under it", [&] { probe->setRotation(30); }},
      {"node moved after it rotated", [&] { probe->setPosition(-2, 8); }},
      {"node moved and its transform read", [&] { probe->setPosition(4, 4); probe->getNodeToParentTransform(); }},
      {"node moved with an additional transform", [&] {
         // Set together with a move, so updating the translation alone would leave the extra
         // matrix out.
         probe->setAdditionalTransform(&custom);
         probe->setPosition(6, 1);
       }},
  };
  for (const Step& step : steps) {
    step.change();
    probe->drawn.clear();
    Renderer renderer;
    // The flags are zero, so nothing tells the nodes that something changed: they must find it out
    // from their own state and from the matrix passed in.
    root->visit(&renderer, rootMatrix, 0);
    root->visit(&renderer, rootMatrix, 0);  // nothing changed since the first
    // One draw for each visit. Checking the count also catches a step that leaves the probe out of
    // the tree, where the loop below would pass with nothing to compare.
    ASSERT_EQ(probe->drawn.size(), 2u) << step.what;
    // The node's own world transform knows nothing of the matrix given to the visit, so that one
    // is multiplied in on the left. It is read only after both visits, so that reading it cannot
    // refresh anything for them.
    for (const Mat4& drawn : probe->drawn) expectMat(drawn, rootMatrix * probe->getNodeToWorldTransform(), step.what);
  }
}

TEST(NodeVisit, ChildrenChangedDuringAWalk) {
  // The walk goes through the children as they were when it began; the
  // ones removed meanwhile stay alive until it ends (each is held only by
  // its parent here), the ones added are drawn from the next walk on.
  std::vector<std::string> log;
  Renderer renderer;
  // Made by hand and not through Nodes, whose extra references would keep removed children alive
  // and hide a walk that fails to hold them.
  auto* parent = new Node();
  auto add = [&](const std::string& name) {
    auto* n = new DrawProbe();
    n->setName(name);
    n->log = &log;
    parent->addChild(n);
    // Leaves the parent as the only holder, so the returned pointer is good only while the child
    // stays in the tree or a walk holds it.
    n->release();
    return n;
  };
  DrawProbe* a = add("a");
  add("b");
  DrawProbe* c = add("c");
  int drawsOfA = 0;
  a->onDraw = [&] {
    // Only the first draw changes the tree; the second walk shows the result of that change
    // without adding to it.
    if (drawsOfA++ > 0) return;
    parent->removeChildByName("b");
    c->removeFromParent();  // c's last holder: c is drawn from the list set aside
    add("d")->setLocalZOrder(-1);
  };
  parent->visit(&renderer, Mat4::IDENTITY, 0);
  // b and c are still drawn although a removed them, and d is missing although its z order would
  // put it first.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  log.clear();
  parent->visit(&renderer, Mat4::IDENTITY, 0);
  // d, at z order -1, now comes before a at 0, and the removed b and c are gone.
  EXPECT_EQ(log, (std::vector<std::string>{"d", "a"}));

  // A node removing itself and all its siblings, and one sorting them.
  log.clear();
  // a removes itself while its own callback is running, so the walk's hold on it keeps both the
  // node and the callback alive until it returns.
  a->onDraw = [&] { parent->removeAllChildren(); };
  parent->visit(&renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"d", "a"}));
  // The walk has ended and let go of the removed nodes, so a must not be used from here on.
  EXPECT_EQ(parent->getChildrenCount(), 0);
  DrawProbe* e = add("e");
  DrawProbe* f = add("f");
  // Sorting reorders the parent's list in the middle of the walk; walking that list directly could
  // skip a node or draw one twice.
  e->onDraw = [&] { f->setLocalZOrder(-5); parent->sortAllChildren(); };
  log.clear();
  parent->visit(&renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"e", "f"}));
  // Cleared so that the next walk shows only the effect of the earlier sort: f at -5, then e at 0.
  e->onDraw = nullptr;
  log.clear();
  parent->visit(&renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"f", "e"}));
  // The parent held the last reference to e and f, so they go with it.
  parent->release();
}

// --- hierarchy and ordering ----------------------------------------------------

TEST(NodeHierarchy, ZOrderThenArrival) {
  Nodes nodes;
  Node* parent = nodes.make();
  for (auto [name, z] : std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 1}, {"c", 2}, {"d", 1}, {"e", -1}})
    parent->addChild(nodes.make(name), z);
  // Adding does not sort: the list stays in order of arrival until sortAllChildren() is called.
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  parent->sortAllChildren();
  // b and d share z order 1 and keep their order of arrival between -1 and 2.
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"e", "b", "d", "c", "a"}));
  // A z order set again moves the child after its equals.
  parent->getChildByName("b")->setLocalZOrder(2);
  parent->sortAllChildren();
  // b now has the same z order as c, but got it later, so it follows c although it was added
  // first.
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  parent->reorderChild(parent->getChildByName("a"), -5);
  // A null child is ignored, so the order below comes from a's move to -5 alone.
  parent->reorderChild(nullptr, 3);
  parent->sortAllChildren();
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"a", "e", "d", "c", "b"}));
}

TEST(NodeHierarchy, AddChildFormsSetTagAndName) {
  Nodes nodes;
  Node* parent = nodes.make();
  Node* a = nodes.make("keep");
  a->setTag(4);
  // The form with a tag replaces the tag 4 and leaves the name alone; the form with a name below
  // does the opposite.
  parent->addChild(a, 2, 9);
  EXPECT_EQ(a->getTag(), 9);
  EXPECT_EQ(a->getName(), "keep");
  EXPECT_EQ(a->getLocalZOrder(), 2);
  Node* b = nodes.make();
  b->setTag(5);
  parent->addChild(b, 1, "named");
  EXPECT_EQ(b->getName(), "named");
  EXPECT_EQ(b->getTag(), 5);
  EXPECT_EQ(parent->getChildByTag(9), a);
  EXPECT_EQ(parent->getChildByName("named"), b);
  EXPECT_EQ(parent->getChildByTag(99), nullptr);
  EXPECT_EQ(parent->getChildByName("none"), nullptr);
  parent->removeChildByTag(9);
  // Passing false skips the cleanup of the removed child; it leaves the list and loses its parent
  // either way.
  parent->removeChildByName("named", false);
  EXPECT_EQ(parent->getChildrenCount(), 0);
  EXPECT_EQ(a->getParent(), nullptr);
}

TEST(NodeHierarchy, RefusesLinksThatWouldCorruptTheTree) {
  Nodes nodes;
  Node* root = nodes.make("root");
  Node* mid = nodes.make("mid");
  Node* leaf = nodes.make("leaf");
  root->addChild(mid);
  mid->addChild(leaf);
  Node* other = nodes.make("other");
  // Refused without moving anything: leaf stays under mid and other stays empty. A child must be
  // removed from its old parent before it gets a new one.
  other->addChild(leaf);   // already has a parent
  leaf->addChild(root);    // an ancestor
  leaf->addChild(leaf);    // itself
  leaf->addChild(nullptr);
  leaf->addChild(nullptr, 1, 2);
  EXPECT_EQ(leaf->getParent(), mid);
  EXPECT_EQ(other->getChildrenCount(), 0);
  EXPECT_EQ(leaf->getChildrenCount(), 0);
  EXPECT_EQ(root->getParent(), nullptr);
  // setParent() guards against cycles too, since a loop in the parent links would leave any walk
  // up the tree without an end.
  root->setParent(leaf);  // would make a cycle
  EXPECT_EQ(root->getParent(), nullptr);
  leaf->setParent(leaf);
  EXPECT_EQ(leaf->getParent(), mid);
  root->removeChild(nullptr);
  // Only direct children can be removed; leaf is root's grandchild, so mid keeps it.
  root->removeChild(leaf);  // not its child
  EXPECT_EQ(mid->getChildrenCount(), 1);
}

TEST(NodeHierarchy, ParentLinkWithoutChildListIsClearedWithTheParent) {
  Nodes nodes;
  Node* child = nodes.make();
  Node* temporary = new Node();
  // Sets only the child's link upwards: the parent does not list the child and so does not hold
  // it.
  child->setParent(temporary);
  EXPECT_EQ(child->getParent(), temporary);
  EXPECT_EQ(temporary->getChildrenCount(), 0);
  // The parent's destruction must clear the link, although the child is not in its list; otherwise
  // getParent() would return a freed node.
  temporary->release();
  EXPECT_EQ(child->getParent(), nullptr);
  // And the child going first leaves nothing behind in the parent.
  Node* parent = new Node();
  Node* stray = new Node();
  stray->setParent(parent);
  // The other order, with no expectation of its own: the parent's destruction must not reach for
  // the child that is already gone.
  stray->release();
  parent->release();
}

TEST(NodeHierarchy, EnumerateChildrenPatterns) {
  Nodes nodes;
  Node* root = nodes.make("root");
  Node* a = nodes.make("a");
  Node* b = nodes.make("b");
  root->addChild(a);
  root->addChild(b);
  a->addChild(nodes.make("item1"));
  a->addChild(nodes.make("item2"));
  b->addChild(nodes.make("item3"));
  // The first child of b is item3, so the tree is a with item1 and item2, and b with item3, which
  // holds deep.
  b->getChildren().at(0)->addChild(nodes.make("deep"));
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  // A slash separates levels and each part is matched as a regular expression. Without a leading
  // "//" the search starts at the direct children, so "item.*" finds nothing while "//item.*"
  // finds the items at any depth.
  const Case cases[] = {
      {"a", {"a"}},
      {"item.*", {}},
      {"//item.*", {"item1", "item2", "item3"}},
      {"//item1", {"item1"}},
      {"a/item1", {"item1"}},
      {"[ab]/item[23]", {"item2", "item3"}},
      {".*/item.*", {"item1", "item2", "item3"}},
      {"//deep", {"deep"}},
      {"b/item3/deep", {"deep"}},
      {"[", {}},      // an invalid pattern matches only literally
      {"*", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> seen;
    root->enumerateChildren(c.pattern, [&](Node* n) {
      seen.push_back(n->getName());
      // False means carry on, so all matches are collected, in the order of the tree.
      return false;
    });
    EXPECT_EQ(seen, c.expected);
  }
  // Returning true stops the enumeration.
  std::vector<std::string> seen;
  root->enumerateChildren("//item.*", [&](Node* n) {
    seen.push_back(n->getName());
    return true;
  });
  EXPECT_EQ(seen, std::vector<std::string>{"item1"});
  // "/.." starts from the parent.
  seen.clear();
  // Called on item1, yet it finds item2: the trailing "/.." starts the search at a, whose children
  // include both.
  a->getChildByName("item1")->enumerateChildren("item2/..", [&](Node* n) {
    seen.push_back(n->getName());
    return false;
  });
  EXPECT_EQ(seen, std::vector<std::string>{"item2"});
  root->enumerateChildren("a", nullptr);  // an empty callback does nothing
}

TEST(NodeHierarchy, UserObjectIsRetained) {
  Nodes nodes;
  Node* n = nodes.make();
  Node* object = new Node();
  // Read first, so the test checks the change in the count and not its starting value.
  unsigned before = object->getReferenceCount();
  n->setUserObject(object);
  EXPECT_EQ(object->getReferenceCount(), before + 1);
  n->setUserObject(nullptr);
  EXPECT_EQ(object->getReferenceCount(), before);
  // Drops the test's own reference; the node gave up its one when the user object was cleared.
  object->release();
}

// --- running state -----------------------------------------------------------------

TEST(NodeRunning, EnterAndExitReachTheWholeTree) {
  Nodes nodes;
  Node* root = nodes.make();
  Node* child = nodes.make();
  Node* grandchild = nodes.make();
  root->addChild(child);
  child->addChild(grandchild);
  std::vector<std::string> events;
  child->setOnEnterCallback([&] { events.push_back("enter"); });
  child->setonEnterTransitionDidFinishCallback([&] { events.push_back("finish"); });
  child->setonExitTransitionDidStartCallback([&] { events.push_back("start"); });
  child->setOnExitCallback([&] { events.push_back("exit"); });
  root->onEnter();
  // A separate call from onEnter(), as when a transition ends; it gives the "finish" event.
  root->onEnterTransitionDidFinish();
  EXPECT_TRUE(grandchild->isRunning());
  // A child added to a running node enters at once.
  Node* late = nodes.make();
  root->addChild(late);
  EXPECT_TRUE(late->isRunning());
  // Removing a child from a running parent runs both exit steps on it, the start of the transition
  // first and then the exit, and these reach the grandchild too.
  root->removeChild(child);
  EXPECT_FALSE(child->isRunning());
  EXPECT_FALSE(grandchild->isRunning());
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "finish", "start", "exit"}));
  root->onExit();
  EXPECT_FALSE(late->isRunning());
}

TEST(NodeRunning, CallbackThatClearsItselfIsSafe) {
  Nodes nodes;
  Node* n = nodes.make();
  int calls = 0;
  n->setOnEnterCallback([&calls, n] {
    ++calls;
    // Replaces the function while it is still running, so it comes last and no capture is used
    // after it.
    n->setOnEnterCallback(nullptr);
  });
  n->onEnter();
  // Leaves the running state, so that the second onEnter() is a full one that finds no callback.
  n->onExit();
  n->onEnter();
  EXPECT_EQ(calls, 1);
}

TEST(NodeRunning, CleanupStopsActionsAndSchedules) {
  Nodes nodes;
  Node* parent = nodes.make();
  Node* child = nodes.make();
  parent->addChild(child);
  // Both nodes get the same load, so that the single cleanup() on the parent can be seen to reach
  // the child.
  for (Node* n : {parent, child}) {
    Action* action = new Action();
    action->setTag(7);
    EXPECT_EQ(n->runAction(action), action);
    // The running action is held elsewhere now, so the test can drop its reference and still find
    // the action by its tag.
    action->release();
    n->schedule([](float) {}, 1.0f, "tick");
    n->scheduleUpdate();
  }
  EXPECT_EQ(child->getNumberOfRunningActions(), 1);
  EXPECT_NE(child->getActionByTag(7), nullptr);
  EXPECT_TRUE(child->isScheduled("tick"));
  EXPECT_EQ(child->runAction(nullptr), nullptr);
  // Neither node has entered, so stopping actions and schedules does not depend on the running
  // state.
  parent->cleanup();
  for (Node* n : {parent, child}) {
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_FALSE(n->isScheduled("tick"));
  }
}

TEST(NodeRunning, StopActionsByTagAndFlags) {
  Nodes nodes;
  Node* n = nodes.make();
  // The pointer returned is already released by the helper, so it may only be compared, and only
  // while the action runs.
  auto run = [&](int tag, unsigned flags) {
    Action* a = new Action();
    a->setTag(tag);
    a->setFlags(flags);
    n->runAction(a);
    a->release();
    return a;
  };
  run(1, 1);
  run(1, 2);
  Action* keep = run(2, 4);
  run(3, 2);
  // Stops just the first of the two actions with tag 1, so three of four remain. The one left has
  // flags 2 and goes with the tag 3 action in the next call; had the other one been stopped, two
  // would remain after it.
  n->stopActionByTag(1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 3);
  n->stopActionsByFlags(2);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1);
  EXPECT_EQ(n->getActionByTag(2), keep);
  n->stopAction(nullptr);
  // Unlike stopActionByTag(), this one stops all the actions with the tag.
  n->stopAllActionsByTag(2);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

// --- colour, opacity and camera mask ----------------------------------------------

TEST(NodeCascade, OpacityAndColour) {
  Nodes nodes;
  Node* parent = nodes.make();
  Node* child = nodes.make();
  Node* grandchild = nodes.make();
  parent->addChild(child);
  child->addChild(grandchild);
  child->setOpacity(128);
  grandchild->setOpacity(200);
  parent->setCascadeOpacityEnabled(true);
  parent->setOpacity(128);
  EXPECT_EQ(child->getDisplayedOpacity(), 64);        // 128 * 128 / 255
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 200);  // the child does not cascade
  // Switching the cascade on updates the tree below at once, with no need to set the opacity
  // again.
  child->setCascadeOpacityEnabled(true);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 50);   // 200 * 64 / 255
  // Switching it off brings back the child's own opacity, which the cascade left unchanged.
  parent->setCascadeOpacityEnabled(false);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(child->getOpacity(), 128);

  parent->setCascadeColorEnabled(true);
  parent->setColor(Color3B(255, 128, 0));
  child->setColor(Color3B(128, 255, 255));
  // Each channel is multiplied and divided by 255: 128 * 255 / 255 = 128, 255 * 128 / 255 = 128,
  // and 255 * 0 / 255 = 0. The colour set on the child itself stays as it was.
  EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
  EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
  // A child added to a cascading parent takes the cascade at once.
  Node* late = nodes.make();
  parent->addChild(late);
  EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 128, 0));
  parent->setCascadeColorEnabled(false);
  EXPECT_EQ(late->getDisplayedColor(), Color3B::WHITE);
}

TEST(NodeCascade, CameraMaskWithAndWithoutChildren) {
  Nodes nodes;
  Node* parent = nodes.make();
  Node* child = nodes.make();
  Node* grandchild = nodes.make();
  parent->addChild(child);
  child->addChild(grandchild);
  EXPECT_EQ(parent->getCameraMask(), 1);
  // False keeps the change to this node; the default further down carries it to all descendants.
  parent->setCameraMask(4, false);
  EXPECT_EQ(parent->getCameraMask(), 4);
  EXPECT_EQ(child->getCameraMask(), 1);
  parent->setCameraMask(8);
  EXPECT_EQ(child->getCameraMask(), 8);
  EXPECT_EQ(grandchild->getCameraMask(), 8);
}

TEST(NodeComponents, AddFindRemove) {
  Nodes nodes;
  Node* n = nodes.make();
  Component* c = Component::create();
  c->setName("c");
  EXPECT_TRUE(n->addComponent(c));
  // A component that is already on the node is refused, as is a null one.
  EXPECT_FALSE(n->addComponent(c));
  EXPECT_FALSE(n->addComponent(nullptr));
  EXPECT_EQ(n->getComponent("c"), c);
  // The cast picks the overload that takes a component; a bare nullptr could also stand for the
  // name.
  EXPECT_FALSE(n->removeComponent(static_cast<Component*>(nullptr)));
  EXPECT_TRUE(n->removeComponent("c"));
  EXPECT_EQ(n->getComponent("c"), nullptr);
}

// --- protected nodes, scenes, touches -------------------------------------------------

TEST(ProtectedNodeTest, SecondChildList) {
  Nodes nodes;
  auto* p = nodes.make<ProtectedNode>();
  Node* guarded = nodes.make("guarded");
  Node* plain = nodes.make("plain");
  p->addProtectedChild(guarded, 1, 7);
  p->addChild(plain);
  // The check covers both lists: a node with a parent is refused whichever list holds it.
  p->addProtectedChild(plain);  // has a parent: refused
  // Only plain is counted; protected children are kept apart from the ordinary ones.
  EXPECT_EQ(p->getChildrenCount(), 1);
  EXPECT_EQ(p->getProtectedChildByTag(7), guarded);
  EXPECT_EQ(guarded->getParent(), p);
  p->setCascadeOpacityEnabled(true);
  p->setOpacity(51);
  // The cascade reaches the protected list as well: 255 * 51 / 255 = 51.
  EXPECT_EQ(guarded->getDisplayedOpacity(), 51);
  p->onEnter();
  EXPECT_TRUE(guarded->isRunning());
  // The parent is running, so removal also makes the child exit, as it does for an ordinary child.
  p->removeProtectedChildByTag(7);
  EXPECT_FALSE(guarded->isRunning());
  EXPECT_EQ(guarded->getParent(), nullptr);
  EXPECT_EQ(p->getProtectedChildByTag(7), nullptr);
  p->onExit();
}

TEST(ProtectedNodeTest, RemoveAllAndReorder) {
  Nodes nodes;
  auto* p = nodes.make<ProtectedNode>();
  Node* a = nodes.make("a");
  Node* b = nodes.make("b");
  p->addProtectedChild(a, 5);
  p->addProtectedChild(b, 1);
  p->reorderProtectedChild(a, 0);
  p->sortAllProtectedChildren();
  // a went from 5 to 0 and now comes before b at 1.
  EXPECT_EQ(names(p->getProtectedChildren()), (std::vector<std::string>{"a", "b"}));
  // A protected child's own z order reorders the protected list.
  b->setLocalZOrder(-1);
  p->sortAllProtectedChildren();
  EXPECT_EQ(names(p->getProtectedChildren()), (std::vector<std::string>{"b", "a"}));
  p->removeAllProtectedChildren();
  EXPECT_TRUE(p->getProtectedChildren().empty());
  EXPECT_EQ(a->getParent(), nullptr);
}

TEST(SceneTest, DefaultCameraSizeAndServices) {
  Scene* scene = Scene::createWithSize(Size(300, 200));
  ASSERT_NE(scene, nullptr);
  // Keeps the scene for the length of the test; the release at the end balances it.
  scene->retain();
  ASSERT_NE(scene->getDefaultCamera(), nullptr);
  // The default camera is itself a child, so the scene's list is not empty even before anything is
  // added.
  EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
  EXPECT_EQ(scene->getContentSize(), Size(300, 200));
  EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
  expectVec(scene->convertToWorldSpace(Vec2::ZERO), 0, 0);
  // The physics world exists only after initWithPhysics().
  EXPECT_EQ(scene->getPhysics3DWorld(), nullptr);
  EXPECT_TRUE(scene->initWithPhysics());
  ASSERT_NE(scene->getPhysics3DWorld(), nullptr);
  NavMesh* mesh = new NavMesh();
  scene->setNavMesh(mesh);
  // One call moves both the physics world and the navigation mesh on by the same time.
  scene->stepPhysicsAndNavigation(0.5f);
  EXPECT_FLOAT_EQ(mesh->getElapsedTime(), 0.5f);
  EXPECT_FLOAT_EQ(scene->getPhysics3DWorld()->getElapsedTime(), 0.5f);
  // The scene lets go of the mesh before the test drops its own reference; the elapsed time had to
  // be read before this.
  scene->setNavMesh(nullptr);
  mesh->release();
  // A node's scene is the root of its tree.
  Node* child = new Node();
  scene->addChild(child);
  EXPECT_EQ(child->getScene(), scene);
  // The scene is the root of the tree, but gives null for itself.
  EXPECT_EQ(scene->getScene(), nullptr);
  child->release();
  scene->release();
}

TEST(TouchTest, SetTouchInfoKeepsTheStartPoint) {
  Touch* touch = new Touch();
  // The first call for a touch sets the start, previous and current points to the same place.
  touch->setTouchInfo(7, 10, 20, 0.5f, 1.0f);
  EXPECT_EQ(touch->getID(), 7);
  expectVec(touch->getStartLocationInView(), 10, 20);
  expectVec(touch->getPreviousLocationInView(), 10, 20);
  expectVec(touch->getLocationInView(), 10, 20);
  // With the same id, the current point becomes the previous one and only the start point stays.
  touch->setTouchInfo(7, 30, 40, 0.25f, 1.0f);
  expectVec(touch->getStartLocationInView(), 10, 20);
  expectVec(touch->getPreviousLocationInView(), 10, 20);
  expectVec(touch->getLocationInView(), 30, 40);
  EXPECT_FLOAT_EQ(touch->getCurrentForce(), 0.25f);
  Vec2 delta = touch->getDelta();
  // The delta is taken between converted points, so the expected value goes through the same
  // conversion instead of assuming a direction for y.
  Vec2 expected = Director::getInstance()->convertToGL(Vec2(30, 40)) - Director::getInstance()->convertToGL(Vec2(10, 20));
  expectVec(delta, expected.x, expected.y);
  // The form without force values sets both to zero, so the 0.25 of the earlier touch does not
  // linger.
  touch->setTouchInfo(8, 1, 2);
  EXPECT_FLOAT_EQ(touch->getCurrentForce(), 0.0f);
  EXPECT_FLOAT_EQ(touch->getMaxForce(), 0.0f);
  touch->release();
}

TEST(NodeLifetime, AnExitCallbackThatLetsGoOfTheParentLetsTheRemovalFinish) {
  // The parent's last owner lets go while the parent is removing the child:
  // the removal still ends on live objects, and both go afterwards.
  auto* parent = new Node();
  parent->init();
  auto* child = new Node();
  child->init();
  parent->addChild(child);
  // Only a running child exits on removal, so without this the callback would not be called.
  parent->onEnter();
  bool exited = false;
  child->setOnExitCallback([&] {
    exited = true;
    // Gives up the test's only reference to the parent, while removeFromParent() is still at work
    // further up the stack. The test must not touch or release the parent after this.
    parent->release();
  });
  child->removeFromParent();
  EXPECT_TRUE(exited);
  EXPECT_EQ(child->getParent(), nullptr);
  // Only the test's own reference is left; the one the parent held has been given back exactly
  // once.
  EXPECT_EQ(child->getReferenceCount(), 1u);
  child->release();
}
