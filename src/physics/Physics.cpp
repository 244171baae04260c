#include "physics/Physics.h"

#include "core/Log.h"
#include "core/Timer.h"
#include "core/WarningThrottle.h"
#include "math/D3DXMath.h"
#include "physics/OdePose.h"
#include "physics/RigidBody.h"
#include "platform/D3D9.h"
#include "video/DeviceMath.h"
#include "video/Video.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace
{
// The pose of a placeable geom as a row-vector matrix: its rotation, then its
// position. For the inner geom of a transform that pose is relative to the
// transform.
Matrix GeomPose(dGeomID geom)
{
    const dReal* p = dGeomGetPosition(geom);
    dQuaternion q;
    dGeomGetQuaternion(geom, q);
    Quaternion orientation = QuaternionFromOde(q);
    Matrix rotation;
    Matrix translation;
    Matrix pose;
    D3DXMatrixRotationQuaternion(&rotation, &orientation);
    D3DXMatrixTranslation(&translation, float(p[0]), float(p[1]), float(p[2]));
    return *D3DXMatrixMultiply(&pose, &rotation, &translation);
}

// The size of the wire box that outlines the geom; false for a class that has
// none (planes among them).
bool OutlineExtents(dGeomID geom, Vector3& extents)
{
    switch (dGeomGetClass(geom))
    {
    case dSphereClass:
    {
        float d = 2.0f * float(dGeomSphereGetRadius(geom));
        extents = Vector3(d, d, d);
        return true;
    }
    case dBoxClass:
    {
        dVector3 lengths;
        dGeomBoxGetLengths(geom, lengths);
        extents = Vector3(float(lengths[0]), float(lengths[1]), float(lengths[2]));
        return true;
    }
    case dCCylinderClass:
    {
        dReal radius = 0;
        dReal length = 0;
        dGeomCCylinderGetParams(geom, &radius, &length);
        extents = Vector3(2.0f * float(radius), 2.0f * float(radius), float(length));
        return true;
    }
    default:
        return false;
    }
}

// ODE's reports as one log line each: the kind, its number and its text.
// Returns the line for a handler that also writes it elsewhere.
std::string LogOdeReport(const char* kind, int number, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format ? format : "", arguments);
    std::string line = std::string(kind) + " " + std::to_string(number) + ": " + text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    line += '\n';
    Log::Printf(Log::Instance(), "%s", line.c_str());
    return line;
}

// ODE's messages by their number: a pile of bodies can make ODE repeat one
// many times a step.
std::map<int, WarningThrottle> g_messageThrottles;

void ReportUnwritten(int number, WarningThrottle& throttle)
{
    const uint32_t unwritten = throttle.TakeUnwarned();
    if (unwritten > 0)
        Log::Printf(Log::Instance(), "ODE Message %d: %u more in the last second, not written\n",
                    number, unwritten);
}

// Every count still held back, written now: the world is going, and with it
// the frames that would have written them.
void ReportAllUnwritten()
{
    for (auto& [number, throttle] : g_messageThrottles)
        ReportUnwritten(number, throttle);
}

void OdeMessage(int number, const char* format, va_list arguments)
{
    WarningThrottle& throttle = g_messageThrottles[number];
    if (!throttle.Warn(GetTickCount()))
        return;
    ReportUnwritten(number, throttle);
    LogOdeReport("ODE Message", number, format, arguments);
}

// ODE ends the program when an error or debug handler returns (it exits or
// aborts): the line goes to the terminal too, where the player looks first.
// The log file is unbuffered, so the line is in it before the end.
void OdeError(int number, const char* format, va_list arguments)
{
    std::fputs(LogOdeReport("ODE Error", number, format, arguments).c_str(), stderr);
}

void OdeDebug(int number, const char* format, va_list arguments)
{
    std::fputs(LogOdeReport("ODE INTERNAL ERROR", number, format, arguments).c_str(), stderr);
}
// Keeps the first of contacts that repeat one another: the same point and
// normal. ODE's box against box can name one point twice, and two equal rows
// leave the exact solver a tie it fails on ("LCP internal error"). Returns the
// count kept, moved to the front of the array.
int DropRepeatedContacts(dContact* contacts, int count)
{
    auto near = [](const dReal* a, const dReal* b, dReal tolerance)
    {
        return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
               std::fabs(a[2] - b[2]) <= tolerance;
    };
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const dContactGeom& contact = contacts[i].geom;
        bool repeated = false;
        for (int j = 0; j < kept && !repeated; ++j)
        {
            const dContactGeom& earlier = contacts[j].geom;
            repeated =
                near(contact.pos, earlier.pos, 1e-6) && near(contact.normal, earlier.normal, 1e-9);
        }
        if (!repeated)
            contacts[kept++].geom = contact;
    }
    return kept;
}

constexpr double kGoldenRatio = 0.6180339887498949;

// The surface of a contact between bodies of these kinds (kOther for the
// ground and standing boxes, which have no body). A contact that holds a
// dynamic box has friction proportional to its load: a crate slides on the
// ground, on another crate and under the tank's wheels by its weight and what
// presses on it. Every other contact (the tank on the ground or on a standing
// box) grips with the fixed kFriction, whatever the load.
dSurfaceParameters ContactSurface(Physics::BodyKind kind1, Physics::BodyKind kind2)
{
    dSurfaceParameters surface;
    std::memset(&surface, 0, sizeof(surface));
    surface.mode = dContactSoftCFM;
    surface.soft_cfm = dReal(Physics::kContactCfm);
    if (kind1 == Physics::BodyKind::kBox || kind2 == Physics::BodyKind::kBox)
    {
        surface.mode |= dContactApprox1;
        surface.mu = dReal(Physics::kBoxFriction);
    }
    else
    {
        surface.mu = dReal(Physics::kFriction);
    }
    return surface;
}

// Sets a contact's own give and friction from `spread`, a number in [0, 1)
// that differs from contact to contact of a step.
void SpreadContact(dSurfaceParameters& surface, double spread)
{
    surface.soft_cfm *= dReal(1.0 + spread);
    surface.mu *= dReal(1.0 + Physics::kFrictionSpread * spread);
}
} // namespace

FrameSlices::FrameSlices(float frameTime)
    : left(std::isfinite(frameTime) && frameTime > 0.0f
               ? std::min(frameTime, Physics::kLongestFrame)
               : 0.0f)
{
}

bool FrameSlices::Next(float& length)
{
    if (!(left > 0.0f))
        return false;
    // Float arithmetic on purpose: a frame of 0.1 s leaves exactly one
    // step's length after the first slice, so it takes two slices, not three.
    if (left > Physics::kStepLength && left - Physics::kStepLength >= Physics::kShortestRemainder)
    {
        length = Physics::kStepLength;
        left -= Physics::kStepLength;
        return true;
    }
    length = left;
    left = 0.0f;
    return true;
}

Physics* Physics::Instance()
{
    static Physics physics;
    return &physics;
}

Physics::~Physics() = default;

void Physics::Init()
{
    if (world)
        return;
    dSetMessageHandler(&OdeMessage);
    dSetErrorHandler(&OdeError);
    dSetDebugHandler(&OdeDebug);
    if (!dInitODE2(0) || !dAllocateODEDataForThread(dAllocateMaskAll))
    {
        Log::Printf(Log::Instance(), "Physics::Init() > dInitODE2() failed.\n");
        return;
    }
    g_messageThrottles.clear();
    // The iterative solver takes the constraints in an order drawn from
    // ODE's one random sequence: restarted here, each world plays out alike.
    dRandSetSeed(0);
    spread = 0.0;
    world = dWorldCreate();
    space = dHashSpaceCreate(nullptr);
    contactGroup = dJointGroupCreate(0);
    dWorldSetGravity(world, 0, dReal(-9.81f), 0);
    dWorldSetContactMaxCorrectingVel(world, dReal(kMaxCorrectingSpeed));
    dWorldSetQuickStepNumIterations(world, kIterations);
    // The ground everything stands on: the space holds it, nothing reads it.
    dCreatePlane(space, 0, 1, 0, 0);
    ++generation;
}

void Physics::Shutdown()
{
    if (!world)
        return;
    for (SmartPtr<RigidBody>& rigidBody : bodies)
    {
        rigidBody->body = nullptr;
        rigidBody->geoms.clear();
    }
    bodies.clear();
    dJointGroupDestroy(contactGroup);
    // The space takes its geoms with it, the world its bodies and joints.
    dSpaceDestroy(space);
    dWorldDestroy(world);
    dCloseODE();
    ReportAllUnwritten();
    records.clear();
    exactBodies.clear();
    iterativeBodies.clear();
    contactGroup = nullptr;
    space = nullptr;
    world = nullptr;
}

void Physics::Update()
{
    if (!world)
        return;
    const DWORD now = GetTickCount();
    for (auto& [number, throttle] : g_messageThrottles)
    {
        if (throttle.IsReportDue(now))
            ReportUnwritten(number, throttle);
    }
    FrameSlices slices(Timer::Instance()->GetFrameTime());
    float length = 0.0f;
    while (slices.Next(length))
        Step(length);
}

void Physics::Step(float length)
{
    // ODE refuses a step of zero or less.
    if (!world || !(length > 0.0f))
        return;
    deepBodies.clear();
    dSpaceCollide(space, nullptr, &Physics::NearCallback);
    SortGroups();
    // A world of one kind of group takes one step; a mixed one takes one of
    // each kind, each holding the other kind's bodies still.
    if (!iterativeBodies.empty())
        StepHolding(exactBodies, Solver::kIterative, length);
    if (!exactBodies.empty() || iterativeBodies.empty())
        StepHolding(iterativeBodies, Solver::kExact, length);
    dJointGroupEmpty(contactGroup);
    worldTime += length;
}

void Physics::StepHolding(const std::vector<dBodyID>& held, Solver solver, float length)
{
    // ODE steps the enabled bodies and the joints between them. No joint
    // joins two groups, so a disabled group is neither moved nor woken.
    for (dBodyID body : held)
        dBodyDisable(body);
    if (solver == Solver::kExact)
        dWorldStep(world, dReal(length));
    else
        dWorldQuickStep(world, dReal(length));
    for (dBodyID body : held)
        dBodyEnable(body);
}

Physics::Solver Physics::GetSolver(dBodyID body) const
{
    return std::find(iterativeBodies.begin(), iterativeBodies.end(), body) != iterativeBodies.end()
               ? Solver::kIterative
               : Solver::kExact;
}

void Physics::SortGroups()
{
    exactBodies.clear();
    iterativeBodies.clear();
    largestGroup = 0;
    // Records with nothing left to keep go once their holds run out; the
    // records of bodies destroyed behind Physics' back go when a body takes
    // their place.
    for (auto record = records.begin(); record != records.end();)
    {
        const bool keep = record->second.owned || record->second.heldUntil > worldTime;
        record = keep ? std::next(record) : records.erase(record);
    }
    if (!space)
        return;
    // Groups start from the bodies of the space's geoms; a body without a
    // geom is reached through its joints, or as one its owner made.
    seenBodies.clear();
    const int geoms = dSpaceGetNumGeoms(space);
    for (int i = 0; i < geoms; ++i)
    {
        dBodyID start = dGeomGetBody(dSpaceGetGeom(space, i));
        if (start && seenBodies.insert(start).second)
            SortGroupFrom(start);
    }
    // Sorting may add and drop records: the bodies are gathered first.
    std::vector<dBodyID> unseen;
    for (const auto& [body, record] : records)
    {
        if (record.owned && seenBodies.count(body) == 0)
            unseen.push_back(body);
    }
    for (dBodyID body : unseen)
    {
        if (seenBodies.insert(body).second)
            SortGroupFrom(body);
    }
}

void Physics::SortGroupFrom(dBodyID start)
{
    int joints = 0;
    bool deep = false;
    groupBodies.clear();
    groupQueue.assign(1, start);
    while (!groupQueue.empty())
    {
        dBodyID body = groupQueue.back();
        groupQueue.pop_back();
        groupBodies.push_back(body);
        deep = deep || deepBodies.count(body) > 0;
        const int count = dBodyGetNumJoints(body);
        for (int j = 0; j < count; ++j)
        {
            dJointID joint = dBodyGetJoint(body, j);
            if (!dJointIsEnabled(joint))
                continue;
            dBodyID first = dJointGetBody(joint, 0);
            dBodyID second = dJointGetBody(joint, 1);
            if (!first)
                std::swap(first, second);
            // Each joint once: from its first body.
            if (body == first)
                ++joints;
            dBodyID other = body == first ? second : first;
            if (other && seenBodies.insert(other).second)
                groupQueue.push_back(other);
        }
    }
    largestGroup = std::max(largestGroup, joints);
    std::vector<dBodyID>& solved =
        NeedsIterative(joints > kMaxExactGroup || deep) ? iterativeBodies : exactBodies;
    solved.insert(solved.end(), groupBodies.begin(), groupBodies.end());
}

bool Physics::NeedsIterative(bool now)
{
    if (now)
    {
        for (dBodyID body : groupBodies)
            Record(body).heldUntil = worldTime + kIterativeHold;
        return true;
    }
    for (dBodyID body : groupBodies)
    {
        const BodyRecord* record = FindRecord(body);
        if (record && record->heldUntil > worldTime)
            return true;
    }
    return false;
}

Physics::BodyRecord* Physics::FindRecord(dBodyID body)
{
    auto found = records.find(body);
    if (found == records.end())
        return nullptr;
    if (dBodyGetData(body) == &found->second)
        return &found->second;
    records.erase(found);
    return nullptr;
}

Physics::BodyRecord& Physics::Record(dBodyID body)
{
    if (BodyRecord* record = FindRecord(body))
        return *record;
    BodyRecord& record = records[body];
    dBodySetData(body, &record);
    return record;
}

dBodyID Physics::AddOdeBody(BodyKind kind)
{
    if (!world)
        return nullptr;
    dBodyID body = dBodyCreate(world);
    BodyRecord& record = Record(body);
    record.kind = kind;
    record.owned = true;
    return body;
}

void Physics::RemoveOdeBody(dBodyID body)
{
    if (!world || !body)
        return;
    // Whatever record the address holds is this body's or a stale one.
    records.erase(body);
    dBodyDestroy(body);
}

Physics::BodyKind Physics::GetBodyKind(dBodyID body)
{
    const BodyRecord* record = body ? FindRecord(body) : nullptr;
    return record ? record->kind : BodyKind::kOther;
}

void Physics::NearCallback(void*, dGeomID o1, dGeomID o2)
{
    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    if (b1 && b2 && dAreConnected(b1, b2))
        return;
    // A contact between two static geoms would hold nothing.
    if (!b1 && !b2)
        return;

    dContact contacts[kMaxContacts];
    memset(contacts, 0, sizeof(contacts));
    int count = dCollide(o1, o2, kMaxContacts, &contacts[0].geom, sizeof(dContact));
    count = DropRepeatedContacts(contacts, count);
    Physics* physics = Instance();
    const dSurfaceParameters surface =
        ContactSurface(physics->GetBodyKind(b1), physics->GetBodyKind(b2));
    for (int i = 0; i < count; ++i)
    {
        if (b1 && b2 && contacts[i].geom.depth > dReal(kMaxExactOverlap))
        {
            physics->deepBodies.insert(b1);
            physics->deepBodies.insert(b2);
        }
        contacts[i].surface = surface;
        // Steps through [0, 1) by the golden ratio: no two contacts of a
        // step alike.
        physics->spread = std::fmod(physics->spread + kGoldenRatio, 1.0);
        SpreadContact(contacts[i].surface, physics->spread);
        dJointID joint = dJointCreateContact(physics->world, physics->contactGroup, &contacts[i]);
        // Some ODE builds name a transform's inner geom in the contact, and
        // that geom has no body: the bodies are those of the geoms handed over.
        dJointAttach(joint, b1, b2);
    }
}

bool Physics::IsWithinBound(float coordinate)
{
    return std::fabs(coordinate) <= kWorldBound;
}

bool Physics::IsWithinBound(const Vector3& point)
{
    return IsWithinBound(point.x) && IsWithinBound(point.y) && IsWithinBound(point.z);
}

bool Physics::HoldsModelBox(const Vector3& boxMin, const Vector3& boxMax)
{
    const Vector3 lengths = boxMax - boxMin;
    return IsWithinBound(boxMin) && IsWithinBound(boxMax) && lengths.x <= kWorldBound &&
           lengths.y <= kWorldBound && lengths.z <= kWorldBound;
}

void Physics::DebugDraw(IDirect3DDevice9* device)
{
    if (!device)
        return;
    GetOutlines(outlineScratch);
    for (const Outline& outline : outlineScratch)
    {
        device->SetTransform(D3DTS_WORLD, AsD3DMatrix(outline.pose));
        Video::Instance().DrawBox(outline.extents * -0.5f, outline.extents * 0.5f, kDebugColor);
    }
}

void Physics::GetOutlines(std::vector<Outline>& outlines) const
{
    outlines.clear();
    if (!space)
        return;
    int count = dSpaceGetNumGeoms(space);
    for (int i = 0; i < count; ++i)
    {
        dGeomID geom = dSpaceGetGeom(space, i);
        dGeomID outlined = geom;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // A transform (deprecated in this ODE, still made by RigidBody) is
        // outlined by its inner geom.
        if (dGeomGetClass(geom) == dGeomTransformClass)
            outlined = dGeomTransformGetGeom(geom);
#pragma GCC diagnostic pop
        Vector3 extents;
        if (!outlined || !OutlineExtents(outlined, extents))
            continue;
        Matrix pose = GeomPose(outlined);
        if (outlined != geom)
            pose = pose * GeomPose(geom);
        outlines.push_back({pose, extents});
    }
}

RigidBody* Physics::CreateBody(bool withBody)
{
    RigidBody* rigidBody = new RigidBody(withBody);
    bodies.push_back(SmartPtr<RigidBody>(rigidBody));
    return rigidBody;
}

void Physics::DestroyBody(RigidBody* rigidBody)
{
    bodies.erase(std::remove_if(bodies.begin(), bodies.end(),
                                [rigidBody](const SmartPtr<RigidBody>& body)
                                { return body.Get() == rigidBody; }),
                 bodies.end());
}
