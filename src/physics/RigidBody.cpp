/*
 * Wraps an optional ODE body together with its list of geoms. The constructor takes a body from
 * Physics when asked and a world stands, and records the world's generation so the destructor
 * removes the body only from the world that made it. The pose methods act on the body; without one
 * they act on the first geom; with neither they fall back to the origin and identity. The Add
 * methods place a geom at an offset: on a body they attach it through a geom transform or an
 * offset, so the body keeps its place, and without a body they position the geom in the space
 * directly.
 */
#include "physics/RigidBody.h"

#include "physics/OdePose.h"
#include "physics/Physics.h"

#include <ode/ode.h>

RigidBody::RigidBody(bool withBody)
{
    Physics* physics = Physics::Instance();
    generation = physics->GetGeneration();
    if (withBody && physics->GetWorld())
        body = physics->AddOdeBody(Physics::BodyKind::kOther);
}

RigidBody::~RigidBody()
{
    // A body of a world that Physics::Shutdown has destroyed is gone already.
    if (body && Physics::Instance()->IsLive(generation))
        Physics::Instance()->RemoveOdeBody(body);
}

void RigidBody::SetPosition(const Vector3& p)
{
    // A body carries all its attached geoms with it, while a bodiless RigidBody moves only its
    // first geom and leaves the others where they were placed.
    if (body)
        dBodySetPosition(body, dReal(p.x), dReal(p.y), dReal(p.z));
    else if (!geoms.empty())
        dGeomSetPosition(geoms[0], dReal(p.x), dReal(p.y), dReal(p.z));
}

Vector3 RigidBody::GetPosition() const
{
    if (body)
        return VectorFromOde(dBodyGetPosition(body));
    if (!geoms.empty())
        return VectorFromOde(dGeomGetPosition(geoms[0]));
    return Vector3();
}

void RigidBody::SetQuaternion(const Quaternion& q)
{
    dQuaternion ode;
    QuaternionToOde(q, ode);
    if (body)
        dBodySetQuaternion(body, ode);
    else if (!geoms.empty())
        dGeomSetQuaternion(geoms[0], ode);
}

Quaternion RigidBody::GetQuaternion() const
{
    if (body)
        return QuaternionFromOde(dBodyGetQuaternion(body));
    // Identity, returned when there is neither body nor geom.
    dQuaternion ode = {1, 0, 0, 0};
    if (!geoms.empty())
        dGeomGetQuaternion(geoms[0], ode);
    return QuaternionFromOde(ode);
}

void RigidBody::AddTransformed(dGeomID inner, const Vector3& offset, void* data)
{
// Geom transforms are deprecated in this ODE in favour of geom offsets; the
// bodies built here keep them, and the near callback and the debug draw read them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    dGeomID transform = dCreateGeomTransform(Physics::Instance()->GetSpace());
    // Info 1 makes contacts report the transform rather than the inner geom, and cleanup 1
    // destroys the inner geom along with the transform.
    dGeomTransformSetInfo(transform, 1);
    dGeomTransformSetCleanup(transform, 1);
    // The inner geom must be in no space, as AddBox and AddCappedCylinder make it. Its position is
    // relative to the transform, which sits at the body's origin once attached.
    dGeomSetPosition(inner, dReal(offset.x), dReal(offset.y), dReal(offset.z));
    dGeomTransformSetGeom(transform, inner);
    dGeomSetData(inner, data);
    // Both geoms carry the same user data, so whichever one a contact names yields the caller's
    // data.
    dGeomSetData(transform, data);
    dGeomSetBody(transform, body);
#pragma GCC diagnostic pop
    geoms.push_back(transform);
}

void RigidBody::AddPlaced(dGeomID geom, const Vector3& offset)
{
    dGeomSetPosition(geom, dReal(offset.x), dReal(offset.y), dReal(offset.z));
    geoms.push_back(geom);
}

void RigidBody::AddBox(const Vector3& offset, const Vector3& lengths, void* data)
{
    if (body)
    {
        AddTransformed(dCreateBox(nullptr, dReal(lengths.x), dReal(lengths.y), dReal(lengths.z)),
                       offset, data);
        return;
    }
    dGeomID box = dCreateBox(Physics::Instance()->GetSpace(), dReal(lengths.x), dReal(lengths.y),
                             dReal(lengths.z));
    dGeomSetData(box, data);
    AddPlaced(box, offset);
}

void RigidBody::AddSphere(const Vector3& offset, float radius)
{
    // The sphere goes straight into the space; since a sphere has no orientation, it needs no
    // transform on a body.
    dGeomID sphere = dCreateSphere(Physics::Instance()->GetSpace(), dReal(radius));
    if (!body)
    {
        AddPlaced(sphere, offset);
        return;
    }
    // Placing an attached geom would move its body: an offset keeps the body
    // where it is and the sphere where it belongs on it.
    dGeomSetBody(sphere, body);
    dGeomSetOffsetPosition(sphere, dReal(offset.x), dReal(offset.y), dReal(offset.z));
    geoms.push_back(sphere);
}

void RigidBody::AddCappedCylinder(const Vector3& offset, float radius, float length)
{
    if (!body)
    {
        AddPlaced(dCreateCCylinder(Physics::Instance()->GetSpace(), dReal(radius), dReal(length)),
                  offset);
        return;
    }
    // Created in no space, as a geom inside a transform must be; the static cylinder above keeps
    // ODE's z-aligned axis.
    dGeomID cylinder = dCreateCCylinder(nullptr, dReal(radius), dReal(length));
    dQuaternion turn;
    // A quarter turn about y maps the capsule's own z axis onto x.
    dQFromAxisAndAngle(turn, 0, 1, 0, dReal(1.5707964f));
    dGeomSetQuaternion(cylinder, turn);
    AddTransformed(cylinder, offset, nullptr);
}

void RigidBody::AddForce(const Vector3& force)
{
    // Forces and torques on a RigidBody without a body are dropped.
    if (body)
        dBodyAddForce(body, dReal(force.x), dReal(force.y), dReal(force.z));
}

void RigidBody::AddTorque(const Vector3& torque)
{
    if (body)
        dBodyAddTorque(body, dReal(torque.x), dReal(torque.y), dReal(torque.z));
}
