/*
 * Turns a content name into a path under one assets folder, or gives an empty path and a reason.
 * The name is checked as text first, before the disk is touched; a file or link that exists is
 * then resolved and compared with the folder. A missing file passes, so the caller has to handle
 * its absence.
 */
#include "platform/core/AssetPath.h"

#include <fmt/format.h>

#include <system_error>

namespace cb {

std::string clipText(std::string_view text, size_t max) {
  std::string s;
  s.reserve(std::min(text.size(), max) + 3);
  for (size_t i = 0; i < text.size() && i < max; ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    s += ch < 32 || ch == 127 ? '?' : static_cast<char>(ch);
  }
  if (text.size() > max) s += "...";
  return s;
}

std::filesystem::path assetFile(const std::filesystem::path& assets, std::string_view folder, std::string_view name,
                                std::string_view ext, std::string& why) {
  const auto refuse = [&](std::string_view reason) {
    why = fmt::format("'{}' is not a file name inside the assets' {} folder ({})", clipText(name, 60), folder, reason);
    return std::filesystem::path{};
  };
  if (name.empty()) return refuse("empty");
  if (name.size() > kMaxAssetName) return refuse(fmt::format("longer than {} characters", kMaxAssetName));
  if (name.front() == '/') return refuse("an absolute path");
  for (char ch : name)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127 || ch == '\\') return refuse("a control character or '\\'");
  // The loop runs once more at the very end, so a trailing slash yields an empty part: "a/" splits
  // into "a" and "" and is refused.
  for (size_t at = 0; at <= name.size();) {
    const size_t slash = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, slash - at);
    if (part.empty() || part == "." || part == "..") return refuse("it leaves its folder");
    at = slash + 1;
  }
  const std::filesystem::path base = assets / std::string(folder);
  std::filesystem::path file = base / (std::string(name) + std::string(ext));
  // A symbolic link inside the folder must not lead out of it.
  std::error_code ec;
  // is_symlink is asked as well because exists follows links and is false for one whose target is
  // missing.
  if (std::filesystem::is_symlink(file, ec) || std::filesystem::exists(file, ec)) {
    const auto real = std::filesystem::weakly_canonical(file, ec);
    const auto root = std::filesystem::weakly_canonical(base, ec);
    if (ec) return file;  // unreadable: the caller reports it as missing
    const auto rel = real.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return refuse("a link out of the assets folder");
  }
  why.clear();
  return file;
}

}  // namespace cb
