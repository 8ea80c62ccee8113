// Every component type the game registers, as the scene loader and the
// inspector see it: each field is declared once with its line of
// documentation, and a fresh component's field values written out, read back
// into another fresh one and written again come out the same.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/lib/Registration.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Reflection.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

std::vector<std::string> registeredTypes() {
  registerAllTypes();
  return TypeRegistry::instance().names();
}

class RegisteredType : public EngineTest, public ::testing::WithParamInterface<std::string> {
 protected:
  const TypeInfo& info() const {
    const TypeInfo* t = TypeRegistry::instance().find(GetParam());
    EXPECT_NE(t, nullptr);
    return *t;
  }
};

TEST_P(RegisteredType, EveryFieldIsDeclaredOnceAndDocumented) {
  const TypeInfo& t = info();
  std::set<std::string> seen;
  for (const FieldInfo& f : t.fields) {
    EXPECT_TRUE(seen.insert(f.name).second) << t.name << "." << f.name << " is declared twice";
    EXPECT_FALSE(f.doc.empty()) << t.name << "." << f.name << " has no documentation";
    EXPECT_FALSE(f.typeName.empty()) << t.name << "." << f.name;
  }
}

TEST_P(RegisteredType, DefaultsWrittenReadAndWrittenAgainAreUnchanged) {
  const TypeInfo& t = info();
  if (!t.create) GTEST_SKIP() << t.name << " is a record, read inside its owner";
  // Two fresh components on inactive objects (no Awake runs).
  GameObject* a = GameObject::Create(t.name + "_written");
  GameObject* b = GameObject::Create(t.name + "_read");
  a->SetActive(false);
  b->SetActive(false);
  Component* ca = a->AddComponent(t.name);
  Component* cb = b->AddComponent(t.name);
  ASSERT_NE(ca, nullptr) << t.name;
  ASSERT_NE(cb, nullptr) << t.name;
  void* pa = t.cast(ca);
  void* pb = t.cast(cb);
  LoadContext ctx;
  ctx.file = "defaults of " + t.name;
  ctx.component = t.name;
  ctx.resolver = [](const std::string&) -> GameObject* { return nullptr; };
  for (const FieldInfo& f : t.fields) {
    SCOPED_TRACE(t.name + "." + f.name);
    const nlohmann::json first = f.write(pa);
    ctx.field = f.name;
    ASSERT_NO_THROW(f.read(pb, first, ctx)) << first.dump();
    EXPECT_EQ(f.write(pb), first);
  }
  ASSERT_NO_THROW(ctx.resolveAll());
}

INSTANTIATE_TEST_SUITE_P(All, RegisteredType, ::testing::ValuesIn(registeredTypes()),
                         [](const auto& info) {
                           std::string n;
                           for (char ch : info.param) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

}  // namespace
}  // namespace cb::test
