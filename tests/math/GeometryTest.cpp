/*
 * Checks the math helpers with hand-worked values: planes built from three points, boxes fitted to
 * points and tested for overlap, frustum culling of boxes, the min, max and float-equality
 * helpers, and the runtime's random generator. The random tests seed first, so the sequence they
 * check is reproducible.
 */
#include "math/BoundingBox.h"
#include "math/Frustum.h"
#include "math/MathUtil.h"
#include "math/Plane.h"
#include "platform/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PlaneTest, ThreePointsGiveTheUnitNormalAndSignedDistance)
{
    // Three points on y = 2 give normal (0, 1, 0) and d = 2, so SignedDistance is n·p - d: (7, 5,
    // -3) gives 5 - 2 = 3, and the origin gives -2.
    Plane plane(Vector3(0, 2, 0), Vector3(0, 2, 5), Vector3(5, 2, 0));
    EXPECT_EQ(plane.normal, Vector3(0, 1, 0));
    EXPECT_EQ(plane.d, 2.0f);
    EXPECT_EQ(plane.SignedDistance(Vector3(7, 5, -3)), 3.0f);
    EXPECT_EQ(plane.SignedDistance(Vector3(0, 0, 0)), -2.0f);

    // Collinear points have a zero cross product, and the normal is left at zero rather than
    // normalised.
    Plane degenerate(Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3));
    EXPECT_EQ(degenerate.normal, Vector3(0, 0, 0));
}

TEST(BoundingBoxTest, FitSpanAndClosedIntersection)
{
    BoundingBox box;
    // The corners may come in any order; each axis is sorted, so min takes x = -1 from the second
    // point and y = -2 from the first.
    box.SetFromPoints(Vector3(1, -2, 3), Vector3(-1, 2, 0));
    EXPECT_EQ(box.min, Vector3(-1, -2, 0));
    EXPECT_EQ(box.max, Vector3(1, 2, 3));

    // Fit replaces the box rather than growing it: max z becomes 2, below the earlier 3.
    box.Fit({Vector3(0, 0, 0), Vector3(-1, 5, 2), Vector3(3, -4, 1), Vector3(2, 2, -7)});
    EXPECT_EQ(box.min, Vector3(-1, -4, -7));
    EXPECT_EQ(box.max, Vector3(3, 5, 2));
    BoundingBox kept = box;
    // An empty list leaves the box as it was.
    box.Fit({});
    EXPECT_EQ(box.min, kept.min);
    EXPECT_EQ(box.max, kept.max);

    BoundingBox unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // Boxes meeting at a single corner count as intersecting, so the overlap test is closed at
    // both ends.
    EXPECT_TRUE(unit.Intersects(BoundingBox(Vector3(1, 1, 1), Vector3(2, 2, 2))));
    // Apart along one axis alone, on either side, is apart.
    for (Vector3 shift : {Vector3(1.001f, 0, 0), Vector3(0, 1.001f, 0), Vector3(0, 0, 1.001f)})
    {
        for (float side : {-1.0f, 1.0f})
        {
            const BoundingBox apart(shift * side, Vector3(1, 1, 1) + shift * side);
            EXPECT_FALSE(unit.Intersects(apart)) << shift.x << shift.y << shift.z << side;
            EXPECT_FALSE(apart.Intersects(unit)) << shift.x << shift.y << shift.z << side;
        }
    }
    EXPECT_TRUE(unit.Intersects(BoundingBox(Vector3(-5, -5, -5), Vector3(5, 5, 5))));
}

namespace
{
// A camera at the origin looking down +z with a 90 degree view both ways and
// the far plane at 100; normals point out of the volume.
Frustum ViewAlongZ()
{
    // k is sqrt(0.5), which keeps each 45 degree side normal at unit length; for example (20, 0,
    // 10) lies outside plane 2, since k(20 - 10) > 0.
    const float k = std::sqrt(0.5f);
    Frustum frustum;
    frustum.planes[0].Set(Vector3(0, 0, 100), Vector3(0, 0, 1));
    frustum.planes[1].Set(Vector3(0, 0, 0), Vector3(-k, 0, -k));
    frustum.planes[2].Set(Vector3(0, 0, 0), Vector3(k, 0, -k));
    frustum.planes[3].Set(Vector3(0, 0, 0), Vector3(0, k, -k));
    frustum.planes[4].Set(Vector3(0, 0, 0), Vector3(0, -k, -k));
    return frustum;
}
} // namespace

TEST(FrustumTest, BoxesInsideOutsideAndStraddling)
{
    Frustum frustum = ViewAlongZ();
    EXPECT_TRUE(frustum.IsBoxVisible(Vector3(-1, -1, 10), Vector3(1, 1, 12)));
    EXPECT_FALSE(frustum.IsBoxVisible(Vector3(-1, -1, 101), Vector3(1, 1, 103)))
        << "beyond the far plane";
    EXPECT_FALSE(frustum.IsBoxVisible(Vector3(20, -1, 10), Vector3(22, 1, 12))) << "to the right";
    EXPECT_FALSE(frustum.IsBoxVisible(Vector3(-1, 30, 10), Vector3(1, 32, 12))) << "above";
    EXPECT_TRUE(frustum.IsBoxVisible(Vector3(-1, -1, 99), Vector3(1, 1, 105))) << "across far";
    EXPECT_TRUE(frustum.IsBoxVisible(Vector3(5, -1, 10), Vector3(15, 1, 12))) << "across a side";
    EXPECT_TRUE(frustum.IsBoxVisible(Vector3(-1, -1, 100), Vector3(1, 1, 102)))
        << "a face touching the far plane from outside counts as visible";
    // Conservative near a corner: outside the volume, but no single plane has
    // all eight corners outside.
    EXPECT_TRUE(frustum.IsBoxVisible(Vector3(9, 9, 9.5f), Vector3(11, 11, 10)));
}

TEST(MathUtilTest, MinMaxAndFloatEqual)
{
    EXPECT_EQ(Min(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(Max(1.0f, 2.0f), 2.0f);
    // The tolerance lies between these two differences, 5e-7 and 1e-5.
    EXPECT_TRUE(FloatEqual(1.0f, 1.0000005f));
    EXPECT_FALSE(FloatEqual(1.0f, 1.00001f));
}

TEST(RandomTest, RuntimeRandIsFifteenBitsFromSeedOne)
{
    PlatformSeedRand(1);
    // Exact values after seed 1; any change to the generator shows up here first.
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (int expected : first)
        EXPECT_EQ(PlatformRand(), expected);

    int highest = 0;
    for (int i = 0; i < 200000; ++i)
    {
        int r = PlatformRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kPlatformRandMax);
        highest = r > highest ? r : highest;
    }
    // The top of the 15-bit range is 32767; a highest value below 32000 would mean part of the
    // range is never reached.
    EXPECT_GT(highest, 32000) << "the whole 15-bit range is used";
}

TEST(RandomTest, RandomFloatStaysWithinItsRange)
{
    // Equal bounds return that bound exactly.
    EXPECT_EQ(RandomFloat(2.0f, 2.0f), 2.0f);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 100000; ++i)
    {
        float r = RandomFloat(-15.0f, 15.0f);
        ASSERT_GE(r, -15.0f);
        ASSERT_LE(r, 15.0f);
        low = r < low ? r : low;
        high = r > high ? r : high;
        // Bounds given high first still yield a value between them.
        float reversed = RandomFloat(1.0f, 0.5f);
        ASSERT_GE(reversed, 0.5f);
        ASSERT_LE(reversed, 1.0f);
    }
    // Extremes within 0.1 of each end show the values cover the whole span, not a narrower band.
    EXPECT_LT(low, -14.9f);
    EXPECT_GT(high, 14.9f);
}
