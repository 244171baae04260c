// Texture files: PNG, JPEG and BMP decoded into device textures, saving as
// BMP, and bad files refused without a texture.
#include "platform/D3DX9Tex.h"
#include "support/DeviceWindow.h"
#include "support/ImageFiles.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace
{
class TextureFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(w.device); }
    void TearDown() override
    {
        if (texture)
            texture->Release();
    }

    // Width and height 0 take the file's, rounded up to powers of two.
    HRESULT Load(const std::string& path, D3DFORMAT format = D3DFMT_UNKNOWN, UINT width = 0,
                 UINT height = 0, D3DCOLOR colorKey = 0)
    {
        if (texture)
            texture->Release();
        texture = nullptr;
        return D3DXCreateTextureFromFileExA(w.device, path.c_str(), width, height, 0, 0, format,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, colorKey,
                                            nullptr, nullptr, &texture);
    }

    D3DSURFACE_DESC Desc(UINT level = 0)
    {
        D3DSURFACE_DESC desc = {};
        texture->GetLevelDesc(level, &desc);
        return desc;
    }

    // Level 0 as ARGB words.
    std::vector<uint32_t> Pixels()
    {
        D3DSURFACE_DESC desc = Desc();
        D3DLOCKED_RECT locked;
        std::vector<uint32_t> pixels;
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
            return pixels;
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
        memcpy(pixels.data(), locked.pBits, pixels.size() * 4);
        texture->UnlockRect(0);
        return pixels;
    }

    DeviceWindow w;
    ScratchFolder folder;
    IDirect3DTexture9* texture = nullptr;
};

std::vector<uint32_t> Pattern(int width, int height, uint32_t alpha)
{
    std::vector<uint32_t> argb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            argb.push_back(alpha << 24 | static_cast<uint32_t>(x * 40) << 16 |
                           static_cast<uint32_t>(y * 30) << 8 | 0x5A);
    return argb;
}

// Sets the size fields of a PNG's header chunk and its checksum.
void SetPngSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height)
{
    for (int i = 0; i < 4; ++i)
    {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    uLong crc = crc32(0, &png[12], 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}
} // namespace

TEST_F(TextureFileTest, PngWithAlphaRoundsUpToPowersOfTwoWithAFullChain)
{
    std::vector<uint32_t> source = Pattern(3, 5, 0x80);
    ASSERT_TRUE(WritePng(folder.File("a.png"), 3, 5, source, true));
    ASSERT_EQ(Load(folder.File("a.png")), D3D_OK);
    ASSERT_TRUE(texture);
    EXPECT_EQ(Desc().Width, 4u);
    EXPECT_EQ(Desc().Height, 8u);
    EXPECT_EQ(Desc().Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    EXPECT_EQ(Desc(3).Width, 1u);
    std::vector<uint32_t> pixels = Pixels();
    // The resampled corners keep the source's corner pixels, alpha included.
    EXPECT_TRUE(ColorNear(pixels[0], source[0], 1));
    EXPECT_TRUE(ColorNear(pixels.back(), source.back(), 1));
}

// Pixels of the colour key's colour become transparent black, and only they.
TEST_F(TextureFileTest, TheColourKeysPixelsAloneTurnTransparent)
{
    std::vector<uint32_t> source = Pattern(4, 4, 0xFF);
    ASSERT_TRUE(WritePng(folder.File("key.png"), 4, 4, source, false));
    ASSERT_EQ(Load(folder.File("key.png"), D3DFMT_UNKNOWN, 0, 0, source[5]), D3D_OK);
    EXPECT_EQ(Desc().Format, D3DFMT_A8R8G8B8);
    std::vector<uint32_t> pixels = Pixels();
    ASSERT_EQ(pixels.size(), source.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], i == 5 ? 0u : source[i]) << i;
}

// Resampling is bilinear with pixel centres aligned: target pixel i along an
// axis reads the source at (i + 0.5) * sourceSize / targetSize - 0.5, clamped
// to the first and last pixel, blending the two pixels either side by the
// fraction; each channel rounds to the nearest level. Red varies along x,
// green along y, and blue is one lit pixel, so that the two axes' weights
// multiply. The values below are worked by hand from those positions.
TEST_F(TextureFileTest, ResamplingBlendsTheNearestPixelsByDistance)
{
    // Sources opaque, channels given per column, per row and one lit pixel.
    auto image = [](int width, int height, std::vector<uint32_t> red, std::vector<uint32_t> green,
                    int litX, int litY)
    {
        std::vector<uint32_t> argb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb.push_back(0xFF000000u | red[x] << 16 | green[y] << 8 |
                               (x == litX && y == litY ? 160u : 0u));
        return argb;
    };
    auto expectPixels = [this](UINT width, UINT height, const std::vector<uint32_t>& red,
                               const std::vector<uint32_t>& green,
                               const std::vector<std::vector<uint32_t>>& blue)
    {
        ASSERT_TRUE(texture);
        EXPECT_EQ(Desc().Width, width);
        EXPECT_EQ(Desc().Height, height);
        std::vector<uint32_t> pixels = Pixels();
        ASSERT_EQ(pixels.size(), width * height);
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                EXPECT_EQ(pixels[y * width + x],
                          0xFF000000u | red[x] << 16 | green[y] << 8 | blue[y][x])
                    << "pixel (" << x << ", " << y << ")";
    };

    // 3 by 5 rounds up to 4 by 8. Across, the targets read the source at
    // -0.125 (clamped to 0), 0.625, 1.375 and 2.125 (past the last pixel's
    // centre, so that pixel alone): red 0, 80, 240 gives 0, 80 * 0.625 = 50,
    // 80 + 160 * 0.375 = 140 and 240. Down, at -0.1875 (clamped), 0.4375,
    // 1.0625, 1.6875, 2.3125, 2.9375, 3.5625 and 4.1875: green 0, 16, 64,
    // 160, 240 gives 0, 7, 16 + 48 * 0.0625 = 19, 16 + 48 * 0.6875 = 49,
    // 64 + 96 * 0.3125 = 94, 64 + 96 * 0.9375 = 154, 160 + 80 * 0.5625 = 205
    // and 240. Blue 160 at (1, 2) has weight 0.625 in columns 1 and 2, and
    // 0.0625, 0.6875, 0.6875, 0.0625 in rows 2 to 5: 160 * 0.625 = 100 times
    // those, 6.25 and 68.75, round to 6 and 69.
    ASSERT_TRUE(WritePng(folder.File("up.png"), 3, 5,
                         image(3, 5, {0, 80, 240}, {0, 16, 64, 160, 240}, 1, 2), false));
    ASSERT_EQ(Load(folder.File("up.png")), D3D_OK);
    expectPixels(4, 8, {0, 50, 140, 240}, {0, 7, 19, 49, 94, 154, 205, 240},
                 {{0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {0, 6, 6, 0},
                  {0, 69, 69, 0},
                  {0, 69, 69, 0},
                  {0, 6, 6, 0},
                  {0, 0, 0, 0},
                  {0, 0, 0, 0}});

    // 6 by 3 asked for as 4 by 2. Across at 0.25, 1.75, 3.25 and 4.75: red
    // 0, 32, 96, 128, 192, 240 gives 8, 32 + 64 * 0.75 = 80,
    // 128 + 64 * 0.25 = 144 and 192 + 48 * 0.75 = 228. Down at 0.25 and
    // 1.75: green 0, 64, 192 gives 16 and 64 + 128 * 0.75 = 160. Blue 160 at
    // (2, 1) has weight 0.75 in column 1 and 0.25 in both rows: 30.
    ASSERT_TRUE(WritePng(folder.File("down.png"), 6, 3,
                         image(6, 3, {0, 32, 96, 128, 192, 240}, {0, 64, 192}, 2, 1), false));
    ASSERT_EQ(Load(folder.File("down.png"), D3DFMT_UNKNOWN, 4, 2), D3D_OK);
    expectPixels(4, 2, {8, 80, 144, 228}, {16, 160}, {{0, 30, 0, 0}, {0, 30, 0, 0}});
}

TEST_F(TextureFileTest, OpaqueFilesOfEachKindKeepTheirPixels)
{
    std::vector<uint32_t> source = Pattern(4, 4, 0xFF);
    ASSERT_TRUE(WritePng(folder.File("rgb.png"), 4, 4, source, false));
    ASSERT_EQ(Load(folder.File("rgb.png")), D3D_OK);
    EXPECT_EQ(Desc().Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Pixels(), source);

    // The second BMP is padded to 255 bytes, so that its third byte (the low
    // byte of its size field) is 0xFF, as a JPEG's third byte is.
    std::vector<uint8_t> bmp = BmpBytes(4, 4, source);
    std::vector<uint8_t> padded = bmp;
    padded.resize(255, 0);
    padded[2] = 0xFF;
    for (const std::vector<uint8_t>& bytes : {bmp, padded})
    {
        SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
        ASSERT_TRUE(WriteBytes(folder.File("b.bmp"), bytes));
        ASSERT_EQ(Load(folder.File("b.bmp")), D3D_OK);
        EXPECT_EQ(Desc().Width, 4u);
        EXPECT_EQ(Desc().Height, 4u);
        EXPECT_EQ(Pixels(), source);
    }

    // A PNG of 16 bits a channel keeps each channel's high byte.
    const uint16_t deep[6] = {0xFF00, 0x8000, 0x0000, 0x1200, 0xAB00, 0x5600};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_LINEAR_RGB;
    ASSERT_TRUE(
        png_image_write_to_file(&png, folder.File("deep.png").c_str(), 0, deep, 0, nullptr));
    ASSERT_EQ(Load(folder.File("deep.png")), D3D_OK);
    EXPECT_EQ(Pixels()[0], 0xFFFF8000u);
    EXPECT_EQ(Pixels()[1], 0xFF12AB56u);

    std::vector<uint32_t> flat(16 * 16, 0xFF3C78B4);
    ASSERT_TRUE(WriteJpeg(folder.File("c.jpg"), 16, 16, flat));
    ASSERT_EQ(Load(folder.File("c.jpg")), D3D_OK);
    EXPECT_EQ(Desc().Width, 16u);
    EXPECT_TRUE(ColorNear(Pixels()[17], 0xFF3C78B4, 3));
}

TEST_F(TextureFileTest, WindowsPathsResolveBackslashesAndCase)
{
    mkdir(folder.File("data").c_str(), 0755);
    mkdir(folder.File("data/textures").c_str(), 0755);
    ASSERT_TRUE(WritePng(folder.File("data/textures/font.png"), 2, 2, Pattern(2, 2, 0xFF), false));
    EXPECT_EQ(Load(folder.path + "\\DATA\\Textures\\Font.PNG"), D3D_OK);
    EXPECT_TRUE(texture);
    // A folder is no image.
    EXPECT_NE(Load(folder.path + "\\data\\textures\\"), D3D_OK);
    EXPECT_FALSE(texture);
}

TEST_F(TextureFileTest, SavedBmpLoadsBackWithTheSameSizeAndPixels)
{
    IDirect3DTexture9* made = nullptr;
    ASSERT_EQ(w.device->CreateTexture(8, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8,
                                      D3DPOOL_MANAGED, &made, nullptr),
              D3D_OK);
    std::vector<uint32_t> source = Pattern(8, 4, 0xFF);
    D3DLOCKED_RECT locked;
    made->LockRect(0, &locked, nullptr, 0);
    memcpy(locked.pBits, source.data(), source.size() * 4);
    made->UnlockRect(0);
    EXPECT_EQ(D3DXSaveTextureToFileA(folder.File("lmap0.bmp").c_str(), D3DXIFF_BMP, made, nullptr),
              D3D_OK);
    made->Release();
    ASSERT_EQ(Load(folder.File("lmap0.bmp")), D3D_OK);
    EXPECT_EQ(Desc().Width, 8u);
    EXPECT_EQ(Desc().Height, 4u);
    EXPECT_EQ(Pixels(), source);
}

// Two pixels packed into each texture format, then unpacked into a saved BMP:
// channels are cut to their width, and widened back by repeating their top
// bits, so full channels stay full.
TEST_F(TextureFileTest, EveryTextureFormatPacksAndUnpacksItsPixels)
{
    const std::vector<uint32_t> source = {0x80FFFF40, 0xFF0F1E2D};
    ASSERT_TRUE(WritePng(folder.File("two.png"), 2, 1, source, true));
    struct Case
    {
        D3DFORMAT format;
        std::vector<uint8_t> packed;
        std::vector<uint32_t> saved;
    } cases[] = {
        {D3DFMT_A8R8G8B8,
         {0x40, 0xFF, 0xFF, 0x80, 0x2D, 0x1E, 0x0F, 0xFF},
         {0xFFFFFF40, 0xFF0F1E2D}},
        {D3DFMT_X8R8G8B8,
         {0x40, 0xFF, 0xFF, 0xFF, 0x2D, 0x1E, 0x0F, 0xFF},
         {0xFFFFFF40, 0xFF0F1E2D}},
        {D3DFMT_R8G8B8, {0x40, 0xFF, 0xFF, 0x2D, 0x1E, 0x0F}, {0xFFFFFF40, 0xFF0F1E2D}},
        {D3DFMT_R5G6B5, {0xE8, 0xFF, 0xE5, 0x08}, {0xFFFFFF42, 0xFF081C29}},
        {D3DFMT_A4R4G4B4, {0xF4, 0x8F, 0x12, 0xF0}, {0xFFFFFF44, 0xFF001122}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        ASSERT_EQ(Load(folder.File("two.png"), c.format), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const uint8_t* bytes = static_cast<const uint8_t*>(locked.pBits);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.packed.size()), c.packed);
        texture->UnlockRect(0);
        ASSERT_EQ(
            D3DXSaveTextureToFileA(folder.File("saved.bmp").c_str(), D3DXIFF_BMP, texture, nullptr),
            D3D_OK);
        ASSERT_EQ(Load(folder.File("saved.bmp")), D3D_OK);
        EXPECT_EQ(Pixels(), c.saved);
    }
}

TEST_F(TextureFileTest, BadFilesFailCleanlyWithoutATexture)
{
    std::vector<uint32_t> source = Pattern(16, 16, 0xFF);
    ASSERT_TRUE(WritePng(folder.File("good.png"), 16, 16, source, false));
    ASSERT_TRUE(WriteJpeg(folder.File("good.jpg"), 16, 16, source));
    std::vector<uint8_t> png = ReadBytes(folder.File("good.png"));
    std::vector<uint8_t> jpg = ReadBytes(folder.File("good.jpg"));
    std::vector<uint8_t> bmp = BmpBytes(16, 16, source);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.push_back({"empty.png", {}});
    cases.push_back({"magic.png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}});
    cases.push_back({"short.png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)});
    cases.push_back({"short.jpg", std::vector<uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2)});
    cases.push_back({"short.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 100)});
    cases.push_back({"header.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 20)});
    std::vector<uint8_t> hugePng = png;
    SetPngSize(hugePng, 100000, 100000);
    cases.push_back({"huge.png", hugePng});
    std::vector<uint8_t> hugeBmp = bmp;
    hugeBmp[20] = 0x40; // width 16 + 0x400000
    hugeBmp[24] = 0x40;
    cases.push_back({"huge.bmp", hugeBmp});
    std::vector<uint8_t> hugeJpg = jpg;
    for (size_t i = 0; i + 8 < hugeJpg.size(); ++i)
    {
        // The frame header: FF C0, length, precision, height, width.
        if (hugeJpg[i] == 0xFF && hugeJpg[i + 1] == 0xC0)
        {
            hugeJpg[i + 5] = hugeJpg[i + 7] = 0xEA;
            hugeJpg[i + 6] = hugeJpg[i + 8] = 0x60;
            break;
        }
    }
    cases.push_back({"huge.jpg", hugeJpg});

    for (const auto& bad : cases)
    {
        ASSERT_TRUE(WriteBytes(folder.File(bad.first), bad.second));
        EXPECT_TRUE(FAILED(Load(folder.File(bad.first)))) << bad.first;
        EXPECT_FALSE(texture) << bad.first;
    }
    EXPECT_TRUE(FAILED(Load(folder.File("missing.png"))));

    // A whole picture at the front of a file one byte over the 256 MiB cap
    // (sparse, so it takes no disk) is refused unread.
    const std::string large = folder.File("large.png");
    ASSERT_TRUE(WriteBytes(large, png));
    ASSERT_EQ(truncate(large.c_str(), (off_t(256) << 20) + 1), 0);
    EXPECT_TRUE(FAILED(Load(large)));
    EXPECT_FALSE(texture);
}
