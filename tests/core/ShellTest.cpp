/*
 * Tests one pass of the main loop, MainLoopPass, and the window procedure, with messages, clock
 * and pointer injected through the test hooks. A pass either takes one waiting message and returns
 * Message, or runs a frame and returns Frame; the frame ticks the timer, may close the profiler
 * frame, collects released objects and, while the window is active, recentres the pointer. The
 * fixture empties the message queue, sets the clock to 1000 ms and marks the window inactive
 * before each test, then restores the real clock and the active flag. The globals g_windowActive,
 * g_keyDownSeen and g_mainWindow outlive each test, so every test sets what it reads.
 */
#include "core/Shell.h"
#include "core/Kernel.h"
#include "core/Profiler.h"
#include "core/RefObject.h"
#include "core/SmartPtr.h"
#include "core/Timer.h"
#include "platform/TestHooks.h"
#include "support/TestWindow.h"
#include "video/VideoTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const UINT kUserMessage = 0x0400;

// Sets *dead from its destructor, so a test can see when a collection has deleted it.
struct Flag : RefObject
{
    explicit Flag(bool* dead) : dead(dead) {}
    ~Flag() override { *dead = true; }
    bool* dead;
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No main window here, nor the shared video an earlier test left on one.
        VideoTestSupport::Stop();
        TestClearMessages();
        TestSetClock(1000);
        g_windowActive = false; // keep the loop from asking for a window
        g_keyDownSeen = false;
    }
    void TearDown() override
    {
        TestClearMessages();
        TestUseRealClock();
        g_windowActive = true;
        RefObject::CollectGarbage();
    }
};
} // namespace

TEST_F(ShellTest, WaitingMessagesStarveFramesOneMessagePerPass)
{
    bool dead = false;
    {
        // The flag's only reference ends with the block, so it waits in the queue until a frame
        // collects it.
        SmartPtr<Flag> flag(new Flag(&dead));
    }
    for (int i = 0; i < 3; ++i)
        TestPostMessage(nullptr, kUserMessage + i, 0, 0);

    MSG msg = {};
    DWORD stamp = 0;
    // Each pass takes one message, in the order posted, and the flag stays alive because no frame
    // has run yet.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(MainLoopPass(msg, stamp), LoopPass::Message);
        EXPECT_EQ(msg.message, kUserMessage + i);
        EXPECT_FALSE(dead) << "no frame may run while messages wait";
    }
    EXPECT_EQ(MainLoopPass(msg, stamp), LoopPass::Frame);
    EXPECT_TRUE(dead) << "the frame ends by deleting released objects";
}

TEST_F(ShellTest, QuitComesOnlyAfterOtherMessages)
{
    // The quit is posted first but is delivered only after the user message posted later.
    PostQuitMessage(0);
    TestPostMessage(nullptr, kUserMessage, 0, 0);
    MSG msg = {};
    DWORD stamp = 0;
    MainLoopPass(msg, stamp);
    EXPECT_EQ(msg.message, kUserMessage);
    MainLoopPass(msg, stamp);
    EXPECT_EQ(msg.message, WM_QUIT);
    // Taking WM_QUIT does not stop MainLoopPass: the next pass is an ordinary frame, and leaving
    // the loop is up to the caller, which checks msg.message.
    EXPECT_EQ(MainLoopPass(msg, stamp), LoopPass::Frame);
}

TEST_F(ShellTest, ProfilerStampCyclesOnFirstPassThenEvery200Ms)
{
    MSG msg = {};
    DWORD stamp = 0;
    // A stamp of 0 is behind the clock at 1000, so the first pass cycles the profiler and sets the
    // stamp 200 ms ahead, to 1200; at 1200 the stamp is not yet passed, and at 1201 it cycles
    // again, giving 1401.
    MainLoopPass(msg, stamp);
    EXPECT_EQ(stamp, 1200u);
    TestSetClock(1200);
    MainLoopPass(msg, stamp);
    EXPECT_EQ(stamp, 1200u);
    TestSetClock(1201);
    MainLoopPass(msg, stamp);
    EXPECT_EQ(stamp, 1401u);
}

TEST_F(ShellTest, KeyDownLetsExactlyOneCharacterThrough)
{
    // A WM_CHAR with no WM_KEYDOWN before it leaves the flag clear; WM_KEYDOWN sets it and the
    // next WM_CHAR clears it, so 'c' finds it clear again.
    WindowProc(nullptr, WM_CHAR, 'a', 0);
    EXPECT_FALSE(g_keyDownSeen);
    WindowProc(nullptr, WM_KEYDOWN, 0, 0);
    EXPECT_TRUE(g_keyDownSeen);
    WindowProc(nullptr, WM_CHAR, 'b', 0);
    EXPECT_FALSE(g_keyDownSeen);
    WindowProc(nullptr, WM_CHAR, 'c', 0);
    EXPECT_FALSE(g_keyDownSeen);
}

TEST_F(ShellTest, ActivationMovesTheCursorCounterAndActiveFlag)
{
    int before = TestGetCursorCounter();
    // A zero wParam deactivates: the flag clears and the cursor counter rises by one, and
    // activation lowers it back.
    WindowProc(nullptr, WM_ACTIVATE, 0, 0);
    EXPECT_FALSE(g_windowActive);
    EXPECT_EQ(TestGetCursorCounter(), before + 1);
    WindowProc(nullptr, WM_ACTIVATE, 0x00010002, 0); // any non-zero wParam activates
    EXPECT_TRUE(g_windowActive);
    EXPECT_EQ(TestGetCursorCounter(), before);
}

TEST_F(ShellTest, CloseMessagePostsQuit)
{
    // The procedure answers WM_CLOSE by posting a quit, which the queue then holds.
    WindowProc(nullptr, WM_CLOSE, 0, 0);
    MSG msg = {};
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(ShellTest, FramesTickTheTimerAndCycleTheProfilerFrame)
{
    Timer::Instance()->Initialize();
    Profiler::GetInstance()->Start();
    MSG msg = {};
    DWORD stamp = 0;
    // Timer and profiler both started at 1000: the pass at 1040 gives a 0.04 s frame and closes a
    // 40 ms profiler frame, moving the stamp to 1240; at 1100 the frame time is 0.06 s but 1100 is
    // within the stamp, and at 1241 the profiler frame closes again, 1241 - 1040 = 201 ms.
    TestSetClock(1040);
    MainLoopPass(msg, stamp);
    EXPECT_FLOAT_EQ(Timer::Instance()->GetFrameTime(), 0.04f);
    EXPECT_DOUBLE_EQ(Profiler::GetInstance()->GetFrameMilliseconds(), 40.0)
        << "the first idle pass closes the profiler frame";

    TestSetClock(1100);
    MainLoopPass(msg, stamp);
    EXPECT_FLOAT_EQ(Timer::Instance()->GetFrameTime(), 0.06f);
    EXPECT_DOUBLE_EQ(Profiler::GetInstance()->GetFrameMilliseconds(), 40.0)
        << "and then not again within 200 ms";
    TestSetClock(1241);
    MainLoopPass(msg, stamp);
    EXPECT_DOUBLE_EQ(Profiler::GetInstance()->GetFrameMilliseconds(), 201.0);
}

TEST_F(ShellTest, ActiveWindowPullsThePointerToItsCentreEveryFrameWhereverItIs)
{
    // A real test window gives the loop a rectangle to centre on through g_mainWindow.
    TestWindow window;
    g_mainWindow = window.window;
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window.window, &rect));
    MSG msg = {};
    DWORD stamp = 0;
    // Headless SDL never sees the pointer over the window: it counts as having
    // left it, and must be brought back all the same, but only while active.
    for (bool active : {true, true, false})
    {
        g_windowActive = active;
        const POINT away = {rect.left + 20, rect.top + 40};
        TestMovePointer(away.x, away.y);
        // Any waiting messages are drained first, so the pointer is checked only after a frame has
        // run.
        while (MainLoopPass(msg, stamp) != LoopPass::Frame)
        {
        }
        // The expected centre is the middle of the window rectangle by integer division; while
        // inactive the pointer must stay where it was put.
        POINT expected =
            active ? POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2} : away;
        EXPECT_EQ(TestGetPointer().x, expected.x) << "active " << active;
        EXPECT_EQ(TestGetPointer().y, expected.y) << "active " << active;
    }
    g_mainWindow = nullptr;
}

TEST_F(ShellTest, ActiveFramesWithoutAnOpenMainWindowLeaveThePointerAlone)
{
    // No main window, as when the window could not be created, then one the
    // default close handling has closed but that is not yet destroyed.
    TestWindow closed(800, 600, false);
    DefWindowProcA(closed.window, WM_CLOSE, 0, 0);
    g_windowActive = true;
    MSG msg = {};
    DWORD stamp = 0;
    for (HWND window : {HWND(nullptr), closed.window})
    {
        g_mainWindow = window;
        // The cursor's move count must be the same after the frame, for both the null handle and
        // the closed window, even with g_windowActive set.
        const int moves = TestGetCursorMoves();
        while (MainLoopPass(msg, stamp) != LoopPass::Frame)
        {
        }
        EXPECT_EQ(TestGetCursorMoves(), moves) << "closed window " << (window != nullptr);
    }
    g_mainWindow = nullptr;
}
