/*
 * Checks the engine's Quaternion arithmetic, norms and matrix conversion against worked numbers
 * and D3DX rotation matrices, then checks Color3 packing into 32-bit and 16-bit formats and
 * unpacking from ARGB. Each test builds its values directly, so no setup or call order is shared
 * between them.
 */
#include "math/Quaternion.h"
#include "math/Color3.h"
#include "math/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectQuaternion(const Quaternion& q, float x, float y, float z, float w)
{
    // A tolerance of 1e-6 absorbs float rounding in the products and in the divisions by 30.
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
    EXPECT_NEAR(q.w, w, 1e-6f);
}
} // namespace

// The engine's product differs from Hamilton's only in y and w: Hamilton gives (24, 48, 48, -6)
// where the engine gives (24, 18, 48, -60).
TEST(QuaternionTest, ProductIsTheEnginesOwnNotHamiltons)
{
    // Hamilton would give (24, 48, 48, -6).
    ExpectQuaternion(Quaternion(1, 2, 3, 4) * Quaternion(5, 6, 7, 8), 24, 18, 48, -60);
    ExpectQuaternion(Quaternion(5, 6, 7, 8) * Quaternion(1, 2, 3, 4), 32, 18, 56, -60);
    // Under this product the identity times itself is not the identity: w comes out as -1.
    ExpectQuaternion(Quaternion() * Quaternion(), 0, 0, 0, -1);
    Quaternion q(1, 2, 3, 4);
    q *= Quaternion(5, 6, 7, 8);
    ExpectQuaternion(q, 24, 18, 48, -60);
}

TEST(QuaternionTest, CameraProductTurnsByTheNegatedAnglesInOrder)
{
    // A pitch quaternion times a yaw quaternion, as the cameras build it, is
    // the rotation about X by -a, then about Y by -b.
    float a = 0.6f, b = 1.0f;
    Quaternion pitch = Quaternion::FromAxisAngle(Vector3(1, 0, 0), a);
    Quaternion yaw = Quaternion::FromAxisAngle(Vector3(0, 1, 0), b);
    Matrix rx, ry;
    D3DXMatrixRotationX(&rx, -a);
    D3DXMatrixRotationY(&ry, -b);
    Matrix expected = rx * ry;
    // The pitch-then-yaw order matches the X-rotation-then-Y-rotation matrix product.
    Matrix actual = (pitch * yaw).ToMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
    // The other operand order is a different rotation.
    Matrix swapped = (yaw * pitch).ToMatrix();
    // Element 2 shows the difference: the swapped order moves it by more than 0.1.
    EXPECT_GT(std::abs(swapped.m[2] - expected.m[2]), 0.1f);
}

TEST(QuaternionTest, EveryOperationSetsAllFourComponents)
{
    // Operands whose components, sums and differences all differ, so a
    // component taken from the wrong place or with the wrong sign shows.
    const Quaternion a(1, 2, 3, 4), b(0.5f, -3, 7, -2);
    // FromAxisAngle is expected to use the sine and cosine of the full angle, here 1.0, which
    // gives sin(0.5) and cos(0.5).
    const float s = std::sin(0.5f), c = std::cos(0.5f);
    Quaternion reset = a;
    reset.SetIdentity();
    const struct
    {
        const char* what;
        Quaternion actual, expected;
    } rows[] = {
        {"a + b", a + b, {1.5f, -1, 10, 2}},
        {"a - b", a - b, {0.5f, 5, -4, 6}},
        {"a += b", Quaternion(a) += b, {1.5f, -1, 10, 2}},
        {"a -= b", Quaternion(a) -= b, {0.5f, 5, -4, 6}},
        {"a * 2.5", a * 2.5f, {2.5f, 5, 7.5f, 10}},
        {"a / 4", a / 4.0f, {0.25f, 0.5f, 0.75f, 1}},
        {"a *= 2.5", Quaternion(a) *= 2.5f, {2.5f, 5, 7.5f, 10}},
        {"a /= 4", Quaternion(a) /= 4.0f, {0.25f, 0.5f, 0.75f, 1}},
        {"a / b", a / b, {0, 0, 0, 1}},
        {"a /= b", Quaternion(a) /= b, {0, 0, 0, 1}},
        {"conjugate", a.Conjugate(), {-1, -2, -3, 4}},
        {"inverse", a.Inverse(), {-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f}},
        // The axis is used as given, not normalised.
        {"axis angle", Quaternion::FromAxisAngle(Vector3(1, -2, 3), 1.0f), {s, -2 * s, 3 * s, c}},
        {"default", Quaternion(), {0, 0, 0, 1}},
        {"set identity", reset, {0, 0, 0, 1}},
    };
    for (const auto& row : rows)
    {
        // The row label tells which operation failed.
        SCOPED_TRACE(row.what);
        ExpectQuaternion(row.actual, row.expected.x, row.expected.y, row.expected.z,
                         row.expected.w);
    }
}

TEST(QuaternionTest, NormAndMatrix)
{
    // The squares are 1+4+9+16, which is 30, exactly representable.
    EXPECT_EQ(Quaternion(1, 2, 3, 4).NormSq(), 30.0f);
    // The squares are 4+16+25+36, which is 81, so the square root of 81 gives exactly 9.
    EXPECT_EQ(Quaternion(2, 4, 5, 6).Norm(), 9.0f);

    Matrix identity;
    Matrix fromIdentity = Quaternion().ToMatrix();
    // q and -q give the same matrix, so (0,0,0,-1) maps to the identity too.
    Matrix fromNegated = Quaternion(0, 0, 0, -1).ToMatrix();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(fromIdentity.m[i], identity.m[i]);
        EXPECT_EQ(fromNegated.m[i], identity.m[i]);
    }
}

TEST(ColorTest, PackingQuantisesByTruncationAndSaturates)
{
    EXPECT_EQ(Color3(1, 1, 1).ToARGB(), 0xFFFFFFFFu);
    // 1.5 saturates to FF and -0.2 to 00, while 0.5 gives 127.5, which is truncated to 7F; alpha
    // defaults to FF.
    EXPECT_EQ(Color3(1.5f, -0.2f, 0.5f).ToARGB(), 0xFFFF007Fu);
    EXPECT_EQ(Color3(1, 0.5f, 0).ToRGBA(), 0x007FFFFFu);
    EXPECT_EQ(Color3(1, 1, 1).ToRGB565(), 0xFFFF);
    EXPECT_EQ(Color3(1, 0, 0).ToRGB565(), 0xF800);
    EXPECT_EQ(Color3(1, 0, 0).ToBGR565(), 0x001F);
    EXPECT_EQ(Color3(0, 0.5f, 0).ToRGB565(), 32 << 5);
    EXPECT_EQ(Color3(1e30f, -1e30f, 0).ToARGB(), 0xFFFF0000u);
    // An opacity saturates as the channels do.
    EXPECT_EQ(Color3(0, 0, 1).ToARGB(1.2f), 0xFF0000FFu);
    // An opacity of 0.5 gives 127.5, which is truncated to 7F as the channels are.
    EXPECT_EQ(Color3(0, 0, 1).ToARGB(0.5f), 0x7F0000FFu);
    EXPECT_EQ(Color3(0, 0, 1).ToARGB(-0.5f), 0x000000FFu);

    Color3 c = Color3::FromARGB(0x00FF8000);
    EXPECT_EQ(c.r, 1.0f);
    // The 0x80 byte is divided by 255, not 256.
    EXPECT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(c.b, 0.0f);
    // FromARGB drops the alpha byte, and ToARGB writes FF back in its place.
    EXPECT_EQ(Color3::FromARGB(0x12345678).ToARGB(), 0xFF345678u);
}
