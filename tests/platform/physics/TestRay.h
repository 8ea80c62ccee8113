#pragma once
// A ray of the physics tests' tables, and how a failure names it.
#include <cstdio>
#include <string>

#include "platform/core/Math.h"

namespace cb::test {

struct Ray {
  Vec3 from, dir;
  float reach;
};

inline std::string fmt(const Ray& r) {
  char b[160];
  std::snprintf(b, sizeof b, "ray from (%.3f, %.3f, %.3f) along (%.3f, %.3f, %.3f) over %.1f", r.from.x, r.from.y,
                r.from.z, r.dir.x, r.dir.y, r.dir.z, r.reach);
  return b;
}

}  // namespace cb::test
