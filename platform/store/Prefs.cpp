/*
 * Forwards settings calls to the store in one atomic pointer, looked up anew each time, or to a
 * shared in-memory store while it is null.
 */
#include "platform/store/Prefs.h"

#include <atomic>

#include "platform/store/MemoryStore.h"

namespace cb {
namespace {

std::atomic<SettingsStore*> g_installed{nullptr};

SettingsStore& current() {
  // Pairs with the release in install(), so a thread that sees the pointer also sees the store
  // fully built.
  if (SettingsStore* store = g_installed.load(std::memory_order_acquire)) return *store;
  static MemoryStore processWide;
  return processWide;
}

}  // namespace

void Prefs::install(SettingsStore* store) { g_installed.store(store, std::memory_order_release); }

SettingsStore* Prefs::installed() { return &current(); }

int Prefs::GetInt(const std::string& key, int def) { return current().getInt(key, def); }

void Prefs::SetInt(const std::string& key, int value) { current().setInt(key, value); }

float Prefs::GetFloat(const std::string& key, float def) { return current().getFloat(key, def); }

void Prefs::SetFloat(const std::string& key, float value) { current().setFloat(key, value); }

bool Prefs::HasKey(const std::string& key) { return current().hasKey(key); }

// Remembers the store, so the commit reaches the one that began the batch even after another
// install(); that store must outlive the batch.
Prefs::Batch::Batch() : store_(&current()) { store_->beginBatch(); }

Prefs::Batch::~Batch() { store_->commitBatch(); }

}  // namespace cb
