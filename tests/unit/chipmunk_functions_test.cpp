// The cp value functions against the library's own results computed here:
// every input and every result crosses the boundary in single precision.
#include <gtest/gtest.h>
#include <chipmunk/chipmunk.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "jsb_cp_records.h"

namespace {

// (jsb_cp_narrow: a plain float round trip can be optimized away in pairs.)
double f32(double d) { return jsb_cp_narrow(d); }

// The script value of a result, as the numbers of its record in order.
std::vector<double> numbers(cpFloat f) { return {f32(f)}; }
// Results are compared by position, so each overload must list its members in the order in which
// the script record's properties were created.
std::vector<double> numbers(cpVect v) { return {f32(v.x), f32(v.y)}; }
std::vector<double> numbers(cpBB bb) { return {f32(bb.l), f32(bb.b), f32(bb.r), f32(bb.t)}; }
std::vector<double> numbers(cpTransform t) { return {f32(t.a), f32(t.b), f32(t.c), f32(t.d), f32(t.tx), f32(t.ty)}; }
// A truth value is expected as the number 0 or 1. A script boolean would fail, since __cpNumbers
// finds no keys on it and gives an empty list.
std::vector<double> numbers(cpBool b) { return {static_cast<double>(b)}; }

// Pairs a script expression with the native call it should match. The native side is a function,
// so it runs within the test and not while the table is being built.
struct Row {
  const char* script;
  std::function<std::vector<double>()> expected;
};

// Inputs are exact in single precision, so the library sees what the script passed.
const cpVect a = cpv(1.5, -2), b = cpv(0.25, 4);
// The sides are given in the order left, bottom, right, top, the same order as the script's BOX.
const cpBB box = cpBBNew(-1, -2, 3, 4);
// The determinant is 2 * 2 - 0.5 * -0.5 = 4.25, so the matrix can be inverted, which the
// transformInverse row needs.
const cpTransform t = cpTransformNew(2, 0.5, -0.5, 2, 1, -3);

// A, B, BOX and T in the scripts stand for a, b, box and t here. Literals in a row must be exact
// in single precision too: with 0.1 the script side would compute from a narrowed input and the
// native side from the full double.
const Row kRows[] = {
    {"cp.vadd(A, B)", [] { return numbers(cpvadd(a, b)); }},
    {"cp.vsub(A, B)", [] { return numbers(cpvsub(a, b)); }},
    {"cp.vrotate(A, B)", [] { return numbers(cpvrotate(a, b)); }},
    {"cp.vunrotate(A, B)", [] { return numbers(cpvunrotate(a, b)); }},
    {"cp.vnormalize(A)", [] { return numbers(cpvnormalize(a)); }},
    {"cp.vslerp(A, B, 0.5)", [] { return numbers(cpvslerp(a, b, 0.5)); }},
    {"cp.vslerpconst(A, B, 0.25)", [] { return numbers(cpvslerpconst(a, b, 0.25)); }},
    {"cp.vlerpconst(A, B, 1)", [] { return numbers(cpvlerpconst(a, b, 1)); }},
    {"cp.vclamp(A, 1)", [] { return numbers(cpvclamp(a, 1)); }},
    {"cp.vproject(A, B)", [] { return numbers(cpvproject(a, b)); }},
    {"cp.vforangle(0.75)", [] { return numbers(cpvforangle(0.75)); }},
    {"cp.vtoangle(A)", [] { return numbers(cpvtoangle(a)); }},
    {"cp.vcross(A, B)", [] { return numbers(cpvcross(a, b)); }},
    {"cp.vdist(A, B)", [] { return numbers(cpvdist(a, b)); }},
    {"cp.vnear(A, B, 5)", [] { return numbers(cpvnear(a, b, 5)); }},
    {"cp.fclamp(3.5, 0, 2)", [] { return numbers(cpfclamp(3.5, 0, 2)); }},
    {"cp.flerpconst(0, 10, 2.5)", [] { return numbers(cpflerpconst(0, 10, 2.5)); }},
    {"cp.bBMerge(BOX, cp.bBNewForCircle(B, 2))", [] { return numbers(cpBBMerge(box, cpBBNewForCircle(b, 2))); }},
    {"cp.bBSegmentQuery(BOX, cp.v2(-5, 0), cp.v2(5, 0))",
     [] { return numbers(cpBBSegmentQuery(box, cpv(-5, 0), cpv(5, 0))); }},
    {"cp.bBWrapVect(BOX, cp.v2(7.5, 9))", [] { return numbers(cpBBWrapVect(box, cpv(7.5, 9))); }},
    {"cp.bBClampVect(BOX, cp.v2(7.5, -9))", [] { return numbers(cpBBClampVect(box, cpv(7.5, -9))); }},
    {"cp.bBIntersectsSegment(BOX, A, B)", [] { return numbers(cpBBIntersectsSegment(box, a, b)); }},
    {"cp.transformInverse(T)", [] { return numbers(cpTransformInverse(t)); }},
    {"cp.transformMult(T, cp.transformRotate(0.5))", [] { return numbers(cpTransformMult(t, cpTransformRotate(0.5))); }},
    {"cp.transformbBB(T, BOX)", [] { return numbers(cpTransformbBB(t, box)); }},
    {"cp.transformPoint(T, A)", [] { return numbers(cpTransformPoint(t, a)); }},
    {"cp.transformVect(T, A)", [] { return numbers(cpTransformVect(t, a)); }},
    {"cp.transformWrapInverse(T, cp.transformScale(2, 3))",
     [] { return numbers(cpTransformWrapInverse(t, cpTransformScale(2, 3))); }},
    {"cp.transformBoneScale(A, B)", [] { return numbers(cpTransformBoneScale(a, b)); }},
    {"cp.transformAxialScale(A, B, 2)", [] { return numbers(cpTransformAxialScale(a, b, 2)); }},
    {"cp.transformOrtho(BOX)", [] { return numbers(cpTransformOrtho(box)); }},
    {"cp.momentForBox(2, 3, 4)", [] { return numbers(cpMomentForBox(2, 3, 4)); }},
    {"cp.momentForBox2(2, BOX)", [] { return numbers(cpMomentForBox2(2, box)); }},
    {"cp.momentForCircle(2, 1, 3, B)", [] { return numbers(cpMomentForCircle(2, 1, 3, b)); }},
    {"cp.areaForSegment(A, B, 0.5)", [] { return numbers(cpAreaForSegment(a, b, 0.5)); }},
    {"cp.momentForSegment(2, A, B, 0.5)", [] { return numbers(cpMomentForSegment(2, a, b, 0.5)); }},
    {"cp.areaForPoly([0, 0, 4, 0, 4, 3], 0.5)", [] {
       // The script passes the same triangle as a flat list of coordinates, two per vertex, so its
       // six numbers are three vertices here.
       const cpVect v[] = {cpv(0, 0), cpv(4, 0), cpv(4, 3)};
       return numbers(cpAreaForPoly(3, v, 0.5));
     }},
    {"cp.centroidForPoly([0, 0, 4, 0, 4, 3])", [] {
       const cpVect v[] = {cpv(0, 0), cpv(4, 0), cpv(4, 3)};
       // The centroid is the mean of the corners, (8/3, 1). 8/3 has no exact binary form, so this
       // row matches only because the expected value is narrowed to single precision as well.
       return numbers(cpCentroidForPoly(3, v));
     }},
};

class ChipmunkFunctionsTest : public HostTest {};

TEST_F(ChipmunkFunctionsTest, ValueFunctionsGiveTheLibrarysResults) {
  // These values must stay equal to the native constants above. __cpNumbers flattens a record in
  // property order and wraps a bare number in a list, so each kind of result becomes one array.
  eval("var A = {x: 1.5, y: -2}, B = {x: 0.25, y: 4}, BOX = {l: -1, b: -2, r: 3, t: 4},"
       "    T = {a: 2, b: 0.5, c: -0.5, d: 2, tx: 1, ty: -3};"
       "var __cpNumbers = function (r) {"
       "  return typeof r === 'number' ? [r] : Object.keys(r).map(function (k) { return r[k]; }); };");
  for (const Row& row : kRows) {
    std::string script = std::string("JSON.stringify(__cpNumbers(") + row.script + "))";
    // cp.v2 is the test's own record maker.
    std::string prefix = "(function (cp) { cp = Object.create(cp); cp.v2 = function (x, y) { return {x: x, y: y}; };"
                         " return ";
    // The parameter shadows the global cp with an object that inherits from it, so v2 is added for
    // this one expression while the real cp stays unchanged.
    JS::RootedValue v(cx(), eval(prefix + script + "; })(cp)"));
    std::vector<double> expected = row.expected();
    std::string text = str(v);
    std::string want = "[";
    for (size_t i = 0; i < expected.size(); ++i) {
      char buf[64];
      // Seventeen significant digits are enough to get the same double back when the script engine
      // parses the text.
      snprintf(buf, sizeof buf, "%s%.17g", i ? "," : "", expected[i]);
      want += buf;
    }
    want += "]";
    // Compare as numbers: JSON and %.17g spell the same double differently.
    JS::RootedValue parsed(cx(), eval("JSON.stringify(" + want + ")"));
    // Both sides have now been printed by the same JSON.stringify, so equal numbers give equal
    // text. It prints -0 as 0, so the sign of a zero is not compared.
    EXPECT_EQ(text, str(parsed)) << row.script;
  }
}

}  // namespace
