/*
 * Pushes a weightless 1000 kg box along z at 2 m/s, setting the speed again before each of ten
 * frames, and prints where it got to and the speed left after the step.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/route/RouteFixture.h"
namespace cb::test {
class DebugT : public RouteTest {};
TEST_F(DebugT, Slide) {
  GameObject* body = GameObject::Create("Body");
  body->transform().setPosition({0, 1, -8});
  auto* rb = body->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->mass = 1000;
  body->AddComponent<BoxCollider>()->size = {2, 1, 4};
  frames(1);
  for (int i = 0; i < 10; ++i) {
    rb->setVelocity({0, 0, 2});
    frames(1);
    auto v = rb->velocity();
    std::printf("z %.3f v %.3f\n", body->transform().position().z, v.z);
  }
}
}
