/*
 * Ties a level obstacle's model to an ODE box geom. Load sizes the geom from the model's bounding
 * box and, for a dynamic box, hangs it on a body made through Physics. After each physics step,
 * Update copies the geom's pose back onto the node, so Render and IntersectSegment work from the
 * stepped pose. Render culls by the geom's world box; IntersectSegment first rejects by that box,
 * then tests the six face planes. Overlap asks ODE's collider for the deepest contact. Unload must
 * run while the world that made the geom still stands.
 */
#include "physics/PhysicsBox.h"

#include "core/Log.h"
#include "math/BoundingBox.h"
#include "math/Intersection.h"
#include "math/Plane.h"
#include "math/RayHit.h"
#include "physics/OdePose.h"
#include "physics/Physics.h"
#include "scene/Camera.h"
#include "video/ResourceManager.h"
#include "video/Video.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

namespace
{
bool IsPositive(float length)
{
    // NaN and infinity fail isfinite, so a NaN corner counts as no volume, and so does an inverted
    // box, whose lengths are negative.
    return std::isfinite(length) && length > 0.0f;
}

// The geom's axis-aligned box in world space.
BoundingBox WorldBox(dGeomID geom)
{
    dReal aabb[6];
    // dGeomGetAABB fills min x, max x, min y, max y, min z and max z in that order, hence the
    // interleaved indices below.
    dGeomGetAABB(geom, aabb);
    return BoundingBox(Vector3(float(aabb[0]), float(aabb[2]), float(aabb[4])),
                       Vector3(float(aabb[1]), float(aabb[3]), float(aabb[5])));
}
} // namespace

PhysicsBox::~PhysicsBox()
{
    model = nullptr;
}

void PhysicsBox::Load(const char* modelName, bool dynamic)
{
    model = ResourceManager::Instance().GetModel(modelName);
    if (!model)
        return;
    boxMin = model->boxMin;
    boxMax = model->boxMax;
    Vector3 lengths = boxMax - boxMin;
    // A model that failed to load has an empty box and one without vertices
    // the importer's inverted one; ODE takes neither.
    if (!IsPositive(lengths.x) || !IsPositive(lengths.y) || !IsPositive(lengths.z))
    {
        Log::Printf(Log::Instance(), "PhysicsBox::Load() - model %s has no volume, no box made.\n",
                    modelName ? modelName : "");
        return;
    }
    if (!Physics::HoldsModelBox(boxMin, boxMax))
    {
        Log::Printf(Log::Instance(),
                    "PhysicsBox::Load() - model %s is too large or too far out (beyond %g), no "
                    "box made.\n",
                    modelName ? modelName : "", double(Physics::kWorldBound));
        return;
    }
    Physics* physics = Physics::Instance();
    // A bad model is logged even when no world stands; without a world, no geom or body is made.
    if (!physics->GetWorld())
        return;
    geom = dCreateBox(physics->GetSpace(), dReal(lengths.x), dReal(lengths.y), dReal(lengths.z));
    if (dynamic)
    {
        // ODE's default mass for a new body is kept.
        body = physics->AddOdeBody(Physics::BodyKind::kBox);
        // Once attached, the geom follows the body, so the position set next moves the body as
        // well and places both at the node's position.
        dGeomSetBody(geom, body);
    }
    dGeomSetPosition(geom, dReal(position.x), dReal(position.y), dReal(position.z));
}

void PhysicsBox::Unload()
{
    // After Shutdown has closed ODE the handles are dead, so they are only dropped. For a static
    // box, body is null here.
    if (geom && Physics::Instance()->GetWorld())
    {
        dGeomDestroy(geom);
        Physics::Instance()->RemoveOdeBody(body);
    }
    geom = nullptr;
    body = nullptr;
}

void PhysicsBox::SetPosition(const Vector3& p)
{
    if (geom)
        dGeomSetPosition(geom, dReal(p.x), dReal(p.y), dReal(p.z));
}

void PhysicsBox::SetRotation(const Quaternion& q)
{
    if (!geom)
        return;
    dQuaternion ode;
    QuaternionToOde(q, ode);
    dGeomSetQuaternion(geom, ode);
}

void PhysicsBox::Update(float)
{
    if (!geom)
        return;
    dQuaternion q;
    dGeomGetQuaternion(geom, q);
    // The geom's position is the centre of the model's box; PoseAroundCentre turns that centre
    // pose into the node's pose, using boxMin and boxMax.
    PoseAroundCentre(*this, dGeomGetPosition(geom), q, boxMin, boxMax);
    // Drawn and hit where this frame's physics step left it.
    RebuildMatrices();
}

void PhysicsBox::Render(IDirect3DDevice9* device)
{
    if (!geom || !model)
        return;
    BoundingBox box = WorldBox(geom);
    Camera* camera = Video::Instance().camera.Get();
    // With no camera the model is drawn uncut.
    if (camera && !camera->frustum.IsBoxVisible(box.min, box.max))
        return;
    model->Render(device);
}

void PhysicsBox::IntersectSegment(const Vector3& start, const Vector3& end, RayHit& hit)
{
    if (!geom)
        return;
    BoundingBox segment;
    // A quick rejection: a segment whose own bounding box misses the geom's world box cannot enter
    // the box.
    segment.SetFromPoints(start, end);
    if (!segment.Intersects(WorldBox(geom)))
        return;

    // These are opposite corners of the box in world space, and each lies on three faces. c0
    // carries the min faces, whose outward normals are the negated turned axes, and c1 carries the
    // max faces.
    Vector3 c0 = boxMin.TransformCoord(worldMatrix);
    Vector3 c1 = boxMax.TransformCoord(worldMatrix);
    const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    Plane faces[6];
    for (int i = 0; i < 3; ++i)
    {
        Vector3 turned = axes[i].TransformNormal(worldMatrix);
        faces[i].Set(c0, -turned);
        faces[i + 3].Set(c1, turned);
    }

    int nearest = -1;
    // Starting from hit.distance means only a face nearer than any hit already held can win. For
    // example, with a box spanning 0 to 1 and a segment from (-1,0.5,0.5) to (2,0.5,0.5), the
    // min-x face gives t=1/3 and the max-x face gives t=2/3, so 1/3 is kept.
    float nearestT = hit.distance;
    Vector3 delta = end - start;
    for (int i = 0; i < 6; ++i)
    {
        float t = RayPlaneParameter(start, end, faces[i].point, faces[i].normal);
        if (!(t > 0.0f && t < 1.0f && t < nearestT))
            continue;
        Vector3 point = start + delta * t;
        bool onSurface = true;
        // A point on plane i counts only when it is on or behind every other face plane, that is,
        // on the box's surface.
        for (int j = 0; j < 6 && onSurface; ++j)
            onSurface = j == i || faces[j].SignedDistance(point) <= 0.0f;
        if (onSurface)
        {
            nearest = i;
            nearestT = t;
        }
    }
    if (nearest < 0)
        return;
    hit.object = this;
    hit.normal = faces[nearest].normal;
    hit.point = start + delta * nearestT;
    hit.distance = nearestT;
}

float PhysicsBox::Overlap(const PhysicsBox& other) const
{
    // -1 means no overlap, and a box is not measured against itself.
    if (!geom || !other.geom || geom == other.geom)
        return -1.0f;
    if (!WorldBox(geom).Intersects(WorldBox(other.geom)))
        return -1.0f;
    dContactGeom contacts[Physics::kMaxContacts];
    const int count =
        dCollide(geom, other.geom, Physics::kMaxContacts, contacts, sizeof(dContactGeom));
    // No contacts means the boxes are apart, giving -1; contacts of depth 0 (touching only) give
    // 0.
    float deepest = count > 0 ? 0.0f : -1.0f;
    for (int i = 0; i < count; ++i)
        deepest = std::max(deepest, float(contacts[i].depth));
    return deepest;
}
