// The physics world: frame slicing, real ODE behaviour of dropped boxes, the
// near callback's contacts, the rigid-body wrapper, and the Kernel's calls.
#include "core/Kernel.h"
#include "core/Log.h"
#include "physics/OdeVector.h"
#include "physics/RigidBody.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/PhysicsFixture.h"
#include "support/TextFiles.h"

#include <csignal>
#include <limits>
#include <random>
#include <sys/resource.h>

TEST(FrameSlicesTest, FrameTimeIsCutIntoTwentiethsOfASecondAndOneLastSlice)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float frame;
        std::vector<float> slices;
    } cases[] = {
        {0.12f, {0.05f, 0.05f, 0.02f}},
        {0.05f, {0.05f}},
        {0.1f, {0.05f, 0.05f}},
        {0.01f, {0.01f}},
        {0.25f, std::vector<float>(5, 0.05f)},
        // A frame beyond a quarter of a second steps only that much.
        {0.26f, std::vector<float>(5, 0.05f)},
        {1.0f, std::vector<float>(5, 0.05f)},
        {10.0f, std::vector<float>(5, 0.05f)},
        {0.06f, {0.05f, 0.01f}},
        {0.11f, {0.05f, 0.05f, 0.01f}},
        {0.0625f, {0.05f, 0.0125f}},
        // A remainder too short to step soundly goes with the last full
        // slice: 5 ms, and the sliver that float rounding leaves of 0.15 s.
        {0.055f, {0.055f}},
        {0.105f, {0.05f, 0.055f}},
        {0.15f, {0.05f, 0.05f, 0.05f}},
        {0.0f, {}},
        {-0.1f, {}},
        {inf, {}},
        {std::numeric_limits<float>::quiet_NaN(), {}},
    };
    for (const auto& c : cases)
    {
        FrameSlices slices(c.frame);
        std::vector<float> taken;
        float length = 0.0f;
        while (slices.Next(length) && taken.size() < 100)
            taken.push_back(length);
        ASSERT_EQ(taken.size(), c.slices.size()) << "frame " << c.frame;
        for (size_t i = 0; i < taken.size(); ++i)
            EXPECT_NEAR(taken[i], c.slices[i], 1e-6f) << "frame " << c.frame;
    }
}

// A body in free fall shows how the frame was stepped: velocity sums the
// slices, the distance fallen depends on how they were cut.
TEST_F(PhysicsTest, UpdateStepsTheScaledFrameTimeOfTheTimer)
{
    dBodyID body = dBodyCreate(Physics::Instance()->GetWorld());
    const struct
    {
        DWORD milliseconds;
        float scale;
        double velocity;
        double fallen;
    } cases[] = {
        // 0.05 + 0.05 + 0.02; in one step it would fall 0.141, in 0.06 + 0.06 0.106.
        {120, 1.0f, -1.1772, -0.097119},
        // A tenth of a second at a fifth of the speed: one slice of 0.02.
        {100, 0.2f, -0.1962, -0.003924},
        // No time, no step.
        {0, 1.0f, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        dBodySetPosition(body, 0, 10, 0);
        dBodySetLinearVel(body, 0, 0, 0);
        Timer::Instance()->SetTimeScale(c.scale);
        Frame(c.milliseconds);
        EXPECT_NEAR(dBodyGetLinearVel(body)[1], c.velocity, 1e-4) << c.milliseconds << " ms";
        EXPECT_NEAR(dBodyGetPosition(body)[1] - 10.0, c.fallen, 1e-4) << c.milliseconds << " ms";
    }

    // A frame of 60 ms steps as one of 50 ms followed by one of 10 ms; in one
    // step of 0.06 the body would fall 0.0353, not 0.0304.
    Timer::Instance()->SetTimeScale(1.0f);
    auto fall = [&](std::initializer_list<DWORD> frames)
    {
        dBodySetPosition(body, 0, 10, 0);
        dBodySetLinearVel(body, 0, 0, 0);
        for (DWORD milliseconds : frames)
            Frame(milliseconds);
        return dBodyGetPosition(body)[1] - 10.0;
    };
    const double whole = fall({60});
    EXPECT_NEAR(whole, fall({50, 10}), 1e-7);
    EXPECT_NEAR(whole, -0.030411, 1e-6);
}

TEST_F(PhysicsTest, DroppedBoxesSettleOnTheGroundAndOnStaticBoxesAndStay)
{
    std::string crate = BoxModel("crate.3ds", Vector3(-1, 0, -1), Vector3(1, 2, 1));
    std::string wall = BoxModel("wall.3ds", Vector3(-4, 0, -0.5f), Vector3(4, 3, 0.5f));
    PhysicsBox* onGround = AddBox(crate, true, 0, 0);
    PhysicsBox* standing = AddBox(wall, false, 10, 0);
    PhysicsBox* onWall = AddBox(crate, true, 10, 0, 0.0f, 3.0f);

    // Frames of 0.15 s, three steps each: no sliver of a step after them
    // throws the landing boxes.
    for (int i = 0; i < 33; ++i)
        Frame(150);
    UpdateScene();
    Vector3 early = onWall->position;
    Simulate(55.0f);
    const struct
    {
        PhysicsBox* box;
        Vector3 rest;
    } boxes[] = {
        {onGround, Vector3(0, 0, 0)}, {standing, Vector3(10, 0, 0)}, {onWall, Vector3(10, 3, 0)}};
    for (const auto& b : boxes)
    {
        ASSERT_TRUE(IsFiniteVector(dGeomGetPosition(b.box->geom)));
        EXPECT_TRUE(VectorNear(b.box->position, b.rest, kRestTolerance));
        EXPECT_NEAR(b.box->orientation.w, 1.0f, 1e-3f) << "the box has not tipped or turned";
    }
    EXPECT_EQ(dGeomGetPosition(standing->geom)[1], 1.5) << "a static box never moves";
    EXPECT_LT((onWall->position - early).Length(), 0.005f) << "no drift once settled";
    EXPECT_LT(std::fabs(dBodyGetLinearVel(onGround->body)[1]), 0.01);
}

// A crate's friction is half its load, on the ground and on a standing box
// alike: pushed along with a little more than half its weight, it slides off;
// with a little less, it stays.
TEST_F(PhysicsTest, ACrateSlidesWhenPushedHarderThanHalfItsWeight)
{
    const std::string crate = BoxModel("crate.3ds", Vector3(-1, 0, -1), Vector3(1, 2, 1));
    const std::string wall = BoxModel("wall.3ds", Vector3(-4, 0, -0.5f), Vector3(4, 3, 0.5f));
    for (float base : {0.0f, 3.0f})
    {
        for (float share : {0.9f, 1.1f})
        {
            SCOPED_TRACE(testing::Message() << (base > 0 ? "on a wall, " : "on the ground, ")
                                            << share << " of the friction");
            ClearMainGraph();
            RestartWorld();
            if (base > 0)
                AddBox(wall, false, 0, 0);
            PhysicsBox* box = AddBox(crate, true, 0, 0, 0.0f, base);
            Simulate(1.0f);
            dMass mass;
            dBodyGetMass(box->body, &mass);
            const double push = share * 0.5 * mass.mass * 9.81;
            const double before = dBodyGetPosition(box->body)[0];
            for (int i = 0; i < 20; ++i)
            {
                dBodyAddForce(box->body, push, 0, 0);
                Physics::Instance()->Step(Physics::kStepLength);
            }
            const double moved = dBodyGetPosition(box->body)[0] - before;
            // A tenth of its friction left over accelerates it at 0.49 units a
            // second squared: 0.25 in that second.
            if (share > 1)
                EXPECT_NEAR(moved, 0.5 * (share - 1) * 0.5 * 9.81, 0.03);
            else
                EXPECT_LT(std::fabs(moved), 1e-3);
            EXPECT_NEAR(dBodyGetPosition(box->body)[1], base + 1.0, kRestTolerance);
        }
    }
}

// Where the level reader stands a falling crate beside a standing one, the
// two touch face to face with nothing pressing them together: the crate
// lands and rests there without the exact solver failing, at short frames
// and uneven ones.
TEST_F(PhysicsTest, ACrateLandingBesideAStandingOneNeverFailsTheSolver)
{
    const std::string crate = BoxModel("crate.3ds", Vector3(-1, 0, -1), Vector3(1, 2, 1));
    for (int longest : {1, 9})
    {
        SCOPED_TRACE(testing::Message() << "frames of 1 to " << longest << " ms");
        ClearMainGraph();
        RestartWorld();
        LogCapture log;
        AddBox(crate, false, -60, -150);
        PhysicsBox* falling = AddBox(crate, true, -58, -150);
        std::mt19937 random(1);
        for (int played = 0; played < 2000;)
        {
            const int frame = 1 + static_cast<int>(random() % static_cast<unsigned>(longest));
            played += frame;
            Frame(static_cast<DWORD>(frame));
        }
        EXPECT_EQ(log.LinesWith("LCP"), std::vector<std::string>());
        EXPECT_TRUE(
            VectorNear(Of(dBodyGetPosition(falling->body)), Vector3(-58, 1, -150), kRestTolerance));
        EXPECT_LT(Of(dBodyGetLinearVel(falling->body)).Length(), 1e-3f);
    }
}

// A crate falling at 16 units per second ends a 30 ms frame deep in the
// ground; a 1 ms frame after it pushes it out no faster than a contact may
// correct, a unit a second (without the limit, at some 37 units per second).
TEST_F(PhysicsTest, AShortFrameAfterALongOnePushesAnOverlapOutSlowly)
{
    PhysicsBox* box =
        AddBox(BoxModel("crate.3ds", Vector3(-1, 0, -1), Vector3(1, 2, 1)), true, 0, 0, 0.0f, 0.2f);
    dBodySetLinearVel(box->body, 0, -16, 0);
    Frame(30);
    ASSERT_LT(dBodyGetPosition(box->body)[1], 0.85) << "the crate is not deep in the ground";
    Frame(1);
    const double rise = dBodyGetLinearVel(box->body)[1];
    EXPECT_GT(rise, 0.0);
    EXPECT_LE(rise, 1.0 + 1e-4);
}

// Contacts of one collision pass, counted on the bodies before the step: a
// wheel joined to its chassis never touches it, but touches the ground.
TEST_F(PhysicsTest, JoinedBodiesMakeNoContactWithEachOther)
{
    Physics* physics = Physics::Instance();
    for (bool joined : {true, false})
    {
        dBodyID chassis = dBodyCreate(physics->GetWorld());
        dGeomSetBody(dCreateBox(physics->GetSpace(), 2, 1, 4), chassis);
        dBodySetPosition(chassis, 20.0 * joined, 1, 0);
        dBodyID wheel = dBodyCreate(physics->GetWorld());
        dGeomSetBody(dCreateSphere(physics->GetSpace(), 0.5), wheel);
        dBodySetPosition(wheel, 20.0 * joined + 1, 0.45, 0);
        if (joined)
            dJointAttach(dJointCreateHinge(physics->GetWorld(), nullptr), chassis, wheel);

        dSpaceCollide(physics->GetSpace(), nullptr, &Physics::NearCallback);
        int chassisContacts = dBodyGetNumJoints(chassis) - joined;
        int wheelContacts = dBodyGetNumJoints(wheel) - joined;
        dJointGroupEmpty(physics->GetContactGroup());
        EXPECT_EQ(wheelContacts - chassisContacts, 1) << "the wheel's ground contact";
        EXPECT_EQ(chassisContacts, joined ? 0 : 1) << (joined ? "joined" : "apart");
    }
}

// Each step counts the contacts and joints of the largest group of bodies
// they join: a contact with the ground or a standing box counts with the body
// it holds and joins nothing; a hinge joins its bodies and counts. A group
// too large for the exact solver, or two bodies deep in each other, step with
// the iterative one, and a large group comes to rest as well: a touching grid
// of 6 by 6 crates, upright on the ground.
TEST_F(PhysicsTest, StepsCountTheLargestGroupAndBringALargeOneToRest)
{
    Physics* physics = Physics::Instance();
    const std::string crate = BoxModel("crate.3ds", Vector3(-1, 0, -1), Vector3(1, 2, 1));
    const std::string wall = BoxModel("wall.3ds", Vector3(-4, 0, -0.5f), Vector3(4, 3, 0.5f));
    AddBox(crate, true, 0, 0);
    AddBox(wall, false, 10, 0);
    AddBox(crate, true, 10, 0, 0.0f, 3.0f);
    Simulate(2.0f);
    EXPECT_EQ(physics->GetLargestGroup(), 4) << "a crate's four corners, each on its own";

    // Three spheres in the air, hinged in a chain; the last holds no geom.
    ClearMainGraph();
    RestartWorld();
    dBodyID chain[3];
    for (int i = 0; i < 3; ++i)
    {
        chain[i] = dBodyCreate(physics->GetWorld());
        dBodySetPosition(chain[i], i, 50, 0);
        if (i < 2)
            dGeomSetBody(dCreateSphere(physics->GetSpace(), 0.4), chain[i]);
        if (i > 0)
            dJointAttach(dJointCreateHinge(physics->GetWorld(), nullptr), chain[i - 1], chain[i]);
    }
    physics->Step(Physics::kStepLength);
    EXPECT_EQ(physics->GetLargestGroup(), 2);

    // Two crates placed side by side at the depth given, a third falling alone
    // and a body without geom or joint falling beside them: a pair deeper
    // than kMaxExactOverlap is stepped iteratively from the first step, while
    // the contacts push it apart at a unit a second and for kIterativeHold
    // after it was last that deep, then exactly; a shallower pair, the lone
    // crate and the bare body exactly throughout, and once a step, as they
    // fall.
    const struct
    {
        float depth;
        bool iterative;
    } pairs[] = {{0.25f, false}, {0.35f, true}, {1.5f, true}};
    for (const auto& p : pairs)
    {
        SCOPED_TRACE(testing::Message() << p.depth << " deep");
        ClearMainGraph();
        RestartWorld();
        PhysicsBox* pair[2] = {AddBox(crate, true, 20, 0), AddBox(crate, true, 22 - p.depth, 0)};
        PhysicsBox* lone = AddBox(crate, true, 30, 0, 0.0f, 20.0f);
        RigidBody* bare = physics->CreateBody(true);
        bare->SetPosition(Vector3(40, 20, 0));
        const double dropped = dBodyGetPosition(lone->body)[1];
        int lastDeep = -1;
        for (int i = 0; i < 300; ++i)
        {
            const double overlap =
                2.0 - (dBodyGetPosition(pair[1]->body)[0] - dBodyGetPosition(pair[0]->body)[0]);
            physics->Step(0.01f);
            const Physics::Solver solver = physics->GetSolver(pair[0]->body);
            EXPECT_EQ(physics->GetSolver(pair[1]->body), solver) << "one solver for a group, " << i;
            if (i == 0)
            {
                EXPECT_EQ(solver == Physics::Solver::kIterative, p.iterative);
            }
            if (overlap > Physics::kMaxExactOverlap + 1e-3)
                lastDeep = i;
            if (lastDeep >= 0 && i <= lastDeep + 95)
            {
                EXPECT_EQ(solver, Physics::Solver::kIterative) << overlap << " deep, step " << i;
            }
            EXPECT_EQ(physics->GetSolver(lone->body), Physics::Solver::kExact) << i;
            if (i == 49)
            {
                // Fifty steps of v += g h, y += v h.
                const double fallen = 9.81 * 0.01 * 0.01 * 50 * 51 / 2;
                EXPECT_NEAR(dBodyGetPosition(lone->body)[1], dropped - fallen, 1e-4);
                EXPECT_NEAR(bare->GetPosition().y, 20.0 - fallen, 1e-4);
            }
        }
        EXPECT_LT(lastDeep, 200) << "the pair never parted";
        EXPECT_EQ(physics->GetSolver(pair[0]->body), Physics::Solver::kExact) << "held for good";
    }

    // A destroyed body's hold goes with it, whether its owner destroys it or
    // it is destroyed behind Physics' back: bodies made after, where theirs
    // may lie, start on the exact solver.
    auto rawCrate = [&](float x)
    {
        dBodyID body = dBodyCreate(physics->GetWorld());
        dGeomSetBody(dCreateBox(physics->GetSpace(), 2, 2, 2), body);
        dBodySetPosition(body, x, 1.1, 0);
        return body;
    };
    PhysicsBox* owned[2] = {AddBox(crate, true, 50, 0), AddBox(crate, true, 51.5f, 0)};
    dBodyID raw[2] = {rawCrate(60), rawCrate(61.5f)};
    physics->Step(0.01f);
    ASSERT_EQ(physics->GetSolver(owned[1]->body), Physics::Solver::kIterative);
    ASSERT_EQ(physics->GetSolver(raw[1]), Physics::Solver::kIterative);
    owned[1]->Unload();
    dGeomDestroy(dBodyGetFirstGeom(raw[1]));
    dBodyDestroy(raw[1]);
    // A step between: what Physics knew of the bodies gone, it no longer reads.
    physics->Step(0.01f);
    const dBodyID made[2] = {AddBox(crate, true, 70, 0)->body, rawCrate(80)};
    physics->Step(0.01f);
    for (dBodyID body : made)
        EXPECT_EQ(physics->GetSolver(body), Physics::Solver::kExact);
    EXPECT_EQ(physics->GetSolver(owned[0]->body), Physics::Solver::kIterative) << "still held";

    ClearMainGraph();
    RestartWorld();
    std::vector<PhysicsBox*> grid;
    for (int i = 0; i < 36; ++i)
        grid.push_back(AddBox(crate, true, 2.0f * float(i % 6), 2.0f * float(i / 6)));
    Simulate(5.0f);
    EXPECT_GT(physics->GetLargestGroup(), Physics::kMaxExactGroup);
    for (PhysicsBox* box : grid)
        EXPECT_EQ(physics->GetSolver(box->body), Physics::Solver::kIterative);
    std::vector<Vector3> settled;
    for (PhysicsBox* box : grid)
        settled.push_back(Of(dBodyGetPosition(box->body)));
    Simulate(5.0f);
    for (size_t i = 0; i < grid.size(); ++i)
    {
        const dReal* at = dBodyGetPosition(grid[i]->body);
        ASSERT_TRUE(IsFiniteVector(at)) << i;
        EXPECT_NEAR(at[1], 1.0, kRestTolerance) << i;
        EXPECT_GT(dBodyGetRotation(grid[i]->body)[5], 0.99) << i << " tipped";
        EXPECT_LT((Of(at) - settled[i]).Length(), 0.05f) << i << " moved on";
    }
}

// A pile can make ODE repeat a message hundreds of times a minute: repeats of
// one number within a second are counted, and the count is written once the
// second is over, at the next frame or before the next line of that number,
// and at the latest when the world shuts down.
TEST_F(PhysicsTest, RepeatsOfAnOdeMessageWithinASecondAreCountedNotWritten)
{
    LogCapture log;
    dMessage(3, "LCP internal error a");
    dMessage(3, "LCP internal error b");
    dMessage(4, "other");
    dMessage(3, "LCP internal error c");
    Frame(999);
    EXPECT_EQ(log.Lines().size(), 2u) << "a count written before its second was over";
    Frame(1);
    EXPECT_EQ(log.Lines().size(), 3u) << "the frame after the second did not write the count";
    dMessage(3, "LCP internal error d");
    dMessage(3, "LCP internal error e");
    clock += 1000;
    TestSetClock(clock);
    dMessage(3, "LCP internal error f");
    for (int i = 0; i < 1000; ++i)
        dMessage(5, "a pile's message");
    Physics::Instance()->Shutdown();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "ODE Message 3: LCP internal error a",
                               "ODE Message 4: other",
                               "ODE Message 3: 2 more in the last second, not written",
                               "ODE Message 3: LCP internal error d",
                               "ODE Message 3: 1 more in the last second, not written",
                               "ODE Message 3: LCP internal error f",
                               "ODE Message 5: a pile's message",
                               "ODE Message 5: 999 more in the last second, not written",
                           }));
}

// A box lying on a finely cut mesh touches it in dozens of points: the pair
// makes ten contacts. A ball on a triangle the mesh lists twice touches it in
// one point named twice: the pair makes one contact.
TEST_F(PhysicsTest, OnePairOfGeomsMakesAtMostTenContacts)
{
    Physics* physics = Physics::Instance();
    // 10 by 10 squares of 0.2, two triangles each, in the plane y = 5.
    const int n = 10;
    std::vector<float> vertices;
    std::vector<dTriIndex> triangles;
    for (int i = 0; i <= n; ++i)
    {
        for (int j = 0; j <= n; ++j)
            vertices.insert(vertices.end(), {0.2f * float(i), 5.0f, 0.2f * float(j)});
    }
    for (dTriIndex i = 0; i < n; ++i)
    {
        for (dTriIndex j = 0; j < n; ++j)
        {
            dTriIndex a = i * (n + 1) + j, b = a + n + 1;
            triangles.insert(triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    triangles.insert(triangles.end(), {0, 1, n + 1});
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(data, vertices.data(), 3 * sizeof(float),
                                static_cast<int>(vertices.size() / 3), triangles.data(),
                                static_cast<int>(triangles.size()), 3 * sizeof(dTriIndex));
    dGeomID mesh = dCreateTriMesh(physics->GetSpace(), data, nullptr, nullptr, nullptr);
    dBodyID box = dBodyCreate(physics->GetWorld());
    dGeomSetBody(dCreateBox(physics->GetSpace(), 1.5, 1.5, 1.5), box);
    dBodySetPosition(box, 1, 5.74, 1);
    dBodyID ball = dBodyCreate(physics->GetWorld());
    dGeomSetBody(dCreateSphere(physics->GetSpace(), 0.05), ball);
    dBodySetPosition(ball, 0.05, 5.04, 0.05);

    dSpaceCollide(physics->GetSpace(), nullptr, &Physics::NearCallback);
    EXPECT_EQ(dBodyGetNumJoints(box), 10);
    EXPECT_EQ(dBodyGetNumJoints(ball), 1);
    dJointGroupEmpty(physics->GetContactGroup());
    dGeomDestroy(mesh);
    dGeomTriMeshDataDestroy(data);
}

TEST_F(PhysicsTest, RigidBodyShapesStayWhereTheyWerePutAndCollide)
{
    // A sphere added to a body sits at its offset without moving the body.
    RigidBody* wheel = Physics::Instance()->CreateBody(true);
    EXPECT_EQ(Physics::Instance()->GetBodyKind(wheel->body), Physics::BodyKind::kOther);
    wheel->SetPosition(Vector3(0, 5, 0));
    wheel->AddSphere(Vector3(1, 0, 0), 0.5f);
    EXPECT_TRUE(wheel->GetPosition() == Vector3(0, 5, 0));
    EXPECT_NEAR(dGeomGetPosition(wheel->geoms[0])[0], 1.0, 1e-6);
    EXPECT_EQ(wheel->GetParameter(), 0.0f);

    // A capped cylinder (3 long, radius 0.5) lies along x at its offset on a
    // body, along z on its own.
    SmartPtr<RigidBody> loose = new RigidBody(false);
    loose->AddCappedCylinder(Vector3(0, 5, -20), 0.5f, 3);
    wheel->AddCappedCylinder(Vector3(0, 0, 2), 0.5f, 3);
    for (RigidBody* holder : {wheel, loose.Get()})
    {
        dReal aabb[6];
        dGeomGetAABB(holder->geoms.back(), aabb);
        const Vector3 min{float(aabb[0]), float(aabb[2]), float(aabb[4])};
        const Vector3 max{float(aabb[1]), float(aabb[3]), float(aabb[5])};
        const Vector3 centre = holder == wheel ? Vector3(0, 5, 2) : Vector3(0, 5, -20);
        const Vector3 half = holder == wheel ? Vector3(2, 0.5f, 0.5f) : Vector3(0.5f, 0.5f, 2);
        EXPECT_TRUE(VectorNear(min, centre - half) && VectorNear(max, centre + half));
    }
    // Outlined: the sphere by its diameter, the capsules by their diameter and
    // the length between their caps.
    std::vector<Physics::Outline> outlines;
    Physics::Instance()->GetOutlines(outlines);
    int spheres = 0, capsules = 0;
    for (const Physics::Outline& outline : outlines)
    {
        spheres += outline.extents == Vector3(1, 1, 1);
        capsules += outline.extents == Vector3(1, 1, 3);
    }
    EXPECT_TRUE(spheres == 1 && capsules == 2) << spheres << " " << capsules;

    // A box in a geom transform holds its body up: the contacts reach it.
    RigidBody* crate = Physics::Instance()->CreateBody(true);
    crate->AddBox(Vector3(0, 0.5f, 0), Vector3(2, 1, 2), nullptr);
    crate->SetPosition(Vector3(30, 0.1f, 0));
    crate->SetQuaternion(Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.5f));
    Simulate(10.0f);
    EXPECT_NEAR(crate->GetPosition().y, 0.0f, kRestTolerance);
    EXPECT_NEAR(crate->GetQuaternion().y, std::sin(0.25f), 1e-3f) << "(x, y, z, w) order";

    // Destroying one body drops that body alone from the list. Shut down,
    // the world is gone; a body still held lets go harmlessly.
    SmartPtr<RigidBody> held = crate;
    Physics::Instance()->DestroyBody(crate);
    const std::vector<SmartPtr<RigidBody>>& bodies = Physics::Instance()->bodies;
    EXPECT_TRUE(bodies.size() == 1 && bodies[0] == wheel);
    Physics::Instance()->Shutdown();
    EXPECT_EQ(Physics::Instance()->GetWorld(), nullptr);
    held = nullptr;
    RefObject::CollectGarbage();
}

// The Kernel starts Physics, steps it before the scene's update in each frame
// and destroys the world at shut-down. Run in a fresh process: the Kernel owns
// the process's subsystems.
TEST(PhysicsKernelTest, KernelStartsStepsBeforeTheSceneAndStopsPhysics)
{
    class Probe : public SceneNode
    {
    public:
        int GetType() override { return kNodeStaticModel; }
        void Update(float) override { seen = dBodyGetPosition(body)[1]; }
        dBodyID body = nullptr;
        double seen = 0.0;
    };
    if (const char* folder = FreshProcessFolder())
    {
        WorkingFolder inside(folder);
        Kernel::GetInstance()->Init();
        Physics* physics = Physics::Instance();
        ASSERT_NE(physics->GetWorld(), nullptr);
        SmartPtr<Probe> probe = new Probe();
        probe->body = dBodyCreate(physics->GetWorld());
        MainSceneGraph.GetRoot()->AddChild(probe.Get());
        Kernel::GetInstance()->Update();
        const double now = dBodyGetPosition(probe->body)[1];
        EXPECT_LT(now, 0.0) << "not stepped";
        EXPECT_EQ(probe->seen, now) << "not stepped before the scene";
        // ODE's messages reach the log with their number.
        dMessage(3, "LCP internal error, s <= 0 (s=%.4e)", 0.0);
        const std::vector<std::string> lines = ReadLines("tolvi.log");
        EXPECT_EQ(lines.back(), "ODE Message 3: LCP internal error, s <= 0 (s=0.0000e+00)");
        Kernel::GetInstance()->Shutdown();
        EXPECT_EQ(physics->GetWorld(), nullptr);
        return;
    }
    ScratchFolder dir("kernel-physics");
    EXPECT_EQ(WaitExit(StartFreshProcess(dir.path), std::chrono::seconds(60)), 0);
}

// ODE's errors and internal errors end the program as ODE ends them, their
// line written to the log file first.
TEST(PhysicsKernelTest, OdeErrorsReachTheLogBeforeOdeEndsTheProgram)
{
    if (const char* folder = FreshProcessFolder())
    {
        WorkingFolder inside(folder);
        const rlimit noCoreFile = {0, 0};
        setrlimit(RLIMIT_CORE, &noCoreFile);
        LogFile* file = new LogFile();
        file->SetFileName("tolvi.log");
        Log::Instance()->AddOutput(file);
        Physics::Instance()->Init();
        if (std::getenv("TOLVI_ODE_INTERNAL"))
            dDebug(7, "check %s failed", "x");
        dError(2, "bad argument %d", 5);
    }
    const struct
    {
        bool internal;
        int exit;
        const char* line;
    } cases[] = {
        {false, 1, "ODE Error 2: bad argument 5"},
        {true, 128 + SIGABRT, "ODE INTERNAL ERROR 7: check x failed"},
    };
    for (const auto& c : cases)
    {
        ScratchFolder dir("ode-error");
        std::vector<std::pair<std::string, std::string>> env;
        if (c.internal)
            env.push_back({"TOLVI_ODE_INTERNAL", "1"});
        EXPECT_EQ(WaitExit(StartFreshProcess(dir.path, env), std::chrono::seconds(60)), c.exit);
        EXPECT_EQ(ReadLines(dir.path + "/tolvi.log"), std::vector<std::string>{c.line});
    }
}
