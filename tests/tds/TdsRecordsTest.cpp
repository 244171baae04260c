// Records and the loader's lists: defaults, clamping, guarded setters, look-ups.
#include "tds/TdsReader.h"

#include "support/TdsSamples.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TdsRecords, NewMaterialHasDefaultMapsAndColours)
{
    TdsMaterial material;
    // The six maps are gathered so that one loop checks the same defaults on each: an empty file
    // name, unit u and v scale, and zero strength, u offset and rotation.
    const TdsMap* maps[] = {&material.GetTextureMap1(), &material.GetTextureMap2(),
                            &material.GetOpacityMap(),  &material.GetReflectionMap(),
                            &material.GetBumpMap(),     &material.GetSpecularMap()};
    for (const TdsMap* map : maps)
    {
        EXPECT_STREQ(map->fileName, "");
        EXPECT_EQ(map->uScale, 1.0f);
        EXPECT_EQ(map->vScale, 1.0f);
        EXPECT_EQ(map->strength, 0.0f);
        EXPECT_EQ(map->uOffset, 0.0f);
        EXPECT_EQ(map->rotation, 0.0f);
    }
    EXPECT_EQ(material.GetDiffuseColor().r, 0.0f);
    EXPECT_EQ(material.GetShininess(), 0.0f);
    EXPECT_EQ(material.GetTransparency(), 0.0f);
    EXPECT_EQ(material.GetShading(), 2);
}

TEST(TdsRecords, ShininessAndTransparencyStayInUnitRange)
{
    TdsMaterial material;
    // The setters clamp into [0, 1]: -0.5 reads back as 0, 1.7 as 1, and 0.25 is kept; a NaN
    // shininess reads back as 0.
    material.SetShininess(-0.5f);
    EXPECT_EQ(material.GetShininess(), 0.0f);
    material.SetTransparency(1.7f);
    EXPECT_EQ(material.GetTransparency(), 1.0f);
    material.SetShininess(0.25f);
    EXPECT_EQ(material.GetShininess(), 0.25f);
    material.SetShininess(std::nanf(""));
    EXPECT_EQ(material.GetShininess(), 0.0f);
}

TEST(TdsRecords, MeshSettersIgnoreIndicesPastTheEnd)
{
    TdsMesh mesh;
    float m[16];
    mesh.GetMatrix(m);
    // A new mesh holds the identity matrix: of the 16 entries, only indices 0, 5, 10 and 15 (k % 5
    // == 0) are 1.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m[k], k % 5 == 0 ? 1.0f : 0.0f) << k;

    mesh.SetVertexCount(2);
    TdsVertex v;
    v.x = 3.0f;
    // With two vertices, index 2 is one past the end, so each setter below ignores it; only
    // SetVertex(v, 1) lands.
    mesh.SetVertex(v, 2);
    mesh.SetNormal(TdsVector(1, 0, 0), 2);
    mesh.SetUV(TdsUV{1, 0}, 2);
    mesh.SetTangent(TdsVector(1, 0, 0), 2);
    mesh.SetBinormal(TdsVector(1, 0, 0), 2);
    mesh.SetVertex(v, 1);
    EXPECT_EQ(mesh.GetVertexCount(), 2u);
    EXPECT_EQ(mesh.GetVertex(1).x, 3.0f);
    // The normal of vertex 1 stays zero because SetNormal was given only index 2.
    EXPECT_EQ(mesh.GetNormal(1).x, 0.0f);

    mesh.SetTriangleCount(1);
    TdsTriangleEx face;
    face.c = 1;
    // With one triangle, index 1 is past the end, so triangle 0 keeps c = 0.
    mesh.SetTriangleEx(face, 1);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    EXPECT_EQ(mesh.GetTriangleEx(0).c, 0);

    // AddMaterial returns the new slot and does not merge repeats: adding 7 twice gives slots 0
    // and 1.
    EXPECT_EQ(mesh.AddMaterial(7), 0u);
    EXPECT_EQ(mesh.AddMaterial(7), 1u);
    mesh.Clear();
    EXPECT_EQ(mesh.GetVertexCount() + mesh.GetTriangleCount() + mesh.GetMaterialCount(), 0u);
}

TEST(TdsRecords, FindIsExactAndReturnsTheFirstMatch)
{
    std::vector<uint8_t> file = tds_samples::EditorFile(
        [](TdsWriter& w)
        {
            tds_samples::WriteCube(w, "Twin", tds_samples::MeshOptions());
            tds_samples::WriteCube(w, "Twin", tds_samples::MeshOptions());
        });
    TdsReader reader;
    ASSERT_TRUE(tds_samples::Load(reader, file));
    ASSERT_EQ(reader.GetMeshCount(), 2u);
    // Both meshes are named "Twin"; the first is returned, the match is case-sensitive, and mesh
    // names are not searched among materials.
    EXPECT_EQ(reader.FindMesh("Twin"), reader.GetMesh(0));
    EXPECT_EQ(reader.FindMesh("twin"), nullptr);
    EXPECT_EQ(reader.FindMaterial("Twin"), nullptr);
}

TEST(TdsRecords, ClearKeepsCamerasAndLaterLoadsAppendThem)
{
    std::vector<uint8_t> file = tds_samples::SceneFile();
    TdsReader reader;
    ASSERT_TRUE(tds_samples::Load(reader, file));
    EXPECT_EQ(reader.GetCameraCount(), 2u);
    reader.SetOptimizationLevel(1);
    reader.Clear();
    EXPECT_EQ(reader.GetCameraCount(), 2u);
    EXPECT_EQ(reader.GetMeshCount() + reader.GetLightCount() + reader.GetMaterialCount(), 0u);
    // The level was set to 1 before Clear, yet it reads 2 afterwards.
    EXPECT_EQ(reader.GetOptimizationLevel(), 2);
    ASSERT_TRUE(tds_samples::Load(reader, file));
    // Cameras survive Clear, so the second load adds its 2 to the kept 2, while meshes start again
    // from zero.
    EXPECT_EQ(reader.GetCameraCount(), 4u);
    EXPECT_EQ(reader.GetMeshCount(), 4u);
}
