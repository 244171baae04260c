// The mesh passes: transform, normals split by smoothing group, tangent space.
#include "tds/TdsReader.h"

#include "support/TdsSamples.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tds_samples::MeshOptions;

void ExpectVector(const TdsVector& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}
void ExpectVector(const TdsVector& v, const TdsVector& expected, float tolerance = 1e-5f)
{
    ExpectVector(v, expected.x, expected.y, expected.z, tolerance);
}

// Vertices and faces straight into a mesh (no reader, no passes yet), with
// texture coordinates that follow the positions.
TdsMesh BuildMesh(const std::vector<float>& positions, const std::vector<uint16_t>& faces,
                  const std::vector<uint32_t>& masks)
{
    TdsMesh mesh;
    const uint32_t vertexCount = static_cast<uint32_t>(positions.size() / 3);
    mesh.SetVertexCount(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        TdsVertex v;
        v.x = positions[i * 3];
        v.y = positions[i * 3 + 1];
        v.z = positions[i * 3 + 2];
        v.w = 1.0f;
        mesh.SetVertex(v, i);
        mesh.SetUV(TdsUV{v.x + 0.5f * v.z, v.y + 0.25f * v.z}, i);
    }
    const uint32_t faceCount = static_cast<uint32_t>(faces.size() / 3);
    mesh.SetTriangleCount(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        TdsTriangleEx face;
        face.a = faces[f * 3];
        face.b = faces[f * 3 + 1];
        face.c = faces[f * 3 + 2];
        face.smoothing = masks[f];
        mesh.SetTriangleEx(face, f);
    }
    return mesh;
}

// The cube of the samples.
TdsMesh CubeMesh(const std::vector<uint32_t>& masks)
{
    tds_samples::Cube cube = tds_samples::MakeCube();
    return BuildMesh(cube.positions, cube.faces, masks);
}

// The outward axis of the cube side that face f belongs to.
TdsVector SideNormal(uint32_t f)
{
    uint32_t side = f / 2;
    float sign = (side % 2) ? 1.0f : -1.0f;
    TdsVector n;
    (side / 2 == 0 ? n.x : side / 2 == 1 ? n.y : n.z) = sign;
    return n;
}

void ExpectPlainMatchesExtended(const TdsMesh& mesh)
{
    for (uint32_t f = 0; f < mesh.GetTriangleCount(); ++f)
    {
        EXPECT_EQ(mesh.GetTriangle(f).a, mesh.GetTriangleEx(f).a);
        EXPECT_EQ(mesh.GetTriangle(f).b, mesh.GetTriangleEx(f).b);
        EXPECT_EQ(mesh.GetTriangle(f).c, mesh.GetTriangleEx(f).c);
    }
}
} // namespace

TEST(TdsMesh, SixSmoothingGroupsSplitTheCubeIntoItsSides)
{
    std::vector<uint32_t> masks;
    for (uint32_t side = 0; side < 6; ++side)
        masks.insert(masks.end(), {1u << side, 1u << side});
    TdsMesh mesh = CubeMesh(masks);
    mesh.Optimize(2);
    ASSERT_EQ(mesh.GetVertexCount(), 24u);
    for (uint32_t f = 0; f < 12; ++f)
    {
        TdsVector side = SideNormal(f);
        const TdsTriangleEx& face = mesh.GetTriangleEx(f);
        ExpectVector(face.normal, side);
        ExpectVector(mesh.GetTriangle2(f).faceNormal, side);
        for (uint16_t corner : {face.a, face.b, face.c})
        {
            const TdsVector& n = mesh.GetNormal(corner);
            ExpectVector(n, side);
        }
    }
    ExpectPlainMatchesExtended(mesh);
}

TEST(TdsMesh, OneSmoothingGroupKeepsEightVerticesWithSummedNormals)
{
    TdsMesh mesh = CubeMesh(std::vector<uint32_t>(12, 5));
    mesh.Optimize(2);
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    for (uint32_t v = 0; v < 8; ++v)
    {
        TdsVector sum;
        for (uint32_t f = 0; f < 12; ++f)
        {
            const TdsTriangleEx& face = mesh.GetTriangleEx(f);
            for (uint16_t corner : {face.a, face.b, face.c})
                if (corner == v)
                    sum += SideNormal(f);
        }
        TdsVector expected = TdsVector::Normalize(sum);
        ExpectVector(mesh.GetNormal(v), expected);
    }
}

// Masks 1 and 3 share a bit but are different groups.
TEST(TdsMesh, MasksThatShareBitsStillSplit)
{
    std::vector<uint32_t> masks(12, 1);
    masks[0] = 3;
    TdsMesh split = CubeMesh(masks);
    split.Optimize(2);
    EXPECT_EQ(split.GetVertexCount(), 11u); // face 0's three corners each get a copy

    TdsMesh flat = CubeMesh(masks);
    flat.Optimize(1);
    EXPECT_EQ(flat.GetVertexCount(), 8u);
    ExpectPlainMatchesExtended(flat);
}

TEST(TdsMesh, TangentsFollowTheTextureAxes)
{
    std::vector<uint32_t> masks;
    for (uint32_t side = 0; side < 6; ++side)
        masks.insert(masks.end(), {1u << side, 1u << side});
    // The unit cube, then the cube moved off the origin: moving it changes no
    // tangent.
    for (float shift : {0.0f, 3.0f})
    {
        tds_samples::Cube cube = tds_samples::MakeCube();
        for (size_t i = 0; i < cube.positions.size(); ++i)
            cube.positions[i] += shift * static_cast<float>(i % 3 + 1);
        TdsMesh mesh = BuildMesh(cube.positions, cube.faces, masks);
        mesh.Optimize(2);
        // u = x + z / 2, v = y + z / 4: on the z sides u runs along x; on the
        // x sides along (0, -1/2, 2).
        TdsVector xSide = TdsVector::Normalize(TdsVector(0.0f, -0.5f, 2.0f));
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        {
            SCOPED_TRACE(shift);
            const TdsVector& n = mesh.GetNormal(v);
            if (std::fabs(n.z) > 0.5f)
            {
                ExpectVector(mesh.GetTangent(v), 1, 0, 0);
                TdsVector b = TdsVector::Normalize(TdsVector::Cross(TdsVector(1, 0, 0), n));
                ExpectVector(mesh.GetBinormal(v), b);
            }
            if (std::fabs(n.x) > 0.5f)
                ExpectVector(mesh.GetTangent(v), xSide);
        }
    }
}

TEST(TdsMesh, SharedTextureCoordinateGivesNonFiniteTangents)
{
    TdsMesh mesh = CubeMesh(std::vector<uint32_t>(12, 1));
    for (uint32_t v = 0; v < 8; ++v)
        mesh.SetUV(TdsUV{0.5f, 0.5f}, v);
    mesh.Optimize(2);
    EXPECT_FALSE(std::isfinite(mesh.GetTriangleEx(0).tangent.x));
    EXPECT_FALSE(std::isfinite(mesh.GetTangent(0).x));
}

// A face naming a vertex the mesh does not have (possible in a mesh built in
// code; the reader drops such faces) takes no part: the other faces' results
// are those of the mesh without it, and its own corners stay as they were.
TEST(TdsMesh, FaceOutsideTheVertexArraysTakesNoPart)
{
    std::vector<uint32_t> masks;
    for (uint32_t side = 0; side < 6; ++side)
        masks.insert(masks.end(), {1u << side, 1u << side});
    TdsMesh without = CubeMesh(masks);
    TdsMesh with = CubeMesh(masks);
    with.SetTriangleCount(13);
    TdsTriangleEx broken;
    broken.a = 0;
    broken.b = 1;
    broken.c = 200;
    broken.smoothing = 1u << 20;
    with.SetTriangleEx(broken, 12);
    without.Optimize(2);
    with.Optimize(2);
    ASSERT_EQ(with.GetVertexCount(), without.GetVertexCount());
    for (uint32_t v = 0; v < with.GetVertexCount(); ++v)
    {
        ExpectVector(with.GetNormal(v), without.GetNormal(v), 0.0f);
        ExpectVector(with.GetTangent(v), without.GetTangent(v), 0.0f);
    }
    const TdsTriangleEx& kept = with.GetTriangleEx(12);
    EXPECT_EQ(kept.a, 0u);
    EXPECT_EQ(kept.c, 200u);
    ExpectVector(kept.normal, 0, 0, 0, 0.0f);
    ExpectVector(kept.tangent, 0, 0, 0, 0.0f);
}

TEST(TdsMesh, UnusedVertexKeepsZeroNormalAndTangentSpace)
{
    TdsMesh mesh = CubeMesh(std::vector<uint32_t>(12, 1));
    mesh.SetVertexCount(9);
    mesh.Optimize(2);
    ExpectVector(mesh.GetNormal(8), 0, 0, 0, 0.0f);
    ExpectVector(mesh.GetTangent(8), 0, 0, 0, 0.0f);
    ExpectVector(mesh.GetBinormal(8), 0, 0, 0, 0.0f);
}

// Level 0 moves vertices by the translation row and turns them by the rows above it.
TEST(TdsMesh, LevelZeroTransformsByRowsWithTranslationInTheFourth)
{
    TdsMesh mesh = CubeMesh(std::vector<uint32_t>(12, 1));
    float identity[16];
    mesh.GetMatrix(identity);
    mesh.Optimize(0);
    EXPECT_EQ(mesh.GetVertex(7).x, 1.0f);
    EXPECT_EQ(mesh.GetVertex(7).w, 1.0f);

    // The x, y and z axes to the first three rows, then moved by (10, 20,
    // 30): every term of the matrix counts for one of the two vertices.
    const float m[16] = {2, 1, 3, 0, -1, 4, 2, 0, 5, -2, 1, 0, 10, 20, 30, 1};
    mesh.SetMatrix(m);
    mesh.Optimize(0);
    const TdsVertex& v1 = mesh.GetVertex(1); // (1, 0, 0)
    EXPECT_EQ(v1.x, 12.0f);
    EXPECT_EQ(v1.y, 21.0f);
    EXPECT_EQ(v1.z, 33.0f);
    const TdsVertex& v6 = mesh.GetVertex(6); // (0, 1, 1)
    EXPECT_EQ(v6.x, 14.0f);
    EXPECT_EQ(v6.y, 22.0f);
    EXPECT_EQ(v6.z, 33.0f);
    // Faces are whole after level 0 as well.
    ExpectPlainMatchesExtended(mesh);
}

// Splitting stops at 65536 vertices rather than wrap a 16-bit index.
TEST(TdsMesh, SplittingNeverPassesTheIndexRange)
{
    TdsMesh mesh;
    mesh.SetVertexCount(TdsMesh::kMaxVertices - 1);
    mesh.SetTriangleCount(3);
    for (uint32_t f = 0; f < 3; ++f)
    {
        TdsTriangleEx face;
        face.a = 0;
        face.b = static_cast<uint16_t>(1 + f);
        face.c = static_cast<uint16_t>(2 + f);
        face.smoothing = 1u << f;
        mesh.SetTriangleEx(face, f);
    }
    mesh.Optimize(2);
    EXPECT_EQ(mesh.GetVertexCount(), TdsMesh::kMaxVertices);
    EXPECT_EQ(mesh.GetTriangleEx(1).a, 65535u);
    EXPECT_EQ(mesh.GetTriangleEx(2).a, 0u);
}

TEST(TdsMesh, ReaderRunsTheSmoothingPassOnEveryMesh)
{
    std::vector<uint8_t> file = tds_samples::SmoothingFile();
    TdsReader reader;
    ASSERT_TRUE(tds_samples::Load(reader, file));
    ASSERT_EQ(reader.GetMeshCount(), 3u);
    EXPECT_EQ(reader.GetMesh(0)->GetVertexCount(), 24u);
    EXPECT_EQ(reader.GetMesh(1)->GetVertexCount(), 8u);
    EXPECT_EQ(reader.GetMesh(2)->GetVertexCount(), 8u);
    ExpectPlainMatchesExtended(*reader.GetMesh(0));
}

// Where stripes of two smoothing groups meet, each vertex on the seam gets
// one copy; afterwards every vertex is used by one group only, and each
// corner keeps the position and mapping of the vertex it was on.
TEST(TdsMesh, EveryVertexOnASeamIsSplitOnce)
{
    const uint32_t kSide = 30; // seams at columns 10 and 20
    tds_samples::Grid grid = tds_samples::MakeGrid(kSide, 2 * kSide * kSide);
    const TdsMesh before = BuildMesh(grid.positions, grid.faces, grid.smoothing);
    TdsMesh mesh = before;
    mesh.Optimize(2);
    ASSERT_EQ(mesh.GetVertexCount(), before.GetVertexCount() + 2 * (kSide + 1));
    std::vector<uint32_t> maskOf(mesh.GetVertexCount(), 0);
    for (uint32_t f = 0; f < mesh.GetTriangleCount(); ++f)
    {
        const TdsTriangleEx& face = mesh.GetTriangleEx(f);
        const TdsTriangleEx& old = before.GetTriangleEx(f);
        const uint16_t corners[3][2] = {{face.a, old.a}, {face.b, old.b}, {face.c, old.c}};
        for (const auto& corner : corners)
        {
            ASSERT_LT(corner[0], mesh.GetVertexCount());
            ExpectVector(mesh.GetVertex(corner[0]).Position(),
                         before.GetVertex(corner[1]).Position(), 0.0f);
            EXPECT_EQ(mesh.GetUV(corner[0]).u, before.GetUV(corner[1]).u);
            EXPECT_EQ(mesh.GetUV(corner[0]).v, before.GetUV(corner[1]).v);
            uint32_t& mask = maskOf[corner[0]];
            EXPECT_TRUE(mask == 0 || mask == face.smoothing) << "vertex " << corner[0];
            mask = face.smoothing;
        }
    }
}

// One vertex shared by thousands of faces in many groups: grouped by whole
// mask however many there are, without a cost of faces times groups.
TEST(TdsMesh, ManyGroupsAtOneVertex)
{
    const uint32_t kFaces = 6000;
    TdsMesh mesh;
    mesh.SetVertexCount(1 + 2 * kFaces);
    mesh.SetTriangleCount(kFaces);
    for (uint32_t f = 0; f < kFaces; ++f)
    {
        TdsTriangleEx face;
        face.a = 0;
        face.b = static_cast<uint16_t>(1 + 2 * f);
        face.c = static_cast<uint16_t>(2 + 2 * f);
        face.smoothing = f % 40;
        mesh.SetTriangleEx(face, f);
    }
    mesh.Optimize(2);
    EXPECT_EQ(mesh.GetVertexCount(), 1 + 2 * kFaces + 39);
    for (uint32_t f = 0; f < kFaces; ++f)
    {
        // Faces of one mask share one copy of vertex 0.
        EXPECT_EQ(mesh.GetTriangleEx(f).a, mesh.GetTriangleEx(f % 40).a);
    }
    EXPECT_EQ(mesh.GetTriangleEx(0).a, 0u);
    EXPECT_EQ(mesh.GetTriangleEx(39).a, 1 + 2 * kFaces + 38);
}
