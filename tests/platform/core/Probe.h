/*
 * Gives tests a component whose lifecycle hooks append "label.Hook" lines to one shared journal,
 * so the order of calls across objects can be compared as a list of strings. The per-frame hooks
 * only raise counters, which keeps frames out of that list. The journal outlives a single test, so
 * a test clears it before the part it checks.
 */
#pragma once
// A component that records every hook it receives, for lifecycle tests.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb::test {

struct Journal {
  std::vector<std::string> lines;
  void add(const std::string& who, const std::string& what) { lines.push_back(who + "." + what); }
  void clear() { lines.clear(); }
};

Journal& journal();

class Probe : public Component {
 public:
  std::string label = "probe";
  int count = 0;
  float speed = 0.f;
  Ref<GameObject> other;
  Ref<Probe> buddy;
  std::vector<int> numbers;

  // The label is read when the hook runs, so a label set after AddComponent does not change lines
  // already written.
  void Awake() override { journal().add(label, "Awake"); }
  void OnEnable() override { journal().add(label, "OnEnable"); }
  void Start() override { journal().add(label, "Start"); }
  void Update() override { ++updates; }
  void FixedUpdate() override { ++fixedUpdates; }
  void OnDisable() override { journal().add(label, "OnDisable"); }
  void OnDestroy() override { journal().add(label, "OnDestroy"); }

  void Ping() { journal().add(label, "Ping"); }
  void Add(int n) { count += n; }
  void Say(const std::string& s) { journal().add(label, "Say:" + s); }

  int updates = 0;
  int fixedUpdates = 0;

  static void describe(TypeBuilder<Probe>& d);
};

/// Registers Probe once.
void registerProbe();

}  // namespace cb::test
