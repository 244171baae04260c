// The level file: each good line one physics box on the ground plane; short,
// overlong and unreadable lines, those beyond the world's bound, copied lines
// and falling boxes placed into others, skipped with a log line and nothing
// left of them in the world, never a box from stale values or from a line's
// cut-off tail.
#include "game/Mod.h"
#include "physics/OdeVector.h"
#include "support/LogCapture.h"
#include "support/PhysicsFixture.h"

#include <cmath>

namespace
{
// Where a placed box stands: its geom's centre and its turn about y.
struct Placed
{
    Vector3 at;
    float yaw;
    bool dynamic;
};

std::vector<Placed> PlacedBoxes(SceneNode* parent)
{
    std::vector<Placed> placed;
    for (const SmartPtr<SceneNode>& child : parent->GetChildren())
    {
        PhysicsBox* box = static_cast<PhysicsBox*>(child.Get());
        dQuaternion q;
        dGeomGetQuaternion(box->geom, q);
        const float yaw = static_cast<float>(2.0 * std::atan2(q[2], q[0]));
        placed.push_back({Of(dGeomGetPosition(box->geom)), yaw, box->body != nullptr});
    }
    return placed;
}
} // namespace

TEST_F(PhysicsTest, LevelFileLinesBecomeBoxesAndBadLinesAreSkippedWithTheirNumber)
{
    // A crate 2 high with its base at y = 0.
    const std::string crate = BoxModel("crate.3ds", Vector3(-1, 0, -1), Vector3(1, 2, 1));
    // A wall 8 long, 3 high and 1 thick.
    const std::string wall = BoxModel("wall.3ds", Vector3(-4, 0, -0.5f), Vector3(4, 3, 0.5f));
    const float kPi = 3.1415927f;
    const std::string longName(250, 'n');
    // The crate's path padded with "./" and "/" to 199 characters, the longest
    // name taken.
    std::string longest = crate.substr(0, crate.rfind('/') + 1);
    while (longest.size() + crate.size() - crate.rfind('/') + 1 <= 199)
        longest += "./";
    if (longest.size() + crate.size() - crate.rfind('/') - 1 < 199)
        longest += "/";
    longest += crate.substr(crate.rfind('/') + 1);
    ASSERT_EQ(longest.size(), 199u);
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Placed> boxes;
        std::vector<std::string> logged;
    };
    // Crates side by side touch, however many.
    auto touchingRow = [&]
    {
        Case c{"a touching row of 40 falling boxes", "", {}, {}};
        for (int i = 0; i < 40; ++i)
        {
            c.text += crate + " " + std::to_string(2 * i) + " 0 0 1\n";
            c.boxes.push_back({{2.0f * float(i), 1.1f, 0}, 0, true});
        }
        return c;
    };
    const Case cases[] = {
        {"three lines",
         crate + " 10.5 -20 1 1\n" + crate + " 0 0 2 0\n" + crate + " -3 4 -1 7\n",
         {{{10.5f, 1.1f, -20}, kPi / 2, true},
          {{0, 1, 0}, kPi, false},
          {{-3, 1.1f, 4}, -kPi / 2, true}},
         {}},
        {"empty", "", {}, {}},
        // Any flag but 0 drops the box; quarter turns need not be whole.
        {"negative flag, a flag read as far as it is a number, and half a quarter turn",
         crate + " 2 3 0.5 -1\n" + crate + " 4 5 0 1.0\n",
         {{{2, 1.1f, 3}, kPi / 4, true}, {{4, 1.1f, 5}, 0, true}},
         {}},
        {"last line without a line feed keeps its last digit",
         crate + " 1 2 0 0\n" + crate + " 5 6 0 1",
         {{{1, 1, 2}, 0, false}, {{5, 1.1f, 6}, 0, true}},
         {}},
        {"CRLF",
         crate + " 1 2 0 1\r\n" + crate + " 3 4 0 0\r\n",
         {{{1, 1.1f, 2}, 0, true}, {{3, 1, 4}, 0, false}},
         {}},
        {"short and blank lines",
         crate + " 1 2 0\n\n" + crate + " 3 4 0 0\n",
         {{{3, 1, 4}, 0, false}},
         {"line 1 has fewer than five fields", "line 2 has fewer than five fields"}},
        // Cut at 199 characters, the name's last digit would be read as x.
        {"names longer than 199 characters",
         longName + " 1 2 0 0\n" + crate + " 3 4 0 0\n" + std::string(199, 'n') + "5 1 2 0 0\n" +
             longest + " 7 8 0 0\n",
         {{{3, 1, 4}, 0, false}, {{7, 1, 8}, 0, false}},
         {"line 1 has a model name longer than 199 characters",
          "line 3 has a model name longer than 199 characters"}},
        {"fields that are not numbers",
         crate + " -37 -165 0 l\n" + crate + " 1 2x 0 0\n" + crate + " 1 2 0 0\n",
         {{{1, 1, 2}, 0, false}},
         {"line 1: \"l\" is not a number (the flag", "line 2: \"2x\" is not a number (the z"}},
        // A copied line, standing or falling, adds the contacts of its box to
        // all it touches; falling boxes placed in one another would be pushed
        // apart at every step. Standing boxes may overlap otherwise, and one
        // falling box may lie a sliver deep in another.
        {"copies and near copies",
         crate + " 0 0 0 1\n" + crate + " 0 0 0 1\n" + crate + " 0.5 0 1 1\n" + crate +
             " 1.96 0 0 1\n" + crate + " -1.94 0 0 1\n" + crate + " 10 0 0 0\n" + crate +
             " 10.04 -0.05 -4 1\n" + crate + " 10.5 0 0 1\n" + crate + " 10.5 0 1 0\n" + crate +
             " 0.04 0 1 1\n",
         {{{0, 1.1f, 0}, 0, true},
          {{1.96f, 1.1f, 0}, 0, true},
          {{10, 1, 0}, 0, false},
          {{10.5f, 1, 0}, kPi / 2, false}},
         {"line 2 repeats line 1", "line 3 places a falling box 1.50 deep in the box of line 1",
          "line 5 places a falling box 0.06 deep in the box of line 1", "line 7 repeats line 6",
          "line 8 places a falling box 1.50 deep in the box of line 6",
          "line 10 places a falling box 1.96 deep in the box of line 1"}},
        // A copy lies within 0.05 of a placed line in x and in z, on either
        // side; lines of one model further apart on either axis are placed.
        // Only placed lines count: x 0.08 is no copy of the skipped x 0.04.
        {"copies of standing lines, within 0.05 of a placed line on each axis",
         crate + " 0 0 0 0\n" + crate + " 0 0 0 0\n" + crate + " 0.04 0 0 0\n" + crate +
             " 0.08 0 0 0\n" + crate + " -0.05 0 0 0\n" + crate + " -0.06 0 0 0\n" + crate +
             " 0 0.06 0 0\n" + crate + " 0 -0.06 0 0\n",
         {{{0, 1, 0}, 0, false},
          {{0.08f, 1, 0}, 0, false},
          {{-0.06f, 1, 0}, 0, false},
          {{0, 1, 0.06f}, 0, false},
          {{0, 1, -0.06f}, 0, false}},
         {"line 2 repeats line 1", "line 3 repeats line 1", "line 5 repeats line 1"}},
        // Quarter turns are compared with whole turns dropped, negative ones
        // too; and a copy is of the same model.
        {"copies of one model and turn",
         crate + " 20 0 -1 0\n" + crate + " 20 0 3 0\n" + crate + " 20 0 1 0\n" + wall +
             " 30 0 0 0\n" + crate + " 30 0 0 0\n",
         {{{20, 1, 0}, -kPi / 2, false},
          {{20, 1, 0}, kPi / 2, false},
          {{30, 1.5f, 0}, 0, false},
          {{30, 1, 0}, 0, false}},
         {"line 2 repeats line 1"}},
        {"crates that touch, or stand 0.05 apart",
         crate + " 0 0 0 1\n" + crate + " 2 0 0 1\n" + crate + " 0 2 1 1\n" + crate +
             " 4.05 0 0 1\n" + crate + " -1.41 5 0.5 1\n" + crate + " 0 6.41 0.5 1\n",
         {{{0, 1.1f, 0}, 0, true},
          {{2, 1.1f, 0}, 0, true},
          {{0, 1.1f, 2}, kPi / 2, true},
          {{4.05f, 1.1f, 0}, 0, true},
          {{-1.41f, 1.1f, 5}, kPi / 4, true},
          {{0, 1.1f, 6.41f}, kPi / 4, true}},
         {}},
        touchingRow(),
        // Cut at 298 characters, the line would read as one box and its tail
        // as another.
        {"a line longer than 298 characters",
         crate + " 1 2 0 0" + std::string(300, ' ') + crate + " 5 6 0 0\n" + crate + " 3 4 0 0\n",
         {{{3, 1, 4}, 0, false}},
         {"line 1 is longer than 298 characters"}},
        {"numbers that are not finite",
         crate + " nan 2 0 0\n" + crate + " 1 inf 0 0\n" + crate + " 1 2 -inf 0\n",
         {},
         {"line 1 holds a number", "line 2 holds a number", "line 3 holds a number"}},
        // Left in, the first step would abort in ODE's hash space.
        {"x or z beyond the world's bound",
         crate + " 1e10 2 0 1\n" + crate + " -1e10 2 0 0\n" + crate + " 1 1e10 0 0\n" + crate +
             " 1 -1e10 0 1\n",
         {},
         {"line 1 places a box further out than 10000",
          "line 2 places a box further out than 10000",
          "line 3 places a box further out than 10000",
          "line 4 places a box further out than 10000"}},
        {"x and z on the world's bound",
         crate + " 10000 -10000 0 1\n" + crate + " -10000 10000 0 0\n",
         {{{10000, 1.1f, -10000}, 0, true}, {{-10000, 1, 10000}, 0, false}},
         {}},
        // Whole turns drop out before the angle is taken: pi times 3e38
        // overflows, and at 2^23 + 1 the product has no fraction left.
        {"quarter turns counted modulo 4",
         crate + " 1 2 3e38 1\n" + crate + " 3 4 -3e38 0\n" + crate + " 5 6 8388609 0\n",
         {{{1, 1.1f, 2}, std::fmod(3e38f, 4.0f) * kPi / 2, true},
          {{3, 1, 4}, std::fmod(-3e38f, 4.0f) * kPi / 2, false},
          {{5, 1, 6}, kPi / 2, false}},
         {}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("level.txt");
        ASSERT_TRUE(WriteBytes(path, std::vector<uint8_t>(c.text.begin(), c.text.end())));
        SmartPtr<SceneNode> parent = new RootNode();
        LogCapture log;
        EXPECT_EQ(Mod::Instance()->LoadObstacles(path.c_str(), parent.Get()),
                  static_cast<int>(c.boxes.size()));

        std::vector<Placed> placed = PlacedBoxes(parent.Get());
        EXPECT_EQ(dSpaceGetNumGeoms(Physics::Instance()->GetSpace()),
                  static_cast<int>(c.boxes.size()) + 1)
            << "a skipped box left its geom behind";
        // A box the world cannot hold aborts the process in the step.
        Physics::Instance()->Step(Physics::kStepLength);
        ASSERT_EQ(placed.size(), c.boxes.size());
        for (size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_TRUE(VectorNear(placed[i].at, c.boxes[i].at)) << i;
            EXPECT_NEAR(placed[i].yaw, c.boxes[i].yaw, 1e-4f) << i;
            EXPECT_EQ(placed[i].dynamic, c.boxes[i].dynamic) << i;
        }
        // The reader's own lines, beside the model import's.
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
        {
            if (line.rfind(path + ": ", 0) == 0)
                lines.push_back(line.substr(path.size() + 2));
        }
        ASSERT_EQ(lines.size(), c.logged.size()) << log.Text();
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.logged[i], 0), 0u) << lines[i];
        RestartWorld();
    }
}

TEST_F(PhysicsTest, MissingLevelFilePlacesNothingSilently)
{
    SmartPtr<SceneNode> parent = new RootNode();
    LogCapture log;
    EXPECT_EQ(Mod::Instance()->LoadObstacles(folder.File("level.txt").c_str(), parent.Get()), -1);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(log.Text(), "");
}
