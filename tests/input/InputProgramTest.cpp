// The whole program's frame, headless: key, mouse and text events pushed into
// SDL's queue reach the Mod's handlers with the right key codes, and the input
// system's blocks stand in their places in "tolvi.log"; the pointer is held
// while the window has the focus, and only then.
#include "input/InputRecorder.h"

#include "core/ProgramSession.h"
#include "game/Mod.h"
#include "support/FreshProcess.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"
#include "support/TextFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace
{
// The program with events pushed between frames. Writes the Mod's input
// calls, and "frame" after each frame, to "calls.txt".
void PlayProgram(const char* folder)
{
    ASSERT_EQ(chdir(folder), 0);
    InputRecorder spy;
    {
        ProgramSession session;
        auto frame = [&]
        {
            session.Play();
            spy.calls.push_back("frame");
        };
        frame();
        PushKey(SDL_SCANCODE_C, true, "c");
        PushKey(SDL_SCANCODE_E, true, "\xC3\xA9"); // e acute, from a French layout's key
        PushMotion(5, -3);
        PushButton(SDL_BUTTON_RIGHT, true);
        frame();
        frame();
        PushKey(SDL_SCANCODE_C, false);
        PushKey(SDL_SCANCODE_E, false);
        PushMotion(0, 7);
        PushButton(SDL_BUTTON_RIGHT, false);
        frame();

        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        PushSdlEvent(quit);
        session.RunUntilQuit();
    }
    std::ofstream out("calls.txt");
    for (const std::string& call : spy.calls)
        out << call << "\n";
}

// The four lines of a subsystem block at the Kernel's block's indent, from
// its title on; lines.size() if the block is not there whole.
size_t BlockAt(const std::vector<std::string>& lines, const std::string& title,
               const std::string& only)
{
    std::vector<std::string> block = {" " + title, " {", "  " + only, " }"};
    auto found = std::search(lines.begin(), lines.end(), block.begin(), block.end());
    return static_cast<size_t>(found - lines.begin());
}

size_t LineAt(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// SDL's headless drivers, which the suite runs on, have no relative mode:
// there the window's grab alone holds the pointer.
bool SdlHasRelativeMode()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return !driver || (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0);
}

// The pointer after a step, as SDL has it: the window's grab, SDL's relative
// mode and the cursor shown or hidden.
std::string Pointer(const std::string& step, SDL_Window* window)
{
    bool grabbed = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_GRABBED) != 0;
    return step + ": grab " + std::to_string(grabbed) + ", relative " +
           std::to_string(SDL_GetRelativeMouseMode() == SDL_TRUE) + ", cursor " +
           std::to_string(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE);
}

// What the README promises: held (grabbed, and relative where SDL can) while
// the window has the focus, menu mode or not, and freed when the focus goes
// and at the shut-down. The ShowCursor count stays below 0 throughout (-2
// while active, -1 while not), so SDL keeps the cursor hidden over the window
// even without the focus, as Windows does; elsewhere it shows.
std::string Expected(const std::string& step, bool held)
{
    return step + ": grab " + std::to_string(held) + ", relative " +
           std::to_string(held && SdlHasRelativeMode()) + ", cursor 0";
}

// The program through a focus loss and its return, menu mode and back, and
// the shut-down. Writes the pointer after each step to "pointer.txt".
void WalkThePointer(const char* folder)
{
    ASSERT_EQ(chdir(folder), 0);
    std::ofstream out("pointer.txt");
    Uint32 windowId = 0;
    {
        ProgramSession session;
        SDL_Window* window = PlatformGetSdlWindow(g_mainWindow);
        ASSERT_NE(window, nullptr);
        windowId = SDL_GetWindowID(window);
        auto escape = [&]
        {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            session.Play();
            PushKey(SDL_SCANCODE_ESCAPE, false);
            session.Play();
        };
        session.Play();
        out << Pointer("started", window) << "\n";
        PushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
        session.Play();
        out << Pointer("focus lost", window) << "\n";
        PushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
        session.Play();
        out << Pointer("focus back", window) << "\n";
        escape();
        ASSERT_EQ(Mod::Instance()->mode, Mod::kMenuMode);
        out << Pointer("menu mode", window) << "\n";
        escape();
        ASSERT_EQ(Mod::Instance()->mode, Mod::kGameMode);
        out << Pointer("game mode", window) << "\n";

        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        PushSdlEvent(quit);
        session.RunUntilQuit();
        session.StopKernel();
        out << Pointer("shut down", window) << "\n";
    }
    // No window of the program is left to hide the pointer over.
    out << "window left " << (SDL_GetWindowFromID(windowId) != nullptr) << ", relative "
        << (SDL_GetRelativeMouseMode() == SDL_TRUE) << "\n";
}
} // namespace

TEST(InputProgramTest, EventsInSdlsQueueReachTheModThroughTheProgramsFrame)
{
    if (const char* folder = FreshProcessFolder())
    {
        PlayProgram(folder);
        return;
    }

    ScratchFolder dir("input-program");
    EXPECT_EQ(WaitExit(StartFreshProcess(dir.path), std::chrono::seconds(120)), 0);
    std::vector<std::string> calls = ReadLines(dir.path + "/calls.txt");
    std::vector<std::string> lines = ReadLines(dir.path + "/tolvi.log");

    // Characters arrive from the window procedure as the messages are
    // handled; the frame then delivers the mouse, then the keys by code.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"frame", "char 99", "char 233", "move 5 -3", "mousedown 1",
                                        "keydown 18", "keydown 46", "frame", "frame", "move 0 7",
                                        "mouseup 1", "keyup 18", "keyup 46", "frame"}));

    size_t started = BlockAt(lines, "Initializing Input Subsystem", "Input system activated.");
    ASSERT_LT(started, lines.size()) << "no start-up block";
    EXPECT_LT(LineAt(lines, "  Video::Initialize succeded."), started);
    EXPECT_LT(started, LineAt(lines, " Initializing Network Subsystem"));
    size_t stopped = BlockAt(lines, "Shutting Down Input Subsystem", "Input system deactivated.");
    ASSERT_LT(stopped, lines.size()) << "no shut-down block";
    EXPECT_LT(LineAt(lines, "Shutting Down Kernel"), stopped);
    EXPECT_LT(LineAt(lines, " Shutting Down Network Subsystem"), stopped);
    EXPECT_LT(stopped, LineAt(lines, " Shutting down Video subsystem"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  Input system activated."), 1)
        << "the loop neither deactivates nor activates again";
}

TEST(InputProgramTest, ThePointerIsHeldWhileTheWindowHasTheFocusAndFreedAfter)
{
    if (const char* folder = FreshProcessFolder())
    {
        WalkThePointer(folder);
        return;
    }

    ScratchFolder dir("input-pointer");
    EXPECT_EQ(WaitExit(StartFreshProcess(dir.path), std::chrono::seconds(120)), 0);
    EXPECT_EQ(ReadLines(dir.path + "/pointer.txt"),
              (std::vector<std::string>{Expected("started", true), Expected("focus lost", false),
                                        Expected("focus back", true), Expected("menu mode", true),
                                        Expected("game mode", true), Expected("shut down", false),
                                        "window left 0, relative 0"}));
}
