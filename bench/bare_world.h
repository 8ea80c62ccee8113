#pragma once
// The scene's physics as a plain Bullet world, for bench_play's "bare
// Bullet step": the same objects with the same Bullet settings as the
// engine's world (collision groups, the pairs it never makes, the wheel rays
// and suspensions, still scenery asleep), and the same motion. It is built
// from the level at the start of the run; each fixed step of the run,
// record() notes what moved the world (the kinematic bodies' and riding
// triggers' poses, the driven bodies' state and wheel inputs); afterwards
// replay() steps the bare world through those steps and times what a plain
// Bullet program has to do per step: place the kinematic objects, set the
// wheel forces, step.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace cb::physics_world {
class Broadphase;
class StillTree;
}  // namespace cb::physics_world

namespace bench {

class BareWorld {
 public:
  /// Whether still scenery sleeps in Bullet (the engine's choice, mirrored).
  explicit BareWorld(cb::Engine& engine, bool sceneryAsleep);
  ~BareWorld();

  /// Notes this fixed step's inputs; call right before the engine's physics step.
  void record();
  /// Steps the bare world through the recorded steps; seconds a step.
  /// May be called again (the same steps once more).
  double replay(float dt);
  /// Wheel rays by the engine's own ray walk (closed-form boxes, the tree of
  /// still solids) instead of Bullet's rayTest: the bare step then differs
  /// from the engine's only by what the engine adds around Bullet.
  void castWheelRaysAsTheEngine(bool on) { engineRays_ = on; }

  size_t statics = 0, triggers = 0, riders = 0, kinematic = 0, dynamic = 0, wheels = 0, steps = 0;
  double pairs = 0, manifolds = 0;  ///< broadphase pairs and contact manifolds, average a replayed step

 private:
  struct Mover {  // a kinematic body or a trigger riding a body
    cb::Ref<cb::Component> source;
    btCollisionObject* object;
    cb::Vec3 centre;  // body: centre of mass; trigger: collider centre
    bool body;
  };
  struct Driven {  // a body physics moves, with its wheels
    cb::Ref<cb::Rigidbody> source;
    btRigidBody* body;
    btRaycastVehicle* vehicle;
    std::vector<cb::Ref<cb::WheelCollider>> wheels;
    bool kinematic;
  };
  struct WheelInput {
    float force, brake, steer;
  };
  struct Frame {  // one step's inputs
    std::vector<btTransform> movers;
    std::vector<btTransform> driven;
    std::vector<btVector3> linear, angular;
    std::vector<char> held;  // driven body kinematic this step
    std::vector<WheelInput> wheels;
  };
  void setHeld(Driven& d, bool held);

  struct Raycaster;
  struct Filter;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  // The engine's broadphase (Bullet's, counting what enters its fixed set)
  // and its tree of the still solids, for wheel rays cast as the engine casts them.
  std::unique_ptr<cb::physics_world::Broadphase> broadphase_;
  std::unique_ptr<cb::physics_world::StillTree> still_;
  btSequentialImpulseConstraintSolver solver_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<Raycaster>> casters_;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
  btRaycastVehicle::btVehicleTuning tuning_;
  std::vector<Mover> movers_;
  std::vector<Driven> driven_;
  std::vector<Frame> frames_;
  bool engineRays_ = false;
};

}  // namespace bench
