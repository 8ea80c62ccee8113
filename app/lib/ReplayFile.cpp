/*
 * Converts a replay to and from a compact binary form and stores it on disk. The encoder and the
 * decoder walk the same fields in the same order, since the format carries no field names or
 * offsets; a change on one side needs its match on the other. Numbers are little-endian, and
 * counts and frame steps have variable length. The decoder treats its input as unchecked: the
 * first bad field is remembered, later reads yield zeros or empty text, and one final check turns
 * that into the error text. Files are written under a temporary name first.
 */
#include "app/lib/ReplayFile.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace cb {
namespace {

constexpr char kMagic[8] = {'C', 'B', 'R', 'E', 'P', 'L', 'A', 'Y'};
// Goes up when the layout or the number of a stored enum value changes, because the decoder
// accepts exactly this version.
constexpr uint16_t kVersion = 1;

struct Writer {
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) { u8(v & 0xff), u8(v >> 8); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i32(int v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  void f64(double v) { u64(std::bit_cast<uint64_t>(v)); }
  // Seven bits per byte, lowest first, with the top bit set on all but the last byte. 300 becomes
  // 0xAC 0x02: the low bits 0x2C with the top bit added, then 300 >> 7 = 2.
  void var(uint64_t v) {
    while (v >= 0x80) {
      u8(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    u8(static_cast<uint8_t>(v));
  }
  void str(const std::string& s) {
    var(s.size());
    out.insert(out.end(), s.begin(), s.end());
  }
};

// Every read checks what is left; the first failure sticks and names the field.
struct Reader {
  const std::vector<uint8_t>& in;
  size_t at = 0;
  std::string error;

  bool ok() const { return error.empty(); }
  bool fail(const std::string& what) {
    if (error.empty()) error = fmt::format("{} (at byte {})", what, at);
    return false;
  }
  bool need(size_t n, const char* field) {
    if (!ok()) return false;
    // `at` never passes the end, because it moves only after a check like this one, so the
    // subtraction cannot wrap.
    if (in.size() - at < n) return fail(fmt::format("ends inside {}", field));
    return true;
  }
  uint8_t u8(const char* field) {
    // A failed read gives 0 and does not move, so callers can read several fields in a row and
    // test ok() once afterwards.
    if (!need(1, field)) return 0;
    return in[at++];
  }
  uint64_t fixed(int bytes, const char* field) {
    if (!need(static_cast<size_t>(bytes), field)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[at++]) << (8 * i);
    return v;
  }
  uint16_t u16(const char* f) { return static_cast<uint16_t>(fixed(2, f)); }
  uint32_t u32(const char* f) { return static_cast<uint32_t>(fixed(4, f)); }
  uint64_t u64(const char* f) { return fixed(8, f); }
  int i32(const char* f) { return static_cast<int>(u32(f)); }
  /// A float that must be finite (`nanOk`: or NaN, never infinite).
  float f32(const char* field, bool nanOk = false) {
    const float v = std::bit_cast<float>(u32(field));
    // The ok() test keeps a failed read from being judged as a value. Infinity is refused even
    // with `nanOk`.
    if (ok() && !std::isfinite(v) && !(nanOk && std::isnan(v))) {
      fail(fmt::format("{} is not a finite number", field));
      return 0;
    }
    return v;
  }
  double f64(const char* field) {
    const double v = std::bit_cast<double>(u64(field));
    if (ok() && !std::isfinite(v)) {
      fail(fmt::format("{} is not a finite number", field));
      return 0;
    }
    return v;
  }
  bool flag(const char* field) {
    const uint8_t v = u8(field);
    if (v > 1) fail(fmt::format("{} is {}, not 0 or 1", field, v));
    return v == 1;
  }
  uint64_t var(const char* field) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = u8(field);
      if (!ok()) return 0;
      // The tenth byte has room for a single bit of the 64, so a value above 1 there would
      // overflow or run on.
      if (shift == 63 && b > 1) break;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        // One way to write each number: a last byte of 0 after others is padding.
        if (b == 0 && shift > 0) break;
        return v;
      }
    }
    fail(fmt::format("{} is not a number", field));
    return 0;
  }
  /// A count of items of at least `itemBytes` each, at most `max`.
  size_t count(const char* field, size_t max, size_t itemBytes) {
    const uint64_t n = var(field);
    if (!ok()) return 0;
    // The limit is tested first, which also bounds the product in the next test. Passing both
    // means the file has bytes enough for n items, so callers may reserve memory for them.
    if (n > max) return fail(fmt::format("{} {} is over the limit of {}", field, n, max)), 0;
    if (n * itemBytes > in.size() - at) return fail(fmt::format("{} {} is more than the file holds", field, n)), 0;
    return static_cast<size_t>(n);
  }
  std::string str(const char* field, size_t max = replay_limits::kText) {
    const size_t n = count(field, max, 1);
    if (!ok()) return {};
    std::string s(reinterpret_cast<const char*>(in.data() + at), n);
    at += n;
    for (unsigned char c : s)
      if (c < 0x20 || c > 0x7e) return fail(fmt::format("{} holds a character that is not printable ASCII", field)), "";
    return s;
  }
  // Returns the value even when it is out of range; the recorded failure makes decodeReplay drop
  // the whole result.
  int ranged(const char* field, int v, int lo, int hi) {
    if (ok() && (v < lo || v > hi)) fail(fmt::format("{} is {}, not in {}..{}", field, v, lo, hi));
    return v;
  }
};

// Each kind stores only the fields it uses, and readInput must take them back in the same order.
// Keys, buttons and pad numbers are cut to one byte, so they have to fit in 0..255.
void writeInput(Writer& w, const InputEvent& e) {
  using K = InputEvent::Kind;
  w.u8(static_cast<uint8_t>(e.kind));
  switch (e.kind) {
    case K::Key: w.u8(static_cast<uint8_t>(e.a)), w.u8(e.on); break;
    case K::Pointer: w.f32(e.x), w.f32(e.y), w.u8(e.on); break;
    case K::MouseButton: w.u8(static_cast<uint8_t>(e.a)), w.u8(e.on); break;
    case K::Touch: w.i32(e.a), w.f32(e.x), w.f32(e.y), w.u8(e.on); break;
    case K::Accel: w.f32(e.x), w.f32(e.y), w.f32(e.z); break;
    case K::Joysticks:
      w.var(e.names.size());
      for (const auto& n : e.names) w.str(n);
      break;
    case K::JoyButton: w.u8(static_cast<uint8_t>(e.a)), w.u8(static_cast<uint8_t>(e.b)), w.u8(e.on); break;
    case K::JoyAxis: w.u8(static_cast<uint8_t>(e.a)), w.u8(static_cast<uint8_t>(e.b)), w.f32(e.x); break;
    case K::AxisOverride: w.str(e.name), w.f32(e.x); break;
  }
}

bool readInput(Reader& r, InputEvent& e) {
  using K = InputEvent::Kind;
  const uint8_t kind = r.u8("input kind");
  if (!r.ok()) return false;
  // Checked before the cast, and fatal at once: the kind decides how many bytes follow, so nothing
  // after an unknown one can be read.
  if (kind < 1 || kind > static_cast<uint8_t>(K::AxisOverride)) return r.fail(fmt::format("unknown input kind {}", kind));
  e.kind = static_cast<K>(kind);
  switch (e.kind) {
    case K::Key:
      e.a = r.ranged("key", r.u8("key"), 1, static_cast<int>(KeyCode::Count) - 1);
      e.on = r.flag("key state");
      break;
    case K::Pointer:
      e.x = r.f32("pointer x"), e.y = r.f32("pointer y");
      e.on = r.flag("pointer button");
      break;
    case K::MouseButton:
      e.a = r.ranged("mouse button", r.u8("mouse button"), 0, 2);
      e.on = r.flag("mouse button state");
      break;
    case K::Touch:
      e.a = r.i32("finger");
      e.x = r.f32("touch x"), e.y = r.f32("touch y");
      e.on = r.flag("touch state");
      break;
    case K::Accel: e.x = r.f32("acceleration x"), e.y = r.f32("acceleration y"), e.z = r.f32("acceleration z"); break;
    case K::Joysticks: {
      // A count of 0 is valid and means that no pad is connected.
      const size_t n = r.count("game pads", replay_limits::kJoysticks, 1);
      for (size_t i = 0; i < n && r.ok(); ++i) {
        e.names.push_back(r.str("game pad name"));
        if (r.ok() && e.names.back().empty()) r.fail("a game pad has no name");
      }
      break;
    }
    case K::JoyButton:
      e.a = r.ranged("joystick", r.u8("joystick"), 1, replay_limits::kJoysticks);
      e.b = r.ranged("pad button", r.u8("pad button"), 0, 19);
      e.on = r.flag("pad button state");
      break;
    case K::JoyAxis:
      e.a = r.ranged("joystick", r.u8("joystick"), 1, replay_limits::kJoysticks);
      e.b = r.ranged("pad axis", r.u8("pad axis"), 0, 7);
      e.x = r.f32("pad axis value");
      break;
    case K::AxisOverride:
      e.name = r.str("axis name", 32);
      // The one input value that may be NaN; infinity still fails.
      e.x = r.f32("axis value", true);
      break;
  }
  return r.ok();
}

}  // namespace

const char* modeName(ReplayMode m) {
  switch (m) {
    case ReplayMode::Career: return "career";
    case ReplayMode::Parking: return "parking";
    case ReplayMode::Event: return "event";
  }
  return "?";
}

const char* resultName(ReplayResult r) {
  switch (r) {
    case ReplayResult::Completed: return "completed";
    case ReplayResult::Failed: return "failed";
    case ReplayResult::Left: return "left";
    case ReplayResult::Unfinished: return "unfinished";
  }
  return "?";
}

// Checks nothing itself: a value outside the ranges that decodeReplay tests is written as given,
// and the file is then refused when read.
std::vector<uint8_t> encodeReplay(const Replay& r) {
  Writer w;
  w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
  w.u16(kVersion);
  w.str(r.build);
  w.u64(r.seed);
  w.str(r.scene);
  // One bit per switch: classicMode with music gives 1 | 32 = 33. Bit 7 stays 0, and the decoder
  // insists on that.
  w.u8(static_cast<uint8_t>(r.classicMode | r.parkingMode << 1 | r.viewer << 2 | r.event << 3 | r.tutorial << 4 |
                            r.music << 5 | r.sound << 6));
  w.i32(r.controls), w.i32(r.careerLevel), w.i32(r.parkingLevel);
  w.f32(r.adFill), w.f32(r.adLatency), w.f32(r.adInitLatency);
  w.u64(r.adSeed);
  w.u8(static_cast<uint8_t>(r.adsOff | r.adsTest << 1 | r.adAutoClose << 2));
  w.u8(static_cast<uint8_t>(r.analyticsStatus));
  w.var(r.save.size());
  for (const SavedValue& v : r.save) {
    w.str(v.key);
    w.u8(v.isFloat);
    if (v.isFloat)
      w.f32(v.f);
    else
      w.i32(v.i);
  }
  w.u8(static_cast<uint8_t>(r.mode));
  w.i32(r.level);
  w.u8(static_cast<uint8_t>(r.result));
  w.f32(r.seconds);
  w.u64(r.frames), w.u64(r.stateHash), w.u64(r.levelStartFrame);
  w.var(r.events.size());
  uint64_t frame = 0;
  for (const ReplayEvent& e : r.events) {
    // Stores the step from the previous event: frames 100, 100, 130 become 100, 0, 30. Events must
    // be in ascending frame order, as a step backwards would wrap to a huge unsigned number.
    w.var(e.frame - frame);
    frame = e.frame;
    w.u8(static_cast<uint8_t>(e.op));
    switch (e.op) {
      case ReplayEvent::Op::Input: writeInput(w, e.input); break;
      case ReplayEvent::Op::FrameTime: w.f64(e.seconds); break;
      case ReplayEvent::Op::Screen: w.var(static_cast<uint64_t>(e.w)), w.var(static_cast<uint64_t>(e.h)); break;
      case ReplayEvent::Op::Focus:
      case ReplayEvent::Op::Pause: w.u8(e.on); break;
    }
  }
  w.var(r.track.size());
  for (const TrackSample& s : r.track) w.f32(s.t), w.f32(s.x), w.f32(s.y), w.f32(s.z), w.f32(s.yaw);
  w.var(r.penalties.size());
  for (const PenaltyMark& p : r.penalties) w.f32(p.t), w.f32(p.x), w.f32(p.z), w.u8(static_cast<uint8_t>(p.kind));
  return std::move(w.out);
}

std::optional<Replay> decodeReplay(const std::vector<uint8_t>& bytes, std::string& error) {
  Reader r{bytes, 0, {}};
  Replay out;
  // The common exit once the header has passed. Leftover bytes count as an error too, so a file
  // with something appended is refused.
  auto done = [&]() -> std::optional<Replay> {
    if (r.ok() && r.at != bytes.size()) r.fail(fmt::format("{} bytes follow the end of the replay", bytes.size() - r.at));
    if (!r.ok()) {
      error = "not a usable replay: " + r.error;
      return std::nullopt;
    }
    return out;
  };
  if (bytes.size() > replay_limits::kFileBytes) {
    error = fmt::format("not a usable replay: larger than {} MB", replay_limits::kFileBytes >> 20);
    return std::nullopt;
  }
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a replay of this game (no replay header)";
    return std::nullopt;
  }
  r.at = sizeof kMagic;
  // A file that ends inside the version number is not reported here: the failure sticks in the
  // reader, the reads below do nothing, and done() reports it.
  if (const uint16_t v = r.u16("version"); r.ok() && v != kVersion) {
    error = fmt::format("a replay of version {}; this game plays version {}", v, kVersion);
    return std::nullopt;
  }
  out.build = r.str("build identity", 64);
  out.seed = r.u64("seed");
  out.scene = r.str("first scene");
  const uint8_t sel = r.u8("session flags");
  if (sel & 0x80) r.fail("session flags hold an unknown bit");
  out.classicMode = sel & 1, out.parkingMode = sel & 2, out.viewer = sel & 4, out.event = sel & 8,
  out.tutorial = sel & 16, out.music = sel & 32, out.sound = sel & 64;
  out.controls = r.ranged("control mode", r.i32("control mode"), 0, 3);
  out.careerLevel = r.ranged("career level", r.i32("career level"), 0, 999);
  out.parkingLevel = r.ranged("parking level", r.i32("parking level"), 0, 999);
  out.adFill = r.f32("ad fill"), out.adLatency = r.f32("ad latency"), out.adInitLatency = r.f32("ad start latency");
  // Plain comparisons are enough, because f32 has already refused NaN, which would pass them all.
  if (r.ok() && (out.adFill < 0 || out.adFill > 1 || out.adLatency < 0 || out.adLatency > 60 ||
                 out.adInitLatency < 0 || out.adInitLatency > 60))
    r.fail("ad settings out of range");
  out.adSeed = r.u64("ad seed");
  const uint8_t ads = r.u8("ad flags");
  if (ads & ~7u) r.fail("ad flags hold an unknown bit");
  out.adsOff = ads & 1, out.adsTest = ads & 2, out.adAutoClose = ads & 4;
  out.analyticsStatus = r.ranged("analytics status", r.u8("analytics status"), 0, 7);
  // Six bytes is the least an entry can take: a length byte, the type flag and a four-byte value.
  const size_t keys = r.count("saved keys", replay_limits::kSavedKeys, 6);
  for (size_t i = 0; i < keys && r.ok(); ++i) {
    SavedValue v;
    v.key = r.str("saved key", 64);
    if (r.ok() && v.key.empty()) r.fail("a saved key has no name");
    v.isFloat = r.flag("saved key type");
    if (v.isFloat)
      v.f = r.f32("saved value");
    else
      v.i = r.i32("saved value");
    out.save.push_back(std::move(v));
  }
  const uint8_t mode = r.u8("mode");
  if (r.ok() && mode > 2) r.fail(fmt::format("mode {} is unknown", mode));
  out.mode = static_cast<ReplayMode>(mode);
  out.level = r.ranged("level", r.i32("level"), 0, 999);
  const uint8_t result = r.u8("result");
  if (r.ok() && result > 3) r.fail(fmt::format("result {} is unknown", result));
  out.result = static_cast<ReplayResult>(result);
  out.seconds = r.f32("level seconds");
  out.frames = r.u64("frames");
  out.stateHash = r.u64("state hash");
  out.levelStartFrame = r.u64("level start frame");
  // Caps the run at 2^40 frames and puts the level's start inside it. The event loop below relies
  // on `frames` as its upper bound.
  if (r.ok() && (out.frames > (uint64_t{1} << 40) || out.levelStartFrame > out.frames))
    r.fail("frame counts out of range");
  const size_t events = r.count("events", replay_limits::kEvents, 2);
  out.events.reserve(events);
  uint64_t frame = 0;
  for (size_t i = 0; i < events && r.ok(); ++i) {
    ReplayEvent e;
    const uint64_t delta = r.var("frame step");
    // `frame` never exceeds `frames` here, so the subtraction cannot wrap. With 200 frames and the
    // last event at 150, a step of 50 is accepted and 51 is not.
    if (r.ok() && delta > out.frames - frame) r.fail("an event lies after the last frame");
    frame += delta;
    e.frame = frame;
    const uint8_t op = r.u8("event kind");
    if (r.ok() && (op < 1 || op > static_cast<uint8_t>(ReplayEvent::Op::Pause)))
      r.fail(fmt::format("unknown event kind {}", op));
    // Leaves before an unknown kind is cast and switched on.
    if (!r.ok()) break;
    e.op = static_cast<ReplayEvent::Op>(op);
    switch (e.op) {
      case ReplayEvent::Op::Input: readInput(r, e.input); break;
      case ReplayEvent::Op::FrameTime:
        e.seconds = r.f64("frame time");
        if (r.ok() && (e.seconds < 0 || e.seconds > 1)) r.fail("a frame time outside 0..1 s");
        break;
      case ReplayEvent::Op::Screen: {
        const uint64_t w = r.var("screen width"), h = r.var("screen height");
        if (r.ok() && (w < 1 || w > 16384 || h < 1 || h > 16384)) r.fail("a screen size outside 1..16384");
        e.w = static_cast<int>(w), e.h = static_cast<int>(h);
        break;
      }
      case ReplayEvent::Op::Focus: e.on = r.flag("focus"); break;
      case ReplayEvent::Op::Pause: e.on = r.flag("pause"); break;
    }
    out.events.push_back(std::move(e));
  }
  // Twenty bytes are the five floats of one sample.
  const size_t samples = r.count("path samples", replay_limits::kTrackSamples, 20);
  out.track.reserve(samples);
  for (size_t i = 0; i < samples && r.ok(); ++i) {
    TrackSample s;
    s.t = r.f32("path time"), s.x = r.f32("path x"), s.y = r.f32("path y"), s.z = r.f32("path z"),
    s.yaw = r.f32("path heading");
    // Ghost::poseAt searches the path by time and needs it sorted. Equal times are allowed.
    if (r.ok() && !out.track.empty() && s.t < out.track.back().t) r.fail("the path goes back in time");
    out.track.push_back(s);
  }
  // Thirteen bytes are three floats and the kind.
  const size_t marks = r.count("penalties", replay_limits::kPenalties, 13);
  for (size_t i = 0; i < marks && r.ok(); ++i) {
    PenaltyMark p;
    p.t = r.f32("penalty time"), p.x = r.f32("penalty x"), p.z = r.f32("penalty z");
    const uint8_t kind = r.u8("penalty kind");
    if (r.ok() && kind > 2) r.fail(fmt::format("penalty kind {} is unknown", kind));
    p.kind = static_cast<PenaltyMark::Kind>(kind);
    out.penalties.push_back(p);
  }
  return done();
}

std::string writeReplay(const std::filesystem::path& file, const Replay& r) {
  const std::vector<uint8_t> bytes = encodeReplay(r);
  if (bytes.size() > replay_limits::kFileBytes) return "the replay is larger than the limit";
  // The bytes go to a ".part" file beside the target, and the rename puts it in place only when
  // complete. A failed write therefore leaves an earlier replay of that name as it was.
  std::filesystem::path tmp = file;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, since buffered bytes may fail to reach the disk only at this point.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return fmt::format("{} cannot be written", tmp.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fmt::format("{} cannot be written ({})", file.string(), ec.message());
  }
  return {};
}

std::optional<Replay> readReplay(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no such replay file";
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(file, ec);
  // The size is tested before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size > replay_limits::kFileBytes) {
    error = ec ? "the file cannot be read" : fmt::format("not a usable replay: larger than {} MB", replay_limits::kFileBytes >> 20);
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that became shorter after its size was taken.
  if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
    error = "the file cannot be read";
    return std::nullopt;
  }
  return decodeReplay(bytes, error);
}

}  // namespace cb
