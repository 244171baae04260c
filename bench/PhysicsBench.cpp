// Simulated seconds per wall second of the physics world: the game's obstacle
// set (the data set's level.txt, placed by the game's own reader) and a pile
// of 200 dynamic boxes. Each iteration is one 0.05 s step; the rate counter
// "sim_s_per_s" is the simulated time per second of wall time. Then the
// longest frame of the first seconds of play, "longest_frame_ms", in the
// shipped level, in a level of 18 copies of one crate line, and with the
// pile. The boxes are loaded from 3DS models, which needs a display or
// SDL_VIDEODRIVER=offscreen.
#include "BenchSupport.h"

#include "core/RefObject.h"
#include "core/Timer.h"
#include "game/Mod.h"
#include "physics/BoxModelFile.h"
#include "physics/Physics.h"
#include "physics/PhysicsBox.h"
#include "scene/SceneNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
// box so that every box rests on four: 200 bodies in one touching pile. Each
// centre is 0.1 above its resting place, as the level reader places a dynamic
// box.
void PlacePile200(SceneNode* parent, const std::string& cube)
{
    std::vector<Vector3> centres;
    for (int layer = 0; centres.size() < 200; ++layer)
    {
        int side = 8 - layer;
        for (int row = 0; row < side && centres.size() < 200; ++row)
            for (int column = 0; column < side && centres.size() < 200; ++column)
                centres.emplace_back(column + layer * 0.5f, layer + 0.6f, row + layer * 0.5f);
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

// The first seconds of play as the Kernel's frames run the physics: the Timer
// on the real clock, each frame stepping the time the last one took (up to
// Physics::kLongestFrame), with 16 ms of each frame left to the drawing. The
// longest frame of the first 3 s (and of at least three frames) is reported.
template <class Place> void PlayFirstSeconds(benchmark::State& state, Place place)
{
    using Clock = std::chrono::steady_clock;
    StartVideo();
    for (auto _ : state)
    {
        Physics* physics = Physics::Instance();
        physics->Init();
        SmartPtr<SceneNode> parent = new RootNode();
        place(parent.Get());
        Timer::Instance()->Initialize();
        double longest = 0.0;
        int frames = 0;
        const Clock::time_point start = Clock::now();
        while (frames < 3 || Clock::now() - start < std::chrono::seconds(3))
        {
            const Clock::time_point begin = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            Timer::Instance()->Update();
            physics->Update();
            longest = std::max(longest, Milliseconds(begin));
            ++frames;
        }
        state.counters["longest_frame_ms"] = longest;
        state.counters["frames"] = frames;
        physics->Shutdown();
        parent = nullptr;
        RefObject::CollectGarbage();
    }
}

void BM_PhysicsFirstSecondsShippedLevel(benchmark::State& state)
{
    const ScratchFolder* data = DataSet(state);
    if (!data)
        return;
    WorkingFolder inside(data->path);
    PlayFirstSeconds(state, PlaceLevel("level.txt"));
}
BENCHMARK(BM_PhysicsFirstSecondsShippedLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// 18 copies of one crate's line, as a player who copies a line before
// changing its numbers leaves them.
void BM_PhysicsFirstSeconds18CopiedLines(benchmark::State& state)
{
    const ScratchFolder* data = DataSet(state);
    if (!data)
        return;
    ScratchFolder folder;
    std::string copies;
    for (int i = 0; i < 18; ++i)
        copies += data->File("crate.3ds") + " -30 -170 0 1\n";
    const std::string level = folder.File("level.txt");
    if (!WriteBytes(level, std::vector<uint8_t>(copies.begin(), copies.end())))
    {
        state.SkipWithError("cannot write the level");
        return;
    }
    PlayFirstSeconds(state, PlaceLevel(level));
}
BENCHMARK(BM_PhysicsFirstSeconds18CopiedLines)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PhysicsFirstSecondsPile200(benchmark::State& state)
{
    PlayFirstSeconds(state, [](SceneNode* parent) { PlacePile200(parent, CubeModel()); });
}
BENCHMARK(BM_PhysicsFirstSecondsPile200)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
