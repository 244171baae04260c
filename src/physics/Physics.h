// The rigid-body world: one ODE world, one hash space holding every geom, the
// group of each step's contact joints and a static ground plane at y = 0. It
// steps in slices of the scaled frame time and outlines every geom as a wire box.
#pragma once

#include "core/SmartPtr.h"
#include "math/Matrix.h"
#include "math/Vector3.h"
#include "physics/PhysicsHandles.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class IDirect3DDevice9;
class RigidBody;

// The steps one frame takes: slices of Physics::kStepLength while more than
// that is left, then one last slice with the remainder. A remainder shorter
// than Physics::kShortestRemainder after a full slice goes with that slice.
// A frame longer than Physics::kLongestFrame steps only that long. A frame of
// zero, less or no finite length takes none.
class FrameSlices
{
public:
    explicit FrameSlices(float frameTime);
    // The next slice into `length`; false when the frame is used up.
    bool Next(float& length);

private:
    float left;
};

class Physics
{
public:
    static Physics* Instance();

    // Slice length of the fixed-step update, in seconds.
    static constexpr float kStepLength = 0.05f;
    // Most world time one frame steps; the rest of a longer frame is dropped.
    // A world that costs more to step than the time it covers (a large
    // touching pile, a slow machine) would otherwise have each frame step
    // more than the last, until frames never end; bounded, it runs slower
    // than real time and frames keep coming. Five slices: frames of the game
    // here last 7 to 20 ms, its first drawn frame 0.24 s.
    static constexpr float kLongestFrame = 0.25f;
    // Shortest remainder stepped as a slice of its own after a full slice.
    // ODE turns the overlap and joint error a full slice leaves into speeds
    // inversely proportional to the next slice. Measured over frames that
    // each left the same remainder after full slices: a stack of two or three
    // crates landing where the level places them kept hopping at 4 ms and
    // less, not from 5 ms on (single jolts of a stack come at any step
    // length, 10 ms slices and steady 54 ms frames included); the tank landing
    // under C kept bouncing at the contact limit, its hinges pulled 0.5 mm
    // apart, at 2 ms and less; ODE aborted at 0.01 ms, and at 0.001 ms with
    // the tank driving off from rest; bodies at rest were thrown from 1e-7 s
    // on (float rounding leaves 7e-9 s of a 0.15 s frame). 9 ms keeps about
    // twice the longest remainder that set a stack hopping.
    static constexpr float kShortestRemainder = 0.009f;
    // Fastest a contact may push the geoms it joins apart to undo their
    // overlap. ODE turns the overlap a long step leaves into a speed inversely
    // proportional to the next step, with no limit of its own. Without this
    // one, the tank landing from its drop at the start was thrown about 50
    // units high by a 2 ms frame after 30 ms ones, about 235 by 1 ms after
    // 35 ms, and about 1000 by a 1 ms remainder after a full slice; with it,
    // none of these lifts it more than 0.03 above where it rests.
    static constexpr float kMaxCorrectingSpeed = 1.0f;
    // Largest group the exact solver steps: the contacts and joints of one
    // group of bodies that they join. A step solves each such group as one,
    // exactly, at a cost that grows with the cube of its contacts; a group
    // that holds more is stepped by the iterative solver instead, whose cost
    // grows with the contacts alone. Measured over crates landing side by
    // side and the tank driving into them, an exact step took 1.4 ms on
    // average with 60 to 69, 2.6 ms with 80 to 89, 4 ms with 90 to 99 and
    // 12 ms with 100 to 109; the tank alone holds 24 (its twelve hinges and
    // wheels on the ground), pushing crates about at most 38 in the levels
    // made so far. The iterative solver for every group would not do: it
    // leaves the hinges of a landed tank 3 mm apart and a stack of crates
    // stirring at 0.3 units a second.
    static constexpr int kMaxExactGroup = 80;
    // Deepest overlap of two bodies the exact solver is handed. It meets
    // every contact of a group at once; where two bodies lie deep in each
    // other (the tank's wheels or chassis sunk into crates, as a long step or
    // iterative steps leave them) the contacts of one body push it in
    // directions that cannot all be met, and the exact answer is forces that
    // grow from step to step: handed overlaps of up to 2.2, exact steps
    // raised the fastest body's speed 1.5 to 2.8 times a step, throwing the
    // tank 1900 units high and crates 6000 out. A group with a deeper overlap
    // is stepped by the iterative solver, whose passes deal out pushes of
    // bounded size. Measured with the tank driving into rows and grids of
    // crates at frames of 3 to 9 and 1 to 50 ms: groups chosen by their size
    // alone let 2 of 64 drives throw it; with this limit and the hold below,
    // none of 216 did. A limit of 0.1 takes crates landing on crates from
    // where the level reader drops them (0.11 deep after a 50 ms step) to the
    // iterative solver, which leaves such a stack rocking. The ground and
    // standing boxes are not counted: a body sunk into them alone is pushed
    // one way only.
    static constexpr float kMaxExactOverlap = 0.3f;
    // World time a body keeps the iterative solver after its group last
    // needed it. The two solvers leave a body resting a little differently
    // (the iterative one a few millimetres deeper in what it stands on), and
    // a body changing solver from step to step is pushed to and fro: crates
    // of a touching grid, whose side contacts come and go, joined and left
    // the large group, and a 6 by 6 grid rocked off its places under 20 of
    // 30 orders of the iterative solver's passes. Held a quarter of a second
    // it rocked under 4 of 40, half a second 1 of 40 (as when one large
    // group stepped the whole world iteratively), a second none.
    static constexpr float kIterativeHold = 1.0f;
    // Constraint force mixing of every contact: how far a contact may give
    // under load, which keeps the exact solver's matrix away from singular
    // where contacts repeat one another (a crate's face on another's makes
    // four with one normal). ODE's own default, 1e-10 in the double build,
    // let the exact solver fail ("LCP internal error") in 2 of 92 drives into
    // rows and grids of crates, 1e-8 in 2 of 64, 1e-7 in none of 216; 1e-6
    // set the tank bobbing on its wheels at 0.011 units a second. Joints keep
    // ODE's default: the wheels stay on their hinges.
    // Each contact of a step gives by this times a factor of its own between
    // 1 and 2, and grips by its friction times one between 1 and
    // 1 + kFrictionSpread. Contacts alike make rows that tie: the four
    // corners of a box flat on the ground, a crate face to face with a
    // standing one and nothing pressing them together, the tank's mirrored
    // wheels on two crates. The exact solver meets such rows reaching their
    // limits in the same instant, gives up and drops the forces it has not
    // found yet. With one give and one friction for all, a crate written
    // touching a standing one failed it 14 times in its first 3 s at frames
    // of 3 to 9 ms and 101 times at 1 ms, and 50 of 128 drives into grids and
    // rows of crates failed it; spread, it never failed there, and failed in
    // 1 of 28 drives into crates pressed against a standing wall.
    static constexpr float kContactCfm = 1e-7f;
    static constexpr float kFrictionSpread = 1e-4f;
    // Passes of the iterative solver over the contacts of a step. A 200-box
    // pile and a touching grid of 200 crates came to rest as well with 10 as
    // with 20 or 40 (sunk by 5 to 10 mm, moving less than 3 cm from 10 to
    // 20 s), and the tank driving into them pressed as deep into the crates;
    // each pass costs as much as the others: with the tank in 1000 touching
    // crates a step took 9 ms with 10, 19 with 20 and 35 with 40.
    static constexpr int kIterations = 10;
    // Most contacts one pair of geoms yields in a step.
    static constexpr int kMaxContacts = 10;
    // Friction of a contact without a dynamic box in it (the tank's wheels and
    // chassis on the ground or on a standing box): a force that holds up to
    // this much whatever the load, so the wheels grip, climb walls and turn
    // the tank on the spot by slipping at the rate that force gives.
    static constexpr float kFriction = 20000.0f;
    // Friction coefficient of a contact that holds a dynamic box (on the
    // ground, a standing box, another box or the tank): the box slides when
    // pushed along a surface harder than this times the force pressing it on.
    // A fixed force would let a crate of weight 9.81 resist thousands: the tank
    // could not shove a pile, its wheels pressed what they met into the
    // ground and climbed it, and the overlaps left burst the pile upwards.
    // Below 1 a cube slides rather than tips over its front edge when the
    // ground brakes it or the tank pushes it below its top; wood on grass
    // or on wood is about 0.3 to 0.6. Measured with the tank driving into
    // touching grids of 20 by 10 and 10 by 10 crates, a grid 2.05 apart and a
    // row of 40, at frames of 3 to 9 ms, 16 ms, 10 to 30 and 1 to 50: with
    // 0.3, 0.5 or 0.7 at most 11 in 100 of a pile's crates rose 1.5 or
    // tipped within a second of the touch; with 1, up to 37 in 100.
    static constexpr float kBoxFriction = 0.5f;
    // Colour of the debug outlines: ARGB, alpha 0xF0, blue.
    static constexpr uint32_t kDebugColor = 0xF00000FF;
    // Farthest from the origin a box or the tank is placed, a model's vertex
    // lies, and longest a model's box is: within it ODE does not abort. It
    // aborts past 2.7e8 (hash cells) and on dynamic boxes 2e4 long; at 1e4
    // floats keep 1/1024 unit. A body that large still behaves badly: a
    // dynamic box 1e4 long sinks into the ground and throws what rests on it.
    static constexpr float kWorldBound = 10000.0f;

    // Starts ODE with its messages sent to the log (one number's repeats
    // within a second counted, not written), and makes the world with
    // gravity (0, -9.81, 0) and contacts correcting at most
    // kMaxCorrectingSpeed, the space, the contact group and the ground plane;
    // ODE's random sequence restarts, so that each world plays out alike.
    // Called by Kernel::Init after the Timer; a second call while the world
    // exists does nothing.
    void Init();
    // Destroys every ODE object (the world's bodies and joints, the space's
    // geoms) and closes ODE: the handles the tank and the boxes hold are dead
    // from here on. The counts of ODE messages still held back are written.
    // Called by Kernel::Shutdown; nothing without a world.
    void Shutdown();
    // Advances the world by the Timer's scaled frame time (FrameSlices),
    // after logging the count of each ODE message held back for a second.
    // Called by Kernel::Update after the input and before the scene graphs.
    void Update();
    // How a step solved a body's contacts and joints: ODE's exact solver
    // (dWorldStep) or its iterative one (dWorldQuickStep, kIterations passes).
    enum class Solver
    {
        kExact,
        kIterative,
    };
    // One slice: contacts from the space, a world step of `length` seconds,
    // contacts removed. Each group of bodies joined by contacts and joints is
    // stepped exactly, unless it holds more than kMaxExactGroup of them or
    // two of its bodies overlap by more than kMaxExactOverlap, or one of its
    // bodies was in such a group less than kIterativeHold ago: then
    // iteratively. Nothing without a world.
    void Step(float length);
    // The contacts and joints of the largest group of bodies they join, as
    // the last step met them. A contact or joint with the ground or a static
    // geom counts with the body it holds; such geoms join no groups.
    int GetLargestGroup() const { return largestGroup; }
    // How the last step solved the body (exactly when it did not step it).
    Solver GetSolver(dBodyID body) const;
    // Every box, sphere and capped-cylinder geom of the space as a wire box in
    // kDebugColor at its pose; planes and other classes are skipped. Called by
    // the Video frame after the HUD.
    void DebugDraw(IDirect3DDevice9* device);
    // A wire box of the debug drawing: its lengths, centred on the origin of
    // its pose.
    struct Outline
    {
        Matrix pose;
        Vector3 extents;
    };
    // The wire boxes DebugDraw draws, in its order, into `outlines` (emptied first).
    void GetOutlines(std::vector<Outline>& outlines) const;

    // Handed to dSpaceCollide. Bodies joined by a joint (a wheel and its
    // chassis) never touch; otherwise up to kMaxContacts contact joints
    // between the bodies of o1 and o2, a point that repeats another once,
    // with friction kBoxFriction times the load when a dynamic box is one of
    // them and kFriction otherwise and give kContactCfm, both spread per
    // contact; two bodies deeper than kMaxExactOverlap are noted for the
    // step.
    static void NearCallback(void* data, dGeomID o1, dGeomID o2);

    // What a body is, as the owner that makes it tells: the tank's wheels and
    // chassis, a dynamic physics box, or anything else. Its contacts'
    // friction follows.
    enum class BodyKind
    {
        kOther,
        kVehicle,
        kBox,
    };
    // A new body in the world, of the kind given, for an owner that destroys
    // it with RemoveOdeBody, never with dBodyDestroy; null without a world.
    // Physics keeps the body's user data (dBodySetData) for its own record.
    // A step finds a body by its geoms and joints, or as one made here: a
    // body made otherwise with neither is moved by each of the world steps
    // a step of two kinds of group takes.
    dBodyID AddOdeBody(BodyKind kind);
    // Destroys a body made by AddOdeBody, and Physics' record of it.
    void RemoveOdeBody(dBodyID body);
    // The kind the body was made as; kOther for a body made otherwise.
    BodyKind GetBodyKind(dBodyID body);

    // Whether the coordinate, or each of the point's, lies within kWorldBound
    // of 0; NaN does not.
    static bool IsWithinBound(float coordinate);
    static bool IsWithinBound(const Vector3& point);
    // Whether a model's box (min to max corner) may become a body: both corners
    // within kWorldBound, and no edge longer than it.
    static bool HoldsModelBox(const Vector3& boxMin, const Vector3& boxMax);

    // Null until Init and after Shutdown. The tank and the boxes make their
    // bodies, geoms and joints in these.
    dWorldID GetWorld() const { return world; }
    dSpaceID GetSpace() const { return space; }
    dJointGroupID GetContactGroup() const { return contactGroup; }
    // Counts Init calls that made a world: an ODE handle from an earlier one
    // is dead.
    int GetGeneration() const { return generation; }
    // Whether handles made in that generation's world are still alive: its
    // world stands.
    bool IsLive(int madeIn) const { return world && madeIn == generation; }

    // A new RigidBody (with a body in the world when asked), held in `bodies`.
    RigidBody* CreateBody(bool withBody);
    // Drops the body from `bodies`; its ODE body goes when the last holder lets go.
    void DestroyBody(RigidBody* body);

    std::vector<SmartPtr<RigidBody>> bodies;

    ~Physics();

private:
    Physics() = default;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Sorts the bodies into the groups the joints join as they stand now,
    // between a step's collision pass and its solve: each group's bodies go
    // to exactBodies or iterativeBodies, and largestGroup is set.
    void SortGroups();
    // A world step by the solver given, the bodies held left as they are.
    void StepHolding(const std::vector<dBodyID>& held, Solver solver, float length);
    // Whether the group in groupBodies takes the iterative solver: when it
    // needs it `now`, which holds its bodies to it for kIterativeHold, or
    // while one of them is held.
    bool NeedsIterative(bool now);

    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contactGroup = nullptr;
    int generation = 0;
    int largestGroup = 0;
    // What Physics knows of a body: its kind, whether an owner made it through
    // AddOdeBody, and until when it is held to the iterative solver. The
    // body's user data points at its record, so that a body made where a
    // destroyed one lay does not take its record over.
    struct BodyRecord
    {
        BodyKind kind = BodyKind::kOther;
        bool owned = false;
        double heldUntil = 0.0;
    };
    // The body's record, or null when it has none (a stale one is dropped).
    BodyRecord* FindRecord(dBodyID body);
    // The body's record, made when it has none.
    BodyRecord& Record(dBodyID body);
    // Sorts the group joined to start (not yet seen) into a solver's list.
    void SortGroupFrom(dBodyID start);
    std::unordered_map<dBodyID, BodyRecord> records;
    // Where the contacts' spread factors have got to: each contact takes the
    // next.
    double spread = 0.0;
    // Bodies of the step's contacts deeper than kMaxExactOverlap.
    std::unordered_set<dBodyID> deepBodies;
    // World time stepped: the holds run on it.
    double worldTime = 0.0;
    // The last step's bodies by the solver that stepped them.
    std::vector<dBodyID> exactBodies;
    std::vector<dBodyID> iterativeBodies;
    // SortGroups' scratch, kept to spare allocations each step.
    std::unordered_set<dBodyID> seenBodies;
    std::vector<dBodyID> groupQueue;
    std::vector<dBodyID> groupBodies;
    // DebugDraw's list, kept to spare an allocation each frame.
    std::vector<Outline> outlineScratch;
};
