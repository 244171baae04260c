// Simulated seconds per wall second of the physics world: the game's obstacle
// set (the data set's level.txt, placed by the game's own reader) and a pile
// of 200 dynamic boxes. Each iteration is one 0.05 s step; the rate counter
// "sim_s_per_s" is the simulated time per second of wall time. Then the first
// seconds of play with the tank driving ahead from its start into the
// obstacles: the shipped level, touching and nearly touching grids of crates
// in its way, the pile, and 1000 copies of one standing crate's line. The
// boxes are loaded from 3DS models, which needs a display or
// SDL_VIDEODRIVER=offscreen.
#include "BenchSupport.h"

#include "core/RefObject.h"
#include "core/Timer.h"
#include "game/Mod.h"
#include "game/Tank.h"
#include "physics/BoxModelFile.h"
#include "physics/Physics.h"
#include "physics/PhysicsBox.h"
#include "scene/SceneNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Steps a fresh world holding the boxes that `place` puts under the parent it
// is given.
template <class Place> void StepWorld(benchmark::State& state, Place place)
{
    StartVideo();
    Physics* physics = Physics::Instance();
    physics->Init();
    SmartPtr<SceneNode> parent = new RootNode();
    place(parent.Get());
    for (auto _ : state)
        physics->Step(Physics::kStepLength);
    state.counters["sim_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Physics::kStepLength,
                           benchmark::Counter::kIsRate);

    physics->Shutdown();
    parent = nullptr;
    RefObject::CollectGarbage();
}

// The data set, or null with the benchmark skipped.
const ScratchFolder* DataSet(benchmark::State& state)
{
    const ScratchFolder* data = SharedDataSet();
    if (!data)
        state.SkipWithError("no data set");
    return data;
}

// Places a level file's obstacles with the game's own reader.
auto PlaceLevel(const std::string& file)
{
    return [file](SceneNode* parent) { Mod::Instance()->LoadObstacles(file.c_str(), parent); };
}

void BM_PhysicsObstacleSet(benchmark::State& state)
{
    const ScratchFolder* data = DataSet(state);
    if (!data)
        return;
    WorkingFolder inside(data->path);
    StepWorld(state, PlaceLevel("level.txt"));
}
BENCHMARK(BM_PhysicsObstacleSet);

// A pyramid of unit boxes, 8 by 8 at the bottom, each layer shifted by half a
// box so that every box rests on four: 200 bodies in one touching pile, its
// first row's corner at x, z. Each centre is 0.1 above its resting place, as
// the level reader places a dynamic box.
void PlacePile200(SceneNode* parent, const std::string& cube, float x = 0.0f, float z = 0.0f)
{
    std::vector<Vector3> centres;
    for (int layer = 0; centres.size() < 200; ++layer)
    {
        int side = 8 - layer;
        for (int row = 0; row < side && centres.size() < 200; ++row)
            for (int column = 0; column < side && centres.size() < 200; ++column)
                centres.emplace_back(x + column + layer * 0.5f, layer + 0.6f,
                                     z + row + layer * 0.5f);
    }
    for (const Vector3& centre : centres)
    {
        PhysicsBox* box = new PhysicsBox();
        box->Load(cube.c_str(), true);
        box->SetPosition(centre);
        parent->AddChild(box);
    }
}

// The unit cube of the pile, written once.
const std::string& CubeModel()
{
    static ScratchFolder folder;
    static const std::string cube = [&]
    {
        WriteBoxFile(folder.File("cube.3ds"), Vector3(-0.5f, 0, -0.5f), Vector3(0.5f, 1, 0.5f));
        return folder.File("cube.3ds");
    }();
    return cube;
}

void BM_PhysicsPile200(benchmark::State& state)
{
    StepWorld(state, [](SceneNode* parent) { PlacePile200(parent, CubeModel()); });
}
BENCHMARK(BM_PhysicsPile200);

// The first seconds of play as the Kernel's frames run them: the tank built
// where the game builds it (dropped from 15 units at x -37, z -191) and
// driving ahead (C held) from the first frame, the Timer on the real clock,
// each frame stepping the time the last one took (up to
// Physics::kLongestFrame) and updating the scene, with 16 ms of each frame
// left to the drawing, or, in the varied rhythm, 3 to 9 ms drawn at random
// (a game drawing 110 to 330 frames a second). Reports the physics' and the
// scene's share of a frame after the first second, on average
// ("physics_ms_mean") and at most ("physics_ms_max"), the longest whole frame
// of all ("longest_frame_ms"), and the highest the tank stood once it had
// landed, from the third second on ("tank_highest": its model's origin, 0.1
// on its wheels on the ground).
struct Rhythm
{
    int shortest = 16;
    int longest = 16;
};
constexpr Rhythm kVaried = {3, 9};

template <class Place>
void PlayFirstSeconds(benchmark::State& state, Place place, Rhythm rhythm = {})
{
    using Clock = std::chrono::steady_clock;
    const ScratchFolder* data = DataSet(state);
    if (!data)
        return;
    WorkingFolder inside(data->path);
    StartVideo();
    std::mt19937 random(1);
    for (auto _ : state)
    {
        Physics* physics = Physics::Instance();
        physics->Init();
        SmartPtr<SceneNode> parent = new RootNode();
        Tank* tank = new Tank();
        tank->position = Vector3(-37, 15, -191);
        tank->Create();
        parent->AddChild(tank);
        tank->SetDriveForward(true);
        place(parent.Get());
        Timer::Instance()->Initialize();
        double longest = 0.0;
        double physicsTotal = 0.0;
        double physicsLongest = 0.0;
        double highest = 0.0;
        int measured = 0;
        int frames = 0;
        const Clock::time_point start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(6))
        {
            const Clock::time_point begin = Clock::now();
            const int drawing =
                rhythm.shortest +
                static_cast<int>(random() %
                                 static_cast<unsigned>(rhythm.longest - rhythm.shortest + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(drawing));
            const Clock::time_point stepped = Clock::now();
            Timer::Instance()->Update();
            physics->Update();
            parent->UpdateTree(Matrix(), Timer::Instance()->GetFrameTime());
            longest = std::max(longest, Milliseconds(begin));
            if (begin - start >= std::chrono::seconds(1))
            {
                const double physicsTime = Milliseconds(stepped);
                physicsTotal += physicsTime;
                physicsLongest = std::max(physicsLongest, physicsTime);
                ++measured;
            }
            if (begin - start >= std::chrono::seconds(3))
                highest = std::max(highest, double(tank->position.y));
            ++frames;
        }
        state.counters["longest_frame_ms"] = longest;
        state.counters["physics_ms_mean"] = measured > 0 ? physicsTotal / measured : 0.0;
        state.counters["physics_ms_max"] = physicsLongest;
        state.counters["tank_highest"] = highest;
        state.counters["frames"] = frames;
        physics->Shutdown();
        parent = nullptr;
        RefObject::CollectGarbage();
    }
}

// Writes the level file of a grid of crates, columns along x and rows along
// z, falling (flag 1) or standing (0), and places it with the game's own
// reader.
auto PlaceCrateGrid(int columns, int rows, float spacing, float x, float z, int flag = 1)
{
    return [=](SceneNode* parent)
    {
        std::string text;
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
                text += "crate.3ds " + std::to_string(x + column * spacing) + " " +
                        std::to_string(z + row * spacing) + " 0 " + std::to_string(flag) + "\n";
        }
        ScratchFolder folder;
        const std::string level = folder.File("level.txt");
        if (WriteBytes(level, std::vector<uint8_t>(text.begin(), text.end())))
            PlaceLevel(level)(parent);
    };
}

void BM_PhysicsPlayShippedLevel(benchmark::State& state)
{
    PlayFirstSeconds(state, PlaceLevel("level.txt"));
}
BENCHMARK(BM_PhysicsPlayShippedLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// 200 crates side by side, 2 apart: one touching group, ahead of the tank.
void BM_PhysicsPlayTouchingGrid20x10(benchmark::State& state)
{
    PlayFirstSeconds(state, PlaceCrateGrid(20, 10, 2.0f, -56, -175));
}
BENCHMARK(BM_PhysicsPlayTouchingGrid20x10)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1000 crates 0.05 apart, which the tank pushes together.
void BM_PhysicsPlay1000CratesApart(benchmark::State& state)
{
    PlayFirstSeconds(state, PlaceCrateGrid(40, 25, 2.05f, -77, -175));
}
BENCHMARK(BM_PhysicsPlay1000CratesApart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PhysicsPlay1000CratesTouching(benchmark::State& state)
{
    PlayFirstSeconds(state, PlaceCrateGrid(40, 25, 2.0f, -76, -175));
}
BENCHMARK(BM_PhysicsPlay1000CratesTouching)->Iterations(1)->Unit(benchmark::kMillisecond);

// The grid, the crates 0.05 apart and the pile again, at frames of 3 to 9 ms.
void BM_PhysicsPlayTouchingGrid20x10Varied(benchmark::State& state)
{
    PlayFirstSeconds(state, PlaceCrateGrid(20, 10, 2.0f, -56, -175), kVaried);
}
BENCHMARK(BM_PhysicsPlayTouchingGrid20x10Varied)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PhysicsPlay1000CratesApartVaried(benchmark::State& state)
{
    PlayFirstSeconds(state, PlaceCrateGrid(40, 25, 2.05f, -77, -175), kVaried);
}
BENCHMARK(BM_PhysicsPlay1000CratesApartVaried)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PhysicsPlayPile200(benchmark::State& state)
{
    PlayFirstSeconds(state,
                     [](SceneNode* parent) { PlacePile200(parent, CubeModel(), -41, -178); });
}
BENCHMARK(BM_PhysicsPlayPile200)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PhysicsPlayPile200Varied(benchmark::State& state)
{
    PlayFirstSeconds(
        state, [](SceneNode* parent) { PlacePile200(parent, CubeModel(), -41, -178); }, kVaried);
}
BENCHMARK(BM_PhysicsPlayPile200Varied)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1000 copies of one standing crate's line in the tank's way, as a player
// who copies a line before changing its numbers leaves them.
void BM_PhysicsPlay1000CopiedLines(benchmark::State& state)
{
    PlayFirstSeconds(state, [](SceneNode* parent)
                     { PlaceCrateGrid(1, 1000, 0.0f, -37, -175, 0)(parent); });
}
BENCHMARK(BM_PhysicsPlay1000CopiedLines)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
