/*
 * Shows the scene's tagged objects one at a time, turning the current one while the main camera
 * glides to a distance that suits its size. Start builds the list, and keys, on-screen buttons or
 * the timer change the index through Next and Previous. Every change goes through SetActiveObject,
 * which resets the per-object state that Update and OnGUI rely on. OnGUI recounts the mesh figures
 * on each call before drawing them.
 */
#include "session/Viewer.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/Describe.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/LODGroup.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/GUI.h"
#include "session/Scenes.h"

namespace cb {

void Viewer::Start() {
  objects.clear();
  for (GameObject* g : GameObject::FindGameObjectsWithTag("ObjectOfInterest")) objects.emplace_back(g);
  // Next and Previous step in order of increasing x; objects with equal x keep the order in which
  // they were found.
  std::stable_sort(objects.begin(), objects.end(), [](const Ref<GameObject>& a, const Ref<GameObject>& b) {
    return a->transform().position().x < b->transform().position().x;
  });
  if (objects.empty()) {
    spdlog::warn("Viewer: no object tagged ObjectOfInterest in this scene; nothing to show");
    return;
  }
  // An index of 9 with four objects becomes 3. The empty list has to be ruled out first, or the
  // upper bound would be -1, below the lower one.
  activeObjectIdx = std::clamp(activeObjectIdx, 0, static_cast<int32_t>(objects.size()) - 1);
  SetActiveObject(objects[activeObjectIdx].get());
}

void Viewer::SetActiveObject(GameObject* go) {
  // The outgoing object gets its rotation back before originalRotation is overwritten with that of
  // the new one; in the other order it would be left as the turning had it.
  if (GameObject* was = activeObject.get()) was->transform().setLocalRotation(originalRotation);
  activeObject = go;
  shownFor_ = 0.f;
  reported_ = false;
  if (!go) return;
  originalRotation = go->transform().localRotation();
  // Stands when the object has no renderers; otherwise the measured size replaces it.
  size = cameraDistance;
  const auto renderers = go->GetComponentsInChildren<MeshRenderer>();
  if (renderers.empty()) return;
  float largest = 0.f;
  for (const MeshRenderer* r : renderers) {
    Vec3 mn, mx;
    r->bounds(mn, mx);
    // Takes the box diagonal of the largest single renderer, not of all of them together: a 3 by 4
    // by 12 box gives 13.
    largest = std::max(largest, glm::length(mx - mn));
  }
  size = largest;
}

void Viewer::Next() {
  if (objects.empty()) return;
  // Wraps round: with three objects, index 2 is followed by 0, and Previous goes from 0 to 2.
  activeObjectIdx = activeObjectIdx + 1 >= static_cast<int32_t>(objects.size()) ? 0 : activeObjectIdx + 1;
  SetActiveObject(objects[activeObjectIdx].get());
}

void Viewer::Previous() {
  if (objects.empty()) return;
  activeObjectIdx = activeObjectIdx - 1 < 0 ? static_cast<int32_t>(objects.size()) - 1 : activeObjectIdx - 1;
  SetActiveObject(objects[activeObjectIdx].get());
}

void Viewer::Update() {
  // Escape (the phone's back key) leaves the viewer for the menu.
  if (Input::GetKeyDown(KeyCode::Escape)) {
    SceneManager::LoadScene(scenes::Menu);
    return;
  }
  if (Input::GetKeyDown(KeyCode::RightArrow)) Next();
  if (Input::GetKeyDown(KeyCode::LeftArrow)) Previous();
  GameObject* go = activeObject.get();
  if (!go) return;
  const float dt = Time::deltaTime();
  shownFor_ += dt;
  if (autoStepSeconds > 0.f && shownFor_ >= autoStepSeconds) {
    // The timer restarts because SetActiveObject zeroes shownFor_. The pointer is fetched again
    // since the active object may have changed.
    Next();
    go = activeObject.get();
    if (!go) return;
  }
  go->transform().Rotate(Vec3(0, turnAnglePerSecond * dt, 0), true);
  if (GameObject* cam = GameObject::FindWithTag("MainCamera")) {
    Transform& c = cam->transform();
    // The camera backs away along its own view direction, so its orientation is left alone and
    // only its position changes.
    const Vec3 want = go->transform().position() - c.forward() * size + cameraOffset;
    // Covers a share of the remaining gap each frame, about 8% at 60 frames per second. The clamp
    // keeps a frame longer than 0.2 s from overshooting.
    c.setPosition(c.position() + (want - c.position()) * clamp01(5.f * dt));
  }
}

void Viewer::UpdateMeshInfo() {
  totalVertexCount = totalTriangles = meshCount = 0;
  GameObject* go = activeObject.get();
  if (!go) return;
  const LODGroup* lods = go->GetComponent<LODGroup>();
  lodCount = lods ? lods->lodCount() : 1;
  for (const MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>()) {
    // Only renderers drawn this frame count, so the totals can change with the view and with the
    // detail level in use.
    if (!r->sharedMesh() || !r->visibleThisFrame) continue;
    totalVertexCount += r->vertexCount;
    // This sums indices, not triangles; the division by 3 comes where the total is shown or
    // logged, so 36 indices read as 12 triangles.
    totalTriangles += r->indexCount;
    meshCount += 1;
  }
}

void Viewer::OnGUI() {
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  // The buttons sit on either side of the centre with a gap of 5% of the height: at a height of
  // 1000 they are 50 tall, start at y = 900 and stand 50 apart.
  const float bw = 0.1f * w, bh = 0.05f * h, by = h - 0.05f * h - bh;
  if (GUI::Button(Rect{0.5f * w + 0.025f * h, by, bw, bh}, "Next")) Next();
  if (GUI::Button(Rect{0.5f * w - 0.025f * h - bw, by, bw, bh}, "Previous")) Previous();
  // Runs after the buttons, so a click is already reflected in the counts and the name below.
  UpdateMeshInfo();
  GameObject* go = activeObject.get();
  const std::string name = go ? go->name : "(no object tagged ObjectOfInterest)";
  // Readable at any window size, on a dark band over the scene.
  GUIStyle plain = GUI::skin.label;
  // A height of 720 gives size 22; below 512 the minimum of 16 applies.
  plain.fontSize = std::max(16, static_cast<int>(h / 32.f));
  plain.background = Color{0, 0, 0, 0.55f};
  GUIStyle bold = plain;
  bold.bold = true;
  const std::string lines[] = {name, fmt::format("LOD Count: {}", lodCount),
                               fmt::format("Mesh Count (LOD 0): {}", meshCount),
                               fmt::format("Total Tris: {}", totalTriangles / 3)};
  const float margin = 0.0125f * h;
  float y = margin;
  for (size_t i = 0; i < 4; ++i) {
    const GUIStyle& st = i == 0 ? bold : plain;
    const float lh = st.lineHeight();
    GUI::Label(Rect{margin, y, st.CalcSize(lines[i]).x + margin, lh}, lines[i], st);
    y += lh + 0.0125f * h;
  }
  // Logged once the camera has come round to it (1 s: what it then draws counts).
  if (go && !reported_ && shownFor_ >= 1.f) {
    // Holds the log to one line per selection, until SetActiveObject clears the flag.
    reported_ = true;
    spdlog::info("Viewer: {} ({}/{}): LOD Count: {}, Mesh Count (LOD 0): {}, Total Tris: {}", name,
                 activeObjectIdx + 1, objects.size(), lodCount, meshCount, totalTriangles / 3);
  }
}

void Viewer::describe(TypeBuilder<Viewer>& d) {
  d.field("activeObjectIdx", &Viewer::activeObjectIdx, "index of the object shown first");
  d.field("cameraDistance", &Viewer::cameraDistance, "viewing distance without renderers");
  d.field("turnAnglePerSecond", &Viewer::turnAnglePerSecond, "degrees per second");
  d.field("cameraOffset", &Viewer::cameraOffset, "added to the camera's target");
  d.field("autoStepSeconds", &Viewer::autoStepSeconds, "above 0: step on by itself after this many seconds");
  d.method("Next", &Viewer::Next);
  d.method("Previous", &Viewer::Previous);
}

}  // namespace cb
