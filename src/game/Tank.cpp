/*
 * Builds a tank scene node with a torso and gun, and a physical body in the ODE world: a box
 * chassis with two rows of sphere wheels hinged to it. Only one physical tank exists at a time,
 * held in file globals with the owning Tank and the Physics generation it was built in, so handles
 * from a world that has since shut down are never touched. Create replaces any earlier physical
 * tank before building a new one. Each Update copies the chassis pose into the node, moves the
 * torso and gun from the input flags, spins the wheels from the drive flags and rebuilds the
 * matrices. Fire launches a shell and a muzzle flash from the gun's last world matrix.
 */
#include "game/Tank.h"

#include "core/Log.h"
#include "physics/OdePose.h"
#include "physics/Physics.h"
#include "scene/ParticleSystem.h"
#include "scene/Projectile.h"
#include "scene/SceneGraph.h"
#include "video/ResourceManager.h"

#include <ode/ode.h>

namespace
{
// The physical tank: one at a time stands in the world, the one created last.
TankBodies g_bodies;
// The tank whose node follows the chassis, and the Physics generation its
// handles belong to.
const Tank* g_owner = nullptr;
// Compared with Physics::IsLive, so that handles made before a Shutdown and Init are treated as
// gone.
int g_generation = 0;

// The torso's offset from the tank node; kGunOffset is the gun's offset from the torso, since
// NewPart hangs the gun on the torso.
const Vector3 kTorsoOffset(0.0f, 2.239f, -0.523f);
const Vector3 kGunOffset(0.0f, 0.263f, 1.687f);
// The wheel centres sit this far above the bottom of the body model's box.
constexpr float kWheelLift = 0.4f;
// Muzzle and aim point in gun space: the shell's velocity is their difference.
const Vector3 kMuzzle(0.0f, 0.0f, 5.5f);
// Without scale in the gun's matrix, the difference is 100 units along the gun's z, so the shell
// starts at 100 units per second in the aim direction.
const Vector3 kAim(0.0f, 0.0f, 105.5f);

// False when no chassis was built, or when its world is no longer the live one, because that
// world's bodies were freed with it.
bool HandlesAlive()
{
    return g_bodies.chassisBody && Physics::Instance()->IsLive(g_generation);
}

// Removes the physical tank from the world it was built in, if that stands.
void DestroyBodies()
{
    // When the world is gone, ODE has already freed these, so only the globals are reset.
    if (HandlesAlive())
    {
        Physics* physics = Physics::Instance();
        for (int i = 0; i < kTankWheelsPerRow; ++i)
        {
            dJointDestroy(g_bodies.leftHinges[i]);
            dJointDestroy(g_bodies.rightHinges[i]);
            dGeomDestroy(g_bodies.leftWheelGeoms[i]);
            dGeomDestroy(g_bodies.rightWheelGeoms[i]);
            // RemoveOdeBody also erases Physics' record for the body, which a plain dBodyDestroy
            // would leave behind.
            physics->RemoveOdeBody(g_bodies.leftWheelBodies[i]);
            physics->RemoveOdeBody(g_bodies.rightWheelBodies[i]);
        }
        dGeomDestroy(g_bodies.chassisGeom);
        physics->RemoveOdeBody(g_bodies.chassisBody);
    }
    g_bodies = TankBodies();
    g_owner = nullptr;
}

// A 50 kg sphere wheel at the point, hinged to the chassis about x.
void MakeWheel(Physics* physics, const Vector3& at, dBodyID& body, dGeomID& geom, dJointID& hinge)
{
    // The kVehicle kind gives the wheel the fixed vehicle friction, unless the other body is a
    // box.
    body = physics->AddOdeBody(Physics::BodyKind::kVehicle);
    geom = dCreateSphere(physics->GetSpace(), dReal(Tank::kWheelRadius));
    dGeomSetBody(geom, body);
    dBodySetPosition(body, dReal(at.x), dReal(at.y), dReal(at.z));
    dMass mass;
    dMassSetZero(&mass);
    dMassSetSphereTotal(&mass, dReal(Tank::kWheelMass), dReal(Tank::kWheelRadius));
    dBodySetMass(body, &mass);

    // With no joint group, the hinge lasts until DestroyBodies; the axis is world x, taken while
    // the chassis is still unrotated.
    hinge = dJointCreateHinge(physics->GetWorld(), nullptr);
    dJointAttach(hinge, g_bodies.chassisBody, body);
    dJointSetHingeAnchor(hinge, dReal(at.x), dReal(at.y), dReal(at.z));
    dJointSetHingeAxis(hinge, dReal(1), dReal(0), dReal(0));
}

// Lengths below the minimum (and NaN) become the minimum.
float ChassisLength(float length)
{
    // NaN fails the comparison, so it takes the minimum as well.
    return length >= Tank::kMinChassisLength ? length : Tank::kMinChassisLength;
}

StaticModel* NewPart(const char* modelName, const Vector3& offset, SceneNode* parent)
{
    StaticModel* part = new StaticModel(modelName);
    part->position = offset;
    parent->AddChild(part);
    return part;
}
} // namespace

Tank::~Tank()
{
    // Clearing this stops a later Tank at the same address from claiming the bodies, which stay in
    // the world.
    if (g_owner == this)
        g_owner = nullptr;
}

bool Tank::HasBodies() const
{
    return g_owner == this && HandlesAlive();
}

dBodyID Tank::GetChassisBody()
{
    // Unlike HasBodies, this does not check the owner, so any Tank can reach the current chassis.
    return HandlesAlive() ? g_bodies.chassisBody : nullptr;
}

void Tank::SetChassisPose(const Vector3& position, const Quaternion& orientation)
{
    dBodyID chassis = GetChassisBody();
    if (!chassis)
        return;
    dBodySetPosition(chassis, dReal(position.x), dReal(position.y), dReal(position.z));
    dQuaternion q;
    QuaternionToOde(orientation, q);
    dBodySetQuaternion(chassis, q);
}

const TankBodies& Tank::GetBodies()
{
    return g_bodies;
}

void Tank::Create()
{
    // When the model fails to load, the bounds keep their earlier values.
    model = ResourceManager::Instance().GetModel(kBodyModel);
    if (model)
    {
        boundsMin = model->boxMin;
        boundsMax = model->boxMax;
    }
    torso = NewPart(kTorsoModel, kTorsoOffset, this);
    gun = NewPart(kGunModel, kGunOffset, torso.Get());

    Vector3 size = boundsMax - boundsMin;
    Vector3 p = position;
    Physics* physics = Physics::Instance();
    // Runs before the checks, so an earlier tank's bodies are removed even when this call builds
    // none.
    DestroyBodies();
    if (!physics->GetWorld())
        return;
    // The wheels stand at the corners of the body model's box around the
    // position: both must lie where the world holds bodies.
    if (!Physics::IsWithinBound(p))
    {
        Log::Printf(Log::Instance(),
                    "Tank::Create() - position (%g, %g, %g) is further out than %g, no chassis "
                    "or wheels made.\n",
                    double(p.x), double(p.y), double(p.z), double(Physics::kWorldBound));
        return;
    }
    if (!Physics::HoldsModelBox(boundsMin, boundsMax))
    {
        Log::Printf(Log::Instance(),
                    "Tank::Create() - model %s is too large or too far out (beyond %g), no "
                    "chassis or wheels made.\n",
                    kBodyModel, double(Physics::kWorldBound));
        return;
    }

    // Narrower than the model by 1 in x and y, but full length in z: a 4 by 3 by 8 box gives a 3
    // by 2 by 8 chassis before clamping.
    Vector3 lengths(size.x - 1.0f, size.y - 1.0f, size.z);
    Vector3 clamped(ChassisLength(lengths.x), ChassisLength(lengths.y), ChassisLength(lengths.z));
    if (clamped.x != lengths.x || clamped.y != lengths.y || clamped.z != lengths.z)
    {
        Log::Printf(Log::Instance(),
                    "Tank::Create() - model %s too small for the chassis, box lengths clamped "
                    "to at least %g.\n",
                    kBodyModel, double(kMinChassisLength));
    }
    g_bodies.chassisBody = physics->AddOdeBody(Physics::BodyKind::kVehicle);
    g_bodies.chassisGeom =
        dCreateBox(physics->GetSpace(), dReal(clamped.x), dReal(clamped.y), dReal(clamped.z));
    dGeomSetBody(g_bodies.chassisGeom, g_bodies.chassisBody);
    dBodySetPosition(g_bodies.chassisBody, dReal(p.x), dReal(p.y), dReal(p.z));
    dMass mass;
    dMassSetZero(&mass);
    dMassSetBoxTotal(&mass, dReal(kChassisMass), dReal(clamped.x), dReal(clamped.y),
                     dReal(clamped.z));
    dBodySetMass(g_bodies.chassisBody, &mass);

    // Each row runs evenly from the back of the box (i = 0) to its front.
    float wheelY = p.y - size.y / 2.0f + kWheelLift;
    for (int i = 0; i < kTankWheelsPerRow; ++i)
    {
        // Needs at least two wheels per row to avoid a division by zero. With 4 wheels and size.z
        // 9, the offsets from p.z are -4.5, -1.5, 1.5 and 4.5.
        float z = p.z - size.z / 2.0f + float(i) * size.z / float(kTankWheelsPerRow - 1);
        MakeWheel(physics, Vector3(p.x - size.x / 2.0f, wheelY, z), g_bodies.leftWheelBodies[i],
                  g_bodies.leftWheelGeoms[i], g_bodies.leftHinges[i]);
        MakeWheel(physics, Vector3(p.x + size.x / 2.0f, wheelY, z), g_bodies.rightWheelBodies[i],
                  g_bodies.rightWheelGeoms[i], g_bodies.rightHinges[i]);
    }
    // Set only once every body and joint exists, so a Create that returns early leaves no owner.
    g_owner = this;
    g_generation = physics->GetGeneration();
}

void Tank::Update(float dt)
{
    // Also checks the owner: a Tank that does not own the bodies keeps its own pose and never
    // drives them.
    bool physical = HasBodies();
    if (physical)
        PoseAroundCentre(*this, dBodyGetPosition(g_bodies.chassisBody),
                         dBodyGetQuaternion(g_bodies.chassisBody), boundsMin, boundsMax);

    if (torsoLeft)
        torsoYaw -= dt * torsoRate;
    if (torsoRight)
        torsoYaw += dt * torsoRate;
    if (gunUp)
        gunPitch -= dt * gunRate;
    if (gunDown)
        gunPitch += dt * gunRate;
    // Keeps the pitch in [kGunPitchMin, 0]; gunUp lowers the value.
    if (gunPitch < kGunPitchMin)
        gunPitch = kGunPitchMin;
    else if (gunPitch > 0.0f)
        gunPitch = 0.0f;

    // The hinge axis as the traversal left it, before this update's pose.
    Vector3 axis = Vector3(1.0f, 0.0f, 0.0f).TransformNormal(worldMatrix);
    // Reset every frame, so with no key pressed the wheels are set to a standstill. Forward with
    // turnLeft gives left = kDriveSpeed - kTurnSpeed and right = kDriveSpeed + kTurnSpeed.
    leftSpeed = rightSpeed = 0.0f;
    if (driveForward)
    {
        leftSpeed += kDriveSpeed;
        rightSpeed += kDriveSpeed;
    }
    if (driveBackward)
    {
        leftSpeed -= kDriveSpeed;
        rightSpeed -= kDriveSpeed;
    }
    if (turnLeft)
    {
        rightSpeed += kTurnSpeed;
        leftSpeed -= kTurnSpeed;
    }
    if (turnRight)
    {
        rightSpeed -= kTurnSpeed;
        leftSpeed += kTurnSpeed;
    }
    if (physical)
    {
        Vector3 left = axis * leftSpeed;
        Vector3 right = axis * rightSpeed;
        for (int i = 0; i < kTankWheelsPerRow; ++i)
        {
            // Set directly every frame, which overrides the spin the last step left on the wheels.
            dBodySetAngularVel(g_bodies.leftWheelBodies[i], dReal(left.x), dReal(left.y),
                               dReal(left.z));
            dBodySetAngularVel(g_bodies.rightWheelBodies[i], dReal(right.x), dReal(right.y),
                               dReal(right.z));
        }
    }

    // Yaw about the torso's y and pitch about the gun's x, each relative to its parent.
    if (torso)
        torso->orientation = Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), torsoYaw);
    if (gun)
        gun->orientation = Quaternion::FromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), gunPitch);

    // This frame draws (and the children hang from) the chassis pose after
    // this frame's physics step.
    RebuildMatrices();
}

void Tank::Fire()
{
    if (!gun)
        return;
    SceneNode* root = MainSceneGraph.GetRoot();
    // Uses the gun's matrix from the last RebuildMatrices, so a Fire between updates aims as the
    // last frame drew.
    Vector3 muzzle = kMuzzle.TransformCoord(gun->worldMatrix);
    Vector3 aim = kAim.TransformCoord(gun->worldMatrix);

    Projectile* shell = new Projectile();
    shell->position = muzzle;
    shell->velocity = aim - muzzle;
    root->AddChild(shell);

    ParticleSystem* flash = new ParticleSystem();
    flash->texture = ResourceManager::Instance().GetTexture("data/textures/smoke.png");
    flash->interval = 2000;
    flash->fade = 2.0f;
    flash->growthMin = 0.02f;
    flash->growthMax = 0.04f;
    flash->gravity = 0.0f;
    // Both particles are emitted by hand before emission is stopped below.
    Particle* fire = flash->Emit();
    fire->position = muzzle;
    fire->size = 4.0f;
    fire->colour = Color3(1.0f, 1.0f, 0.2f);
    Particle* smoke = flash->Emit();
    smoke->position = muzzle + Vector3(0.2f, 0.2f, 0.2f);
    smoke->size = 5.0f;
    smoke->life = 0.8f;
    smoke->colour = Color3(0.0f, 0.0f, 0.0f);
    root->AddChild(flash);
    flash->StopEmitting();
}
