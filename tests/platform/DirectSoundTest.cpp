/*
 * Opens the default DirectSound device for each test and checks buffer playback by mixing through
 * AudioTest's Run. The tests read the result as two interleaved 16-bit samples per output frame.
 * Pcm builds formats and Create wraps CreateSoundBuffer with a chosen description size. FillRamp
 * writes a ramp so each output sample tells which buffer frame played. Further tests cover
 * rejected formats and sizes, the primary buffer's control of the device format, a refused second
 * device, buffers outliving their device, and a missing audio driver.
 */
#include "platform/DirectSound.h"

#include "support/AudioFixture.h"
#include "support/TestWindow.h"

#include <cstring>

namespace
{
// Frame size is channels × bits / 8; for example, 2 channels at 16 bits give a block align of 4
// and, at 44100 Hz, 176400 bytes per second.
WAVEFORMATEX Pcm(int channels, int rate, int bits = 16)
{
    WAVEFORMATEX format;
    memset(&format, 0, sizeof(format));
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits);
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

// descSize lets a test pass a dwSize other than the full structure size, to probe which
// description lengths are accepted.
HRESULT Create(IDirectSound8* device, WAVEFORMATEX* format, DWORD bytes,
               IDirectSoundBuffer** buffer, DWORD descSize = sizeof(DSBUFFERDESC))
{
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = descSize;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    return device->CreateSoundBuffer(&desc, buffer, nullptr);
}

// Fills a stereo buffer with frame i = (i, -i).
void FillRamp(IDirectSoundBuffer* buffer, DWORD bytes)
{
    void* region = nullptr;
    DWORD size = 0;
    ASSERT_EQ(buffer->Lock(0, bytes, &region, &size, nullptr, nullptr, 0), DS_OK);
    int16_t* samples = static_cast<int16_t*>(region);
    // Walks the size Lock returned, not the size requested, at 4 bytes per 16-bit stereo frame.
    for (DWORD i = 0; i < size / 4; i++)
    {
        samples[2 * i] = static_cast<int16_t>(i);
        samples[2 * i + 1] = static_cast<int16_t>(-static_cast<int>(i));
    }
    ASSERT_EQ(buffer->Unlock(region, size, nullptr, 0), DS_OK);
}

class DirectSoundTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        ASSERT_EQ(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &device, nullptr), DS_OK);
    }
    void TearDown() override
    {
        if (device)
            device->Release();
        AudioTest::TearDown();
    }
    // Mixes the given number of output frames, with a callback that does nothing.
    std::vector<int16_t> Mix(int frames)
    {
        return Run(frames, [] {});
    }
    IDirectSound8* device = nullptr;
};
} // namespace

TEST_F(DirectSoundTest, LoopingBufferPlaysAsARingAndItsCursorFollowsTheMixer)
{
    WAVEFORMATEX format = Pcm(2, 44100);
    IDirectSoundBuffer* buffer = nullptr;
    // 1000 frames of 4 bytes each.
    ASSERT_EQ(Create(device, &format, 1000 * 4, &buffer), DS_OK);
    FillRamp(buffer, 1000 * 4);

    // Not playing: silence, cursor at 0.
    std::vector<int16_t> quiet = Mix(300);
    // 300 frames while stopped are 600 samples, and all must be zero.
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 0), 600);

    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> out = Mix(2500);
    // Output frame i must be buffer frame i % 1000, so 2500 frames wrap the ring twice and end at
    // frame 500, which is byte 2000.
    for (int i = 0; i < 2500; i++)
    {
        ASSERT_EQ(out[2 * i], i % 1000) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], -(i % 1000)) << "frame " << i;
    }
    DWORD play = 0;
    DWORD write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 500u * 4);
    EXPECT_LT(write, 1000u * 4);

    // Stop keeps the cursor; Play resumes there.
    buffer->Stop();
    // Mixing while stopped must not advance the play cursor.
    Mix(100);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 500u * 4);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // The first left sample after resuming is the ramp value at frame 500.
    EXPECT_EQ(Mix(1)[0], 500);

    // Without looping the buffer plays to its end once, then falls silent.
    buffer->Stop();
    IDirectSoundBuffer* once = nullptr;
    ASSERT_EQ(Create(device, &format, 100 * 4, &once), DS_OK);
    FillRamp(once, 100 * 4);
    // Non-looping play of 100 frames: output frame 99 still carries 99, and frames 100 to 149 are
    // silent.
    once->Play(0, 0, 0);
    out = Mix(150);
    EXPECT_EQ(out[2 * 99], 99);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(out[2 * 149], 0);
    once->Release();
    buffer->Release();
}

// Trace: device frames 0–3 come from buffer frames 0 and 1, giving 1000, 1250, 1500 and 1750.
// Frame 10 is half way from 3000 to 5000, giving 4000. Frames 12–15 run from 5000 towards the next
// frame, which is 1000 when looping and 5000 when not.
TEST_F(DirectSoundTest, BufferAtAQuarterOfTheDeviceRateInterpolatesAcrossItsEndOnlyWhenLooping)
{
    // Four frames at 11025 Hz: each plays as four device frames, the later
    // three interpolated towards the next frame; after the last frame the
    // next is the first when looping, and the last itself when not.
    const int16_t frames[] = {1000, 2000, 3000, 5000};
    struct Case
    {
        DWORD flags;
        std::vector<int16_t> tail; // device frames 12 to 19
    } cases[] = {
        {DSBPLAY_LOOPING, {5000, 4000, 3000, 2000, 1000, 1250, 1500, 1750}},
        {0, {5000, 5000, 5000, 5000, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Labels any failure with the case's play flags.
        SCOPED_TRACE(c.flags);
        WAVEFORMATEX format = Pcm(2, 11025);
        IDirectSoundBuffer* buffer = nullptr;
        // sizeof frames is 8 bytes; doubled for stereo, that is 16 bytes, or 4 frames.
        ASSERT_EQ(Create(device, &format, sizeof frames * 2, &buffer), DS_OK);
        void* region = nullptr;
        DWORD size = 0;
        ASSERT_EQ(buffer->Lock(0, sizeof frames * 2, &region, &size, nullptr, nullptr, 0), DS_OK);
        int16_t* samples = static_cast<int16_t*>(region);
        for (int i = 0; i < 4; i++)
        {
            samples[2 * i] = frames[i];
            samples[2 * i + 1] = static_cast<int16_t>(-frames[i]);
        }
        buffer->Unlock(region, size, nullptr, 0);
        buffer->Play(0, 0, c.flags);

        std::vector<int16_t> out = Mix(20);
        EXPECT_EQ(out[2 * 1], 1250);
        EXPECT_EQ(out[2 * 10], 4000);
        for (int i = 0; i < 8; i++)
        {
            EXPECT_EQ(out[2 * (12 + i)], c.tail[i]) << "frame " << 12 + i;
            EXPECT_EQ(out[2 * (12 + i) + 1], -c.tail[i]) << "frame " << 12 + i;
        }
        buffer->Release();
    }
}

TEST_F(DirectSoundTest, LockedRangePlaysSilenceAndCannotBeLockedTwice)
{
    WAVEFORMATEX format = Pcm(2, 44100);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(Create(device, &format, 1000 * 4, &buffer), DS_OK);
    FillRamp(buffer, 1000 * 4);

    void* region = nullptr;
    DWORD size = 0;
    DWORD secondSize = 77;
    // Bytes 2000 to 3999 are frames 500 to 999 and do not wrap. The second size, preset to 77,
    // must come back as 0.
    ASSERT_EQ(buffer->Lock(2000, 2000, &region, &size, nullptr, &secondSize, 0), DS_OK);
    EXPECT_EQ(size, 2000u);
    EXPECT_EQ(secondSize, 0u);
    void* other = nullptr;
    DWORD otherSize = 0;
    // While one lock is held, even a range that does not overlap it is refused.
    EXPECT_TRUE(FAILED(buffer->Lock(0, 4, &other, &otherSize, nullptr, nullptr, 0)));

    buffer->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<int16_t> out = Mix(1000);
    // The locked frames 500 to 999 play as silence, while the unlocked first half plays its ramp.
    EXPECT_EQ(out[2 * 499], 499);
    EXPECT_EQ(out[2 * 500], 0);
    EXPECT_EQ(out[2 * 999], 0);

    // A range that runs past the end comes back as two regions.
    ASSERT_EQ(buffer->Unlock(region, size, nullptr, 0), DS_OK);
    void* second = nullptr;
    // 3600 + 800 = 4400 runs past the 4000-byte end. The first region is bytes 3600 to 3999
    // (frames 900 to 999), and the second is bytes 0 to 399 (frames 0 to 99).
    ASSERT_EQ(buffer->Lock(3600, 800, &region, &size, &second, &secondSize, 0), DS_OK);
    EXPECT_EQ(size, 400u);
    EXPECT_EQ(secondSize, 400u);
    EXPECT_NE(second, nullptr);
    // Played through, both ends of that range are silent.
    std::vector<int16_t> wrapped = Mix(1000);
    EXPECT_EQ(wrapped[2 * 50], 0);
    EXPECT_EQ(wrapped[2 * 500], 500);
    EXPECT_EQ(wrapped[2 * 950], 0);
    buffer->Unlock(region, size, second, secondSize);
    buffer->Release();
}

TEST_F(DirectSoundTest, RejectsFormatsAndSizesItCannotPlay)
{
    struct Case
    {
        WAVEFORMATEX format;
        DWORD bytes;
    } cases[] = {
        {Pcm(2, 44100, 8), 4096}, {Pcm(3, 44100), 4096},       {Pcm(0, 44100), 4096},
        {Pcm(2, 50), 4096},       {Pcm(2, 300000), 4096},      {Pcm(2, 44100), 0},
        {Pcm(2, 44100), 2},       {Pcm(2, 44100), 0x7FFFFFFF},
    };
    for (Case& c : cases)
    {
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_TRUE(FAILED(Create(device, &c.format, c.bytes, &buffer)))
            << c.format.nChannels << " channels, " << c.format.nSamplesPerSec << " Hz, "
            << c.format.wBitsPerSample << " bits, " << c.bytes << " bytes";
        EXPECT_EQ(buffer, nullptr);
    }
    WAVEFORMATEX lying = Pcm(2, 44100);
    // A block align of 2 contradicts 2 channels × 16 bits = 4.
    lying.nBlockAlign = 2;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_TRUE(FAILED(Create(device, &lying, 4096, &buffer)));

    // A description as long as one with 32-bit pointers will do; a shorter one
    // will not.
    WAVEFORMATEX format = Pcm(2, 44100);
    // 36 is four DWORDs, a 4-byte pointer and a 16-byte GUID. One byte less is refused.
    EXPECT_TRUE(FAILED(Create(device, &format, 4096, &buffer, 35)));
    ASSERT_EQ(Create(device, &format, 4096, &buffer, 36), DS_OK);
    buffer->Release();

    // Cooperative levels: normal and above, on a window.
    TestWindow window(200, 100, false);
    EXPECT_EQ(device->SetCooperativeLevel(window.window, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(device->SetCooperativeLevel(window.window, DSSCL_PRIORITY), DS_OK);
    // A level of 0 and a null window are each refused with DSERR_INVALIDPARAM.
    EXPECT_EQ(device->SetCooperativeLevel(window.window, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, PrimaryFormatSetsTheDeviceOutputAndSecondDeviceIsRefused)
{
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    void* asBuffer8 = nullptr;
    // The primary buffer must not hand out IDirectSoundBuffer8.
    EXPECT_TRUE(FAILED(primary->QueryInterface(IID_IDirectSoundBuffer8, &asBuffer8)));

    WAVEFORMATEX mono = Pcm(1, 22050);
    // SetFormat on the primary buffer changes the device's output rate and channel count, as
    // TestGetDeviceFormat reports them. The second call checks that the format can be changed
    // again.
    ASSERT_EQ(primary->SetFormat(&mono), DS_OK);
    int rate = 0;
    int channels = 0;
    ASSERT_TRUE(TestGetDeviceFormat(&rate, &channels));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    WAVEFORMATEX stereo = Pcm(2, 44100);
    ASSERT_EQ(primary->SetFormat(&stereo), DS_OK);
    TestGetDeviceFormat(&rate, &channels);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);

    IDirectSound8* second = nullptr;
    // While the first device is open, creating another is refused with DSERR_ALLOCATED and the
    // output stays null.
    EXPECT_EQ(DirectSoundCreate8(nullptr, &second, nullptr), DSERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);

    // Buffers outlive their device without harm once it is released.
    WAVEFORMATEX format = Pcm(2, 44100);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(Create(device, &format, 4096, &buffer), DS_OK);
    device->Release();
    // Cleared so that TearDown does not release the device again.
    device = nullptr;
    EXPECT_FALSE(TestGetDeviceFormat(&rate, &channels));
    // Once the device is released, no device format is reported, yet Play on the remaining buffer
    // still returns DS_OK.
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    buffer->Release();
    primary->Release();
}

// Uses AudioTest directly, so no device is opened first. With SDL pointed at a driver name that
// does not exist, creation fails with DSERR_NODRIVER, the output stays null and no device format
// is reported.
TEST_F(AudioTest, NoAudioDriverMeansNoDevice)
{
    SetEnv("SDL_AUDIODRIVER", "no-such-driver");
    IDirectSound8* device = nullptr;
    EXPECT_EQ(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(TestGetDeviceFormat(nullptr, nullptr));
}
