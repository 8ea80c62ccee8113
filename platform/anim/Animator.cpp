/*
 * Animates an object by code instead of from clips: Update moves a UI element back and forth, tips
 * the object over, or swings its limbs in a walk, in that order of precedence. Poses are computed
 * from a stored rest value or from the current swing rather than added to the last frame's pose,
 * which prevents drift. LateUpdate then lets the IK handlers on the same object set their goals
 * and bends the two arms towards them.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include <spdlog/spdlog.h>

#include "platform/anim/TwoBoneIK.h"
#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

namespace cb {
namespace {
constexpr float kTwoPi = 2.f * 3.14159265f;
// Legs swing against each other, arms against their legs.
constexpr struct {
  const char* name;
  float sign;
} kLimbs[Animator::kLimbCount] = {{"LegL", 1.f}, {"LegR", -1.f}, {"ArmL", -0.7f}, {"ArmR", 0.7f}};
const char* const kArmBones[2][3] = {{"UpperArmL", "ForeArmL", "HandL"}, {"UpperArmR", "ForeArmR", "HandR"}};

// An exact comparison of bytes: a NaN equals itself, and 0 differs from -0.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Searches depth first and returns the first match; root itself is not tested.
GameObject* findDescendant(GameObject& root, const std::string& name) {
  for (size_t i = 0; i < root.childCount(); ++i) {
    GameObject* c = root.child(i);
    if (c->name == name) return c;
    if (GameObject* d = findDescendant(*c, name)) return d;
  }
  return nullptr;
}
}  // namespace

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  // A name that was never set reads as false.
  return it != bools_.end() && it->second;
}

// Metres covered in one walk cycle. A leg swinging to both sides spans 2 * legLength *
// sin(stride), and a cycle has two such steps. With 0.9 m legs and 30 degrees that is 1.8 m, so
// 3.6 m/s gives 2 cycles per second.
float Animator::cycleLength() const { return 4.f * legLength * std::sin(strideDegrees * kDeg2Rad); }

void Animator::Play(const std::string& state) {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name != state) continue;
    auto* rt = gameObject().GetComponent<RectTransform>();
    // Replaying starts from where the element rests, not from mid-move.
    if (state_ >= 0 && rt) rt->anchoredPosition = stateRest_;
    // On a first play this records the present position; on a replay it is the rest just restored,
    // so repeated plays do not shift the element.
    if (rt) stateRest_ = rt->anchoredPosition;
    state_ = static_cast<int>(i);
    stateTime_ = 0.f;
    return;
  }
  spdlog::warn("Animator: {} has no state \"{}\"", gameObject().name, state);
}

const std::string& Animator::playing() const {
  // The method returns a reference, so the empty answer needs an object that outlives the call.
  static const std::string none;
  return state_ >= 0 && state_ < static_cast<int>(states.size()) ? states[state_].name : none;
}

void Animator::Update() {
  const float dt = Time::deltaTime();
  // The upper bound matters because states is public and may have shrunk since Play.
  if (state_ >= 0 && state_ < static_cast<int>(states.size())) {
    const AnimatorState& s = states[state_];
    stateTime_ += dt;
    // With a period of 2 s, 0.5 s gives phase 0.25 and half of the move, and 1 s gives all of it.
    // A period of zero or less holds the element at rest.
    const float phase = s.period > 0.f ? std::fmod(stateTime_ / s.period, 1.f) : 0.f;
    const float out = 0.5f - 0.5f * std::cos(phase * kTwoPi);  // 0 -> 1 -> 0, eased at both ends
    if (auto* rt = gameObject().GetComponent<RectTransform>()) rt->anchoredPosition = stateRest_ + s.move * out;
    return;
  }
  if (fallDegrees > 0.f) {
    // A negative fallT_ means the fall has not begun, so the upright rotation is captured once, on
    // its first frame.
    if (fallT_ < 0.f) {
      restRotation_ = transform().localRotation();
      fallT_ = 0.f;
    }
    fallT_ = fallSeconds > 0.f ? std::min(1.f, fallT_ + dt / fallSeconds) : 1.f;
    // Halfway through a 90 degree fall this is 0.25, which makes 22.5 degrees.
    const float eased = fallT_ * fallT_;  // gathers speed as it goes over
    transform().setLocalRotation(restRotation_ * quatFromEuler({fallDegrees * eased, 0, 0}));
    return;
  }
  // Ground speed from the last frame's move (the walking scripts move the
  // object; nothing reports a speed).
  const Vec3 pos = transform().position();
  float speed = 0.f;
  // Height is ignored, so being lifted or dropped does not count as walking. The first frame has
  // no earlier position and keeps speed 0.
  if (hasLast_ && dt > 0) speed = glm::length(Vec2(pos.x - lastPos_.x, pos.z - lastPos_.z)) / dt;
  lastPos_ = pos;
  hasLast_ = true;
  const auto walk = bools_.find(std::string_view("walk"));
  if (walk != bools_.end() && walk->second) {
    // Matching the cycle rate to the ground covered keeps the feet from sliding. When the object
    // barely moves or the stride is almost nil, the fixed rate is used and it walks on the spot.
    const float rate = speed > 0.05f && cycleLength() > 0.01f ? speed / cycleLength() : stepsPerSecond;
    phase_ = std::fmod(phase_ + dt * rate * kTwoPi, kTwoPi);
    swing_ = strideDegrees * std::sin(phase_);
  } else {
    // At four strides per second, a limb at full swing is back at rest in a quarter of a second.
    swing_ = moveTowards(swing_, 0.f, strideDegrees * 4.f * dt);
  }
  for (size_t i = 0; i < kLimbCount; ++i) {
    // Looked up once and again only while missing (a limb not there yet, or destroyed).
    if (!limbs_[i]) limbs_[i] = gameObject().findChild(kLimbs[i].name);
    GameObject* g = limbs_[i].get();
    if (!g) continue;
    Transform& t = g->transform();
    // Standing (or a swing that did not change), the pose it would get is the one it has.
    if (sameBits(limbSwing_[i], swing_) && sameBits(limbPose_[i], t.localRotation())) continue;
    // With swing_ at 20, LegL gets -20 degrees, LegR 20, ArmL 14 and ArmR -14.
    limbPose_[i] = quatFromEuler({-swing_ * kLimbs[i].sign, 0, 0});
    // The swing is remembered along with the pose, so a rotation changed from outside is written
    // again even if the swing is the same.
    limbSwing_[i] = swing_;
    t.setLocalRotation(limbPose_[i]);
  }
}

void AnimatorState::describe(TypeBuilder<AnimatorState>& d) {
  d.field("name", &AnimatorState::name, "the name Play starts it by");
  d.field("move", &AnimatorState::move, "reference pixels at the far end");
  d.field("period", &AnimatorState::period, "seconds of one there-and-back");
}

void Animator::LateUpdate() {
  // 0 means not looked yet, 1 no handler, 2 at least one. The search happens once, so a handler
  // added after the first LateUpdate of an object without one goes unnoticed.
  if (ikState_ == 0) {
    ikState_ = 1;
    for (auto& c : gameObject().components())
      if (dynamic_cast<AnimatorIKHandler*>(c.get())) ikState_ = 2;
  }
  if (ikState_ != 2) return;
  // Handlers run before the arms are solved so that this frame's goals are used. If they are
  // disabled, the arms are still solved with the goals last stored.
  for (auto& c : gameObject().components())
    if (auto* h = dynamic_cast<AnimatorIKHandler*>(c.get()); h && c->isActiveAndEnabled()) h->OnAnimatorIK(0);
  solveArm(0);
  solveArm(1);
}

void Animator::solveArm(int side) {
  Arm& a = arms_[side];
  const IKGoal& g = goals_[side];
  // Searched again while a bone is missing or after one was destroyed. Each bone is looked for
  // below the previous one, so the three form a chain.
  if (!a.found || !a.upper || !a.fore || !a.hand) {
    a = Arm{};
    GameObject* u = findDescendant(gameObject(), kArmBones[side][0]);
    GameObject* f = u ? findDescendant(*u, kArmBones[side][1]) : nullptr;
    GameObject* h = f ? findDescendant(*f, kArmBones[side][2]) : nullptr;
    if (!h) return;
    a.upper = u;
    a.fore = f;
    a.hand = h;
    // Rest rotations and lengths are taken when the bones are found, before this code has bent the
    // arm. Later changes to bone length or scale are not picked up.
    a.upperRest = u->transform().localRotation();
    a.foreRest = f->transform().localRotation();
    a.upperLength = glm::length(f->transform().position() - u->transform().position());
    a.lowerLength = glm::length(h->transform().position() - f->transform().position());
    a.found = true;
  }
  // Tested after the search, so the rest pose is captured even while no goal is active. The arm
  // then keeps the rotation it has.
  if (g.positionWeight <= 0.f && g.rotationWeight <= 0.f) return;
  Transform& upper = a.upper->transform();
  Transform& fore = a.fore->transform();
  Transform& hand = a.hand->transform();
  // From the rest pose every frame, so nothing drifts.
  upper.setLocalRotation(a.upperRest);
  fore.setLocalRotation(a.foreRest);
  const Vec3 shoulder = upper.position();
  const Vec3 restElbow = fore.position(), restHand = hand.position();
  const float wp = std::clamp(g.positionWeight, 0.f, 1.f);
  if (wp > 0.f) {
    // The weight moves the target rather than blending rotations: at 0.5 the hand aims halfway
    // between its rest place and the goal.
    const Vec3 target = restHand + (g.position - restHand) * wp;
    const IKHint& ht = hints_[side];
    const Vec3 bendTowards = restElbow + (ht.position - restElbow) * std::clamp(ht.weight, 0.f, 1.f);
    const TwoBonePose pose = solveTwoBone(shoulder, a.upperLength, a.lowerLength, target, bendTowards);
    upper.setRotation(rotationBetween(restElbow - shoulder, pose.elbow - shoulder) * upper.rotation());
    // Read again after the upper arm has turned, because that carried the forearm and hand along;
    // the earlier positions would give the wrong rotation.
    const Vec3 elbow = fore.position(), wrist = hand.position();
    fore.setRotation(rotationBetween(wrist - elbow, pose.hand - elbow) * fore.rotation());
  }
  const float wr = std::clamp(g.rotationWeight, 0.f, 1.f);
  // Done last, since turning the upper arm and forearm also turns the hand.
  if (wr > 0.f) hand.setRotation(glm::slerp(hand.rotation(), g.rotation, wr));
}

void Animator::describe(TypeBuilder<Animator>& d) {
  d.field("states", &Animator::states, "named states for Play");
  d.field("strideDegrees", &Animator::strideDegrees, "largest leg swing, degrees");
  d.field("stepsPerSecond", &Animator::stepsPerSecond, "walk cycles per second on the spot");
  d.field("legLength", &Animator::legLength, "metres, hip to sole");
  d.field("fallDegrees", &Animator::fallDegrees, "fall clip: tip-over angle, degrees; 0 walks");
  d.field("fallSeconds", &Animator::fallSeconds, "fall clip: seconds to lie down");
  d.method("Play", &Animator::Play);
}

}  // namespace cb
