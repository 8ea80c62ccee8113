/*
 * Hashes the running executable, then the regular files found under the assets folder in sorted
 * order, into one 64-bit value written as hex. Each asset adds its relative path before its
 * contents, so renaming one changes the result while moving the whole folder does not. Results are
 * cached under the folder path as given.
 */
#include "app/lib/BuildIdentity.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace cb {
namespace {

// A fast 64-bit fingerprint (not for security: it tells builds apart).
struct Fingerprint {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  void mix(uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
  }
  void bytes(const char* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      mix(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    // The length sets apart tails that zero padding makes equal, such as "a" and "a" followed by a
    // zero byte.
    mix(tail ^ (static_cast<uint64_t>(n) << 56));
  }
  void file(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      const auto got = static_cast<size_t>(in.gcount());
      if (got == 0) break;
      bytes(buf.data(), got);
    }
  }
};

}  // namespace

std::string buildIdentity(const std::filesystem::path& assetsDir) {
  static std::mutex mu;
  static std::map<std::filesystem::path, std::string> cache;
  // Held during the hashing too, so a second caller waits and then finds the cached result.
  std::lock_guard lock(mu);
  if (auto it = cache.find(assetsDir); it != cache.end()) return it->second;
  Fingerprint fp;
  fp.file("/proc/self/exe");
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(assetsDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory order is unspecified; unsorted, the same files could hash differently.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string rel = f.lexically_relative(assetsDir).generic_string();
    fp.bytes(rel.data(), rel.size());
    fp.file(f);
  }
  return cache[assetsDir] = fmt::format("{:016x}", fp.h);
}

}  // namespace cb
