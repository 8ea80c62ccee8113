/*
 * Turns the scene into a RenderFrame: one CameraView per enabled camera, with its opaque,
 * transparent and shadow caster lists. render() empties the last frame, resets the visibility
 * flags, sorts the cameras and calls buildView for each. Line ribbons go into frame_.frameMeshes,
 * which all views share. DrawItems hold bare mesh pointers, so those of ribbons are valid only
 * until the next render() clears that list.
 */
#include "platform/render/RenderSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ScreenCapture.h"

namespace cb {
namespace {

// A point p is on the inner side when dot(n, p) + d >= 0; with n of unit length that sum is the
// distance in metres.
struct Plane {
  Vec3 n;
  float d;
};

// The six planes of a view-projection matrix (GL clip space), normals inward.
std::array<Plane, 6> frustumPlanes(const Mat4& vp) {
  // glm stores columns, so after the transpose m[i] is row i of the matrix.
  const glm::mat4 m = glm::transpose(vp);
  // GL keeps points with -w <= x, y, z <= w. Row 3 plus row 0 states x >= -w, row 3 minus row 0
  // states x <= w, and so on for y and z.
  const Vec4 rows[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  std::array<Plane, 6> out;
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(Vec3(rows[i]));
    out[i] = {Vec3(rows[i]) / len, rows[i].w / len};
  }
  return out;
}

// Tests just the corner farthest along each normal: if that one is outside, the whole box is. For
// n = (1, 0, 0), d = 5, a box from x = -8 to -6 gives -1 and is rejected, one from -8 to -4 gives
// 1 and passes. A box near a frustum edge may pass though it is out of view, which costs a draw
// but loses nothing.
bool boxVisible(const std::array<Plane, 6>& planes, const Vec3& mn, const Vec3& mx) {
  for (const Plane& p : planes) {
    const Vec3 far{p.n.x >= 0 ? mx.x : mn.x, p.n.y >= 0 ? mx.y : mn.y, p.n.z >= 0 ? mx.z : mn.z};
    if (glm::dot(p.n, far) + p.d < 0) return false;
  }
  return true;
}

// Appends without clearing, so several calls can gather one level's renderers.
void collectRenderers(GameObject& g, std::vector<MeshRenderer*>& out) {
  for (auto* r : g.GetComponentsInChildren<MeshRenderer>(true)) out.push_back(r);
}

}  // namespace

// Half sides of the sun's near and far shadow boxes, metres.
constexpr float kNearShadowRadius = 70.f;
constexpr float kFarShadowRadius = 280.f;
constexpr float kFarShadowStep = 40.f;

// Appends to the lists in out, so pass a fresh CameraView. Ribbons also go into frame_.
void RenderSystem::buildView(const Camera& cam, CameraView& out) {
  const Transform& t = cam.gameObject().transform();
  // At least one pixel each way, so a viewport of zero size cannot divide by zero in the aspect.
  const float w = std::max(1.f, Screen::width * cam.rect.z);
  const float h = std::max(1.f, Screen::height * cam.rect.w);
  const float aspect = w / h;
  out.eye = t.position();
  out.view = glm::lookAtLH(out.eye, out.eye + t.forward(), t.up());
  if (cam.orthographic) {
    const float hh = cam.orthographicSize;
    out.projection = glm::orthoLH_NO(-hh * aspect, hh * aspect, -hh, hh, cam.nearClipPlane, cam.farClipPlane);
  } else {
    out.projection =
        glm::perspectiveLH_NO(cam.fieldOfView * kDeg2Rad, aspect, cam.nearClipPlane, cam.farClipPlane);
  }
  out.rect = cam.rect;
  out.clearColor = cam.backgroundColor;
  out.clearDepthOnly = cam.clearDepthOnly;
  out.fogEnd = cam.farClipPlane;
  out.perspective = !cam.orthographic;
  out.frameColor = cam.frameColor;
  out.frameWidth = cam.frameWidth;
  const auto planes = frustumPlanes(out.projection * out.view);
  // The shadow boxes: ahead of the eye on the ground, a near one round the
  // bus and a far one out over the city in view. Casters are taken from a
  // wider circle, since a tall object outside a box throws its shadow in.
  const bool shadowed = !cam.orthographic && !cam.clearDepthOnly;
  // Looking straight up or down leaves almost nothing after y is dropped, and normalizing that
  // would give NaN, so +Z stands in.
  Vec3 fwd = t.forward();
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-3f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  const Vec3 ground(out.eye.x, 0, out.eye.z);
  if (shadowed) {
    out.shadowCascades.resize(2);
    out.shadowCascades[0].radius = kNearShadowRadius;
    // The centre is 35 m ahead, so the box reaches at least 105 m ahead of the eye and 35 m behind
    // it.
    out.shadowCascades[0].centre = ground + fwd * (kNearShadowRadius / 2);
    out.shadowCascades[1].radius = kFarShadowRadius;
    // The far box moves in whole steps of its grid, so that its map (redrawn
    // when it moves) is not redrawn every frame while the view turns.
    const Vec3 far = ground + fwd * (kFarShadowRadius - 60.f);
    // Any x from 100 up to just below 140 rounds to 120, so the centre is at most 20 m off on each
    // axis.
    out.shadowCascades[1].centre = {std::round(far.x / kFarShadowStep) * kFarShadowStep, 0,
                                    std::round(far.z / kFarShadowStep) * kFarShadowStep};
  }

  // Renderers hidden by their LOD group's choice for this camera: those of
  // the levels not chosen, unless the chosen level has them too (a building's
  // body is in all its levels, its shop fronts in the near ones only).
  std::set<const MeshRenderer*> hidden;
  const float tanHalf = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
  std::vector<MeshRenderer*> shown, rs;
  for (Component* c : Engine::get().componentsOfType<LODGroup>()) {
    auto* lod = static_cast<LODGroup*>(c);
    if (!lod->isActiveAndEnabled() || lod->lods.empty()) continue;
    const Transform& gt = lod->gameObject().transform();
    // A forced level within range wins; any other value leaves the choice to the size on screen.
    int chosen = lod->forcedLOD();
    if (chosen < 0 || chosen >= lod->lodCount()) {
      const Vec3 s = gt.lossyScale();
      // The floor keeps the division below finite when the eye sits on the group.
      const float dist = std::max(0.01f, glm::length(gt.position() - out.eye));
      // Share of the view height the group fills. Size 10 at scale 1, 50 m away with a 60 degree
      // view: 10 / (2 * 50 * 0.577) = 0.17. With thresholds 0.5 and 0.1 that picks level 1.
      const float height = cam.orthographic
                               ? lod->size * std::max({s.x, s.y, s.z}) / (2 * cam.orthographicSize)
                               : lod->size * std::max({s.x, s.y, s.z}) / (2 * dist * tanHalf);
      // The first level whose threshold is met wins, so thresholds must fall from level to level.
      // Below them all, chosen stays -1 and the renderers of every level are hidden.
      chosen = -1;
      for (int i = 0; i < lod->lodCount(); ++i)
        if (height >= lod->lods[i].screenRelativeTransitionHeight) {
          chosen = i;
          break;
        }
    }
    // Overwritten for each camera, so it ends up holding the choice for the last view built.
    lod->currentLOD = chosen;
    shown.clear();
    if (chosen >= 0)
      for (auto& ref : lod->lods[static_cast<size_t>(chosen)].renderers)
        if (GameObject* o = ref.get()) collectRenderers(*o, shown);
    for (int i = 0; i < lod->lodCount(); ++i) {
      if (i == chosen) continue;
      rs.clear();
      for (auto& ref : lod->lods[static_cast<size_t>(i)].renderers)
        if (GameObject* o = ref.get()) collectRenderers(*o, rs);
      for (MeshRenderer* r : rs)
        if (std::find(shown.begin(), shown.end(), r) == shown.end()) hidden.insert(r);
    }
  }

  Engine::get().forEachObject([&](GameObject& g) {
    if (!g.activeInHierarchy() || !(cam.cullingMask & (1 << (g.layer & 31)))) return;
    for (auto* mr : g.GetComponents<MeshRenderer>()) {
      if (!mr->enabled()) continue;
      MeshRef mesh = mr->sharedMesh();
      if (!mesh) continue;
      // Filled before the LOD and visibility tests, so renderers that are not drawn still report
      // their counts.
      mr->vertexCount = mesh->vertexCount();
      mr->indexCount = static_cast<int>(mesh->triangles.size());
      if (hidden.count(mr)) continue;
      Vec3 mn, mx;
      mr->bounds(mn, mx);
      const Material& mat = mr->sharedMaterial();
      const bool opaque = mat.color.a >= 0.999f;
      const bool visible = boxVisible(planes, mn, mx);
      // Does not depend on visible: a caster out of view still needs an item for the shadow lists.
      const bool casts = shadowed && opaque && mr->castShadows && !mat.unlit;
      if (!visible && !casts) continue;
      DrawItem item{mesh.get(), g.transform().localToWorld(), mat.color, mat.mainTexture,
                    mat.mainTextureOffset, mat.mainTextureScale, mat.unlit, mr->castShadows};
      if (casts) {
        // Distance from each box's centre to the object's box, on the ground.
        const Vec3 ext = mx - mn;
        // A car 1.8 x 1.5 x 4 m passes; a pole 10 m tall and 0.3 m thick fails on its thickness.
        const bool big = std::max({ext.x, ext.y, ext.z}) >= 3.5f && std::min(ext.x, ext.z) >= 1.2f;
        for (size_t c = 0; c < out.shadowCascades.size(); ++c) {
          ShadowCascade& box = out.shadowCascades[c];
          if (c > 0 && !big) continue;
          // 141.5 m for the near box, 446 m for the far one. The factor 1.45 exceeds the square
          // root of 2, so the circle holds the square's corners with over 40 m to spare.
          const float reach = box.radius * 1.45f + 40.f;
          // Zero when the centre lies within the object's span on that axis, else the gap to its
          // nearer side.
          const float dx = std::max({mn.x - box.centre.x, 0.f, box.centre.x - mx.x});
          const float dz = std::max({mn.z - box.centre.z, 0.f, box.centre.z - mx.z});
          if (dx * dx + dz * dz <= reach * reach) box.casters.push_back(item);
        }
      }
      if (!visible) continue;
      // Only ever set here, so it means visible to at least one camera; render() resets it before
      // the first view.
      mr->visibleThisFrame = true;
      (opaque ? out.opaque : out.transparent).push_back(std::move(item));
    }
    for (auto* lr : g.GetComponents<LineRenderer>()) {
      // One point makes no segment and would make n - 1 zero below.
      if (!lr->enabled() || lr->positions.size() < 2) continue;
      auto ribbon = std::make_unique<Mesh>();
      const size_t n = lr->positions.size();
      const Mat4 toWorld = lr->useWorldSpace ? Mat4(1.f) : g.transform().localToWorld();
      std::vector<Vec3> pts(n);
      for (size_t i = 0; i < n; ++i) pts[i] = Vec3(toWorld * Vec4(lr->positions[i], 1));
      for (size_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / (n - 1);
        // Inner points take the direction between their two neighbours, which smooths bends; end
        // points use their single segment. The tiny offset keeps coinciding points from
        // normalizing a zero vector.
        const Vec3 along = glm::normalize(pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0] + Vec3(1e-6f));
        // Perpendicular to both the line and the ray from the eye, so the ribbon faces this
        // camera; that is why each view builds its own.
        Vec3 side = glm::cross(along, pts[i] - out.eye);
        side = glm::length(side) > 1e-6f ? glm::normalize(side) : Vec3(1, 0, 0);
        const float half = 0.5f * lerp(lr->startWidth, lr->endWidth, f);
        ribbon->vertices.push_back(pts[i] - side * half);
        ribbon->vertices.push_back(pts[i] + side * half);
        ribbon->normals.insert(ribbon->normals.end(), 2, vec::up);
        ribbon->uv.push_back({f, 0});
        ribbon->uv.push_back({f, 1});
        if (i + 1 < n) {
          const auto a = static_cast<uint32_t>(2 * i);
          // Point i owns vertices 2i and 2i + 1. For i = 1 the triangles are 2, 3, 5 and 2, 5, 4.
          ribbon->triangles.insert(ribbon->triangles.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
      }
      const Color c0 = lr->startColor, c1 = lr->endColor;
      // A DrawItem has a single colour, so the gradient becomes the mean of its ends.
      Color c{(c0.r + c1.r) / 2, (c0.g + c1.g) / 2, (c0.b + c1.b) / 2, (c0.a + c1.a) / 2};
      std::string tex;
      if (lr->material) {
        c = {c.r * lr->material->color.r, c.g * lr->material->color.g, c.b * lr->material->color.b,
             c.a * lr->material->color.a};
        tex = lr->material->mainTexture;
      }
      DrawItem item{ribbon.get(), Mat4(1.f), c, tex, lr->material ? lr->material->mainTextureOffset : Vec2(0),
                    Vec2(1), true, false};
      (c.a < 0.999f ? out.transparent : out.opaque).push_back(std::move(item));
      // Moving the unique_ptr leaves the Mesh at its address, so the item's pointer stays valid.
      frame_.frameMeshes.push_back(std::move(ribbon));
    }
  });
  const Vec3 eye = out.eye;
  std::sort(out.transparent.begin(), out.transparent.end(), [&](const DrawItem& a, const DrawItem& b) {
    return glm::length(Vec3(a.model[3]) - eye) > glm::length(Vec3(b.model[3]) - eye);
  });
}

void RenderSystem::render() {
  frame_.views.clear();
  frame_.frameMeshes.clear();
  // Comes after the clearing, so a run without draw lists shows no stale views.
  if (!buildDrawLists) return;
  Engine::get().forEachObject([](GameObject& g) {
    for (auto* mr : g.GetComponents<MeshRenderer>()) mr->visibleThisFrame = false;
  });
  std::vector<Camera*> cams;
  Light* sun = nullptr;
  Engine::get().forEachObject([&](GameObject& g) {
    if (!g.activeInHierarchy()) return;
    for (auto* c : g.GetComponents<Camera>())
      if (c->enabled()) cams.push_back(c);
    if (!sun)
      if (auto* l = g.GetComponent<Light>(); l && l->enabled()) sun = l;
  });
  // Stable, so cameras of equal depth keep the order in which they were found.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // The first enabled light found is the sun. Without one the frame keeps its previous light
  // values, at first the defaults of RenderFrame.
  if (sun) {
    frame_.lightDirection = sun->gameObject().transform().forward();
    frame_.lightColor = sun->color;
    frame_.lightIntensity = sun->intensity;
  }
  for (Camera* c : cams) {
    frame_.views.emplace_back();
    CameraView& v = frame_.views.back();
    buildView(*c, v);
    if (v.perspective && !overlay.empty()) {
      v.transparent.insert(v.transparent.end(), overlay.begin(), overlay.end());
      // Far to near, as the list is drawn.
      const auto dist = [&](const DrawItem& d) {
        const Vec3 p(d.model[3]);
        return glm::dot(p - v.eye, p - v.eye);
      };
      // The overlay was appended at the end, so the list is sorted again; squared distances give
      // the same order without a root.
      std::stable_sort(v.transparent.begin(), v.transparent.end(),
                       [&](const DrawItem& a, const DrawItem& b) { return dist(a) > dist(b); });
    }
  }
}

// With a display the requests stay queued for the front end; otherwise take() empties the queue,
// so each is warned about once.
void RenderSystem::endFrame() {
  if (hasDisplay || !ScreenCapture::pending()) return;
  for (auto& r : ScreenCapture::take())
    spdlog::warn("screen capture to {} skipped: no window draws frames in this run", r.path);
}

}  // namespace cb
