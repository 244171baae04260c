/*
 * Tests the frame timer, the profiler and IdPool against the injected millisecond clock. After
 * Initialize, Timer::Update turns the time since the last update, times the time scale, into the
 * frame time, and recomputes frames per second whenever more than a second has passed since the
 * last recount. The profiler gathers named sections between Start and EndFrame and shows them only
 * once the frame has ended. ClockTest starts each test at 1000 ms and puts back the scale and the
 * real clock afterwards, because the timer and the profiler are shared instances.
 */
#include "core/Timer.h"
#include "core/IdPool.h"
#include "core/Profiler.h"
#include "platform/TestHooks.h"
#include "support/FreshProcess.h"

#include <gtest/gtest.h>

namespace
{
class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSetClock(1000); }
    void TearDown() override
    {
        Timer::Instance()->SetTimeScale(1.0f);
        TestUseRealClock();
    }
};

// Runs one timer update at the given millisecond reading.
void UpdateAt(DWORD milliseconds)
{
    TestSetClock(milliseconds);
    Timer::Instance()->Update();
}
} // namespace

// Run in a fresh process, where no test has initialised the timer.
TEST(TimerStartTest, UpdatesBeforeInitializeOnlyReadTheTicks)
{
    // In the parent this starts a fresh process running this same test and expects exit status 0;
    // the checks below run in that child.
    if (!FreshProcessFolder())
    {
        EXPECT_EQ(WaitExit(StartFreshProcess("."), std::chrono::seconds(60)), 0);
        return;
    }
    Timer* timer = Timer::Instance();
    TestSetClock(5000);
    // Without Initialize the two updates only record the tick: the frame time and FPS stay 0
    // though 50 ms passed, and GetTicks reads 5050.
    timer->Update();
    TestSetClock(5050);
    timer->Update();
    EXPECT_EQ(timer->GetFrameTime(), 0.0f);
    EXPECT_EQ(timer->GetFPS(), 0);
    EXPECT_EQ(timer->GetTicks(), 5050u);
    // There is no fixture here, so the test puts back the real clock itself.
    TestUseRealClock();
}

TEST_F(ClockTest, FrameTimeIsScaledFromTheNextUpdate)
{
    Timer* timer = Timer::Instance();
    timer->Initialize();
    EXPECT_FLOAT_EQ(timer->GetFrameTime(), 0.1f) << "until the first update";

    // 1050 - 1000 = 50 ms at scale 1 gives 0.05 s.
    UpdateAt(1050);
    EXPECT_FLOAT_EQ(timer->GetFrameTime(), 0.05f);
    EXPECT_EQ(timer->GetTicks(), 1050u);

    timer->SetTimeScale(0.2f);
    EXPECT_FLOAT_EQ(timer->GetFrameTime(), 0.05f) << "the scale waits for the next update";
    // 1100 - 1050 = 50 ms at scale 0.2 gives 0.01 s; back at scale 1, 1300 - 1100 = 200 ms gives
    // 0.2 s.
    UpdateAt(1100);
    EXPECT_FLOAT_EQ(timer->GetFrameTime(), 0.01f);
    timer->SetTimeScale(1.0f);
    UpdateAt(1300);
    EXPECT_FLOAT_EQ(timer->GetFrameTime(), 0.2f);
    EXPECT_EQ(timer->GetTicks(), 1300u);
}

TEST_F(ClockTest, FramesPerSecondIsRecomputedOncePerWindow)
{
    Timer* timer = Timer::Instance();
    timer->Initialize();
    // 60 frames up to exactly 1000 ms after the start: the window is not over.
    for (int i = 1; i <= 60; ++i)
        UpdateAt(1000 + i * 1000 / 60);
    EXPECT_EQ(timer->GetFPS(), 0);
    // The 61st frame at 1016 ms closes it: 61 frames / 1.016 s, truncated.
    UpdateAt(2016);
    EXPECT_EQ(timer->GetFPS(), 60);

    // Fewer frames in the next window change nothing until it is over.
    for (int i = 1; i <= 9; ++i)
        UpdateAt(2016 + i * 100);
    EXPECT_EQ(timer->GetFPS(), 60);
    // The window opened at 2016 holds the 9 frames above plus this one at 3017, 1001 ms later: 10
    // / 1.001 = 9.99, truncated to 9.
    UpdateAt(3017);
    EXPECT_EQ(timer->GetFPS(), 9) << "10 frames / 1.001 s";
}

TEST_F(ClockTest, ProfilerKeepsTheSectionsOfTheLastFrame)
{
    Profiler* profiler = Profiler::GetInstance();
    profiler->Start();
    TestSetClock(1002);
    profiler->Begin("physics");
    TestSetClock(1005);
    profiler->End("physics");
    profiler->Begin("physics");
    TestSetClock(1006);
    profiler->End("physics");
    profiler->Begin("render");
    TestSetClock(1008);
    profiler->Begin("render"); // running already: the start stays at 1006
    TestSetClock(1010);
    profiler->End("render");
    // Ending a section that was never begun adds nothing, so only physics and render appear.
    profiler->End("unknown");
    EXPECT_EQ(profiler->GetSectionCount(), 0) << "nothing is shown before the frame ends";
    TestSetClock(1020);
    profiler->EndFrame();

    // Physics ran 1002 to 1005 and 1005 to 1006, 4 ms over 2 runs; render ran 1006 to 1010, 4 ms
    // over 1 run; the frame ran 1000 to 1020, 20 ms.
    EXPECT_DOUBLE_EQ(profiler->GetFrameMilliseconds(), 20.0);
    ASSERT_EQ(profiler->GetSectionCount(), 2);
    EXPECT_EQ(profiler->GetSection(0).name, "physics");
    EXPECT_EQ(profiler->GetSection(0).count, 2);
    EXPECT_DOUBLE_EQ(profiler->GetSectionMilliseconds(0), 4.0);
    EXPECT_EQ(profiler->GetSection(1).name, "render");
    EXPECT_EQ(profiler->GetSection(1).count, 1);
    EXPECT_DOUBLE_EQ(profiler->GetSectionMilliseconds(1), 4.0);
    EXPECT_EQ(profiler->GetSection(2).name, "") << "one past the end is the empty record";
    EXPECT_EQ(profiler->GetSection(2).count, 0);
    EXPECT_EQ(profiler->GetSection(-1).name, "");
    EXPECT_EQ(profiler->GetSectionMilliseconds(2), 0.0);

    // Started again at 1020 and ended at 1030: a 10 ms frame with no sections.
    profiler->Start();
    TestSetClock(1030);
    profiler->EndFrame();
    EXPECT_EQ(profiler->GetSectionCount(), 0) << "each frame collects afresh";
    EXPECT_DOUBLE_EQ(profiler->GetFrameMilliseconds(), 10.0);
    EXPECT_EQ(profiler->GetSection(0).name, "") << "the last frame's sections are gone";
    EXPECT_EQ(profiler->GetSectionMilliseconds(0), 0.0);
}

TEST(IdPoolTest, ReleasedIdsComeBackOldestFirst)
{
    // A fresh pool hands out 1, 2, 3; released ids come back in the order they were released,
    // before any new number, and after SetNext(100) the released 3 still comes before 100.
    IdPool pool;
    EXPECT_EQ(pool.Allocate(), 1);
    EXPECT_EQ(pool.Allocate(), 2);
    EXPECT_EQ(pool.Allocate(), 3);
    pool.Release(2);
    pool.Release(1);
    EXPECT_EQ(pool.Allocate(), 2);
    EXPECT_EQ(pool.Allocate(), 1);
    EXPECT_EQ(pool.Allocate(), 4);
    pool.SetNext(100);
    pool.Release(3);
    EXPECT_EQ(pool.Allocate(), 3);
    EXPECT_EQ(pool.Allocate(), 100);
}
