/*
 * Measures UTF-8 text and breaks it into lines from the advance widths of a font file read through
 * stb_truetype. layout asks width about each candidate line, and width decodes the text one code
 * point at a time and sums what advance returns, scaled from font units to pixels. Without a
 * usable font the same path runs on one fixed width per character.
 */
#include "platform/ui/TextMetrics.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace cb {
namespace {

/// The next code point of UTF-8 `s` at `i` (advancing `i`); bad bytes read as '?'.
char32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
    ++i;
    return U'?';
  }
  // Only the payload bits of the lead byte are kept: for C3 A9 extra is 1 and the mask 0x1f, so C3
  // gives 3, and 3 << 6 | 0x29 is 0xE9.
  char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + k) & 0xc0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
      // possible start.
      ++i;
      return U'?';
    }
    cp = (cp << 6) | (b(i + k) & 0x3f);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace

struct TextMetrics::Face {
  stbtt_fontinfo info;
};

const char* uiFontPath(bool bold) {
  return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

const TextMetrics& TextMetrics::ui(bool bold) {
  static const TextMetrics regular(uiFontPath(false)), boldFace(uiFontPath(true));
  return bold ? boldFace : regular;
}

TextMetrics::TextMetrics(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in) data_.assign(std::istreambuf_iterator<char>(in), {});
  if (data_.empty()) return;
  face_ = new Face;
  // stb_truetype keeps a pointer into data_, so those bytes must stay in place and unchanged while
  // face_ is in use.
  if (!stbtt_InitFont(&face_->info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
    delete face_;
    face_ = nullptr;
    data_.clear();
    return;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
  // descent is negative below the baseline: 1900 and -500 give 2400 units, and size 24 then scales
  // by 0.01.
  unitsPerPixelSize_ = static_cast<float>(ascent - descent);
  ascii_.assign(128, -1.f);
}

TextMetrics::~TextMetrics() { delete face_; }

float TextMetrics::advance(char32_t cp) const {
  if (!face_) return 0.6f;  // in "sizes": the approximation
  if (cp < 128 && ascii_[cp] >= 0) return ascii_[cp];
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&face_->info, static_cast<int>(cp), &adv, &lsb);
  if (cp < 128) ascii_[cp] = static_cast<float>(adv);
  return static_cast<float>(adv);
}

float TextMetrics::width(std::string_view text, float size) const {
  const float scale = face_ ? size / unitsPerPixelSize_ : size;
  float w = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = nextCodePoint(text, i);
    if (cp == U'\n' || cp == U'\r') continue;
    w += advance(cp) * scale;
  }
  return w;
}

TextLayout TextMetrics::layout(std::string_view text, float size, float wrapWidth) const {
  TextLayout out;
  out.lineHeight = size;
  auto push = [&](std::string_view line) {
    // Spaces at a break are not drawn at either end.
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    out.lines.push_back({std::string(line), width(line, size)});
    out.width = std::max(out.width, out.lines.back().width);
  };
  size_t start = 0;
  // The <= lets an empty remainder count as a line: "a\n" gives two lines and empty text gives
  // one.
  while (start <= text.size()) {
    const size_t nl = text.find('\n', start);
    const std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (wrapWidth <= 0 || width(para, size) <= wrapWidth) {
      push(para);
    } else {
      // Greedy: as many whole words as fit on each line.
      std::string line;
      size_t k = 0;
      while (k < para.size()) {
        while (k < para.size() && para[k] == ' ') ++k;
        const size_t end = std::min(para.find(' ', k), para.size());
        if (k >= end) break;
        const std::string_view word = para.substr(k, end - k);
        const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A word too wide for an empty line is still accepted, which keeps it whole and the loop
        // advancing.
        if (!line.empty() && width(candidate, size) > wrapWidth) {
          push(line);
          line = std::string(word);
        } else {
          line = candidate;
        }
        k = end;
      }
      push(line);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace cb
