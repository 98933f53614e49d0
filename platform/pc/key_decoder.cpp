#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437/cp437.h"
#include "platform/pc/keyboard.h"

namespace pc {
namespace {

constexpr unsigned char kEsc = 0x1B;
// Longer than any key sequence or reply that a terminal sends: more is garbage.
constexpr std::size_t kMaxSequence = 64;
// Well past any type-ahead; keys beyond it are dropped like a full BIOS buffer's.
constexpr std::size_t kMaxKeys = 4096;

// The scan code of the US PC keyboard's key that types each ASCII character.
constexpr std::array<std::uint8_t, 128> kAsciiScan = [] {
  std::array<std::uint8_t, 128> s{};
  auto row = [&](const char* plain, const char* shifted, int first) {
    for (int i = 0; plain[i]; ++i) {
      s[static_cast<unsigned char>(plain[i])] = static_cast<std::uint8_t>(first + i);
      s[static_cast<unsigned char>(shifted[i])] = static_cast<std::uint8_t>(first + i);
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 2);
  row("qwertyuiop[]", "QWERTYUIOP{}", 16);
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", 30);
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", 43);
  s[' '] = 57;
  s['\t'] = 15;
  s['\r'] = 28;
  s[0x08] = 14;
  s[0x7F] = 14;
  s[kEsc] = 1;
  // Ctrl with \ ] 6 -
  s[28] = 43;
  s[29] = 27;
  s[30] = 7;
  s[31] = 12;
  return s;
}();

// The PC's keys without a character: F1-F12, the cursor block and the keypad's 5.
enum Function { F1 = 0, F11 = 10, F12 = 11, Home, Up, PgUp, Left, Center, Right, End, Down, PgDn, Ins, Del };

// Scan codes: plain, with Shift, with Ctrl, with Alt (0: the PC has no such key).
struct FunctionScans {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FunctionScans, 23> kFunctionScans = [] {
  std::array<FunctionScans, 23> t{};
  for (int i = 0; i < 10; ++i)
    t[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(59 + i), static_cast<std::uint8_t>(84 + i),
                                      static_cast<std::uint8_t>(94 + i), static_cast<std::uint8_t>(104 + i)};
  t[F11] = {133, 135, 137, 139};
  t[F12] = {134, 136, 138, 140};
  t[Home] = {71, 71, 119, 151};
  t[Up] = {72, 72, 141, 152};
  t[PgUp] = {73, 73, 132, 153};
  t[Left] = {75, 75, 115, 155};
  t[Center] = {76, 76, 143, 0};
  t[Right] = {77, 77, 116, 157};
  t[End] = {79, 79, 117, 159};
  t[Down] = {80, 80, 145, 160};
  t[PgDn] = {81, 81, 118, 161};
  t[Ins] = {82, 82, 146, 162};
  t[Del] = {83, 83, 147, 163};
  return t;
}();

constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// The terminal's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4 (higher bits: Super,
// Hyper, Meta, Caps Lock, Num Lock, which the PC's keys do not tell apart).
int modifiers_of(long parameter) {
  return parameter >= 1 && parameter <= 256 ? static_cast<int>(parameter - 1) & (kShift | kAlt | kCtrl) : 0;
}

// The keypad's keys by their character, as application mode and the kitty protocol send them.
std::optional<Key> keypad_key(char c) {
  static constexpr std::array<std::uint8_t, 10> kDigitScan = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  if (c >= '0' && c <= '9')
    return Key{static_cast<std::uint8_t>(c), kDigitScan[static_cast<std::size_t>(c - '0')]};
  switch (c) {
    case '\r': return Key{13, 28};
    case '+': return Key{'+', 78};
    case '-': return Key{'-', 74};
    case '*': return Key{'*', 55};
    case '/': return Key{'/', 53};
    case '.': return Key{'.', 83};
    case ',': return Key{',', 83};
    default: return std::nullopt;
  }
}

// Alt with a character key: 0 and the key's scan code; the digit row has codes of its own.
std::optional<Key> alt_key(char32_t c) {
  if (c == ' ') return Key{' ', 57};
  if (c >= 0x80) return std::nullopt;
  const std::uint8_t scan = kAsciiScan[c];
  if (scan >= 2 && scan <= 13) return Key{0, static_cast<std::uint8_t>(scan + 118)};
  if (scan == 0 || c < 0x20 || c == 0x7F) return std::nullopt;
  return Key{0, scan};
}

// Ctrl with a character key, where the PC gives it a code.
std::optional<Key> ctrl_key(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') return Key{static_cast<std::uint8_t>(c - 'a' + 1), kAsciiScan[c]};
  switch (c) {
    case '2':
    case '@':
    case ' ': return Key{0, 3};
    case '[': return Key{27, 26};
    case '\\': return Key{28, 43};
    case ']': return Key{29, 27};
    case '6':
    case '^': return Key{30, 7};
    case '-':
    case '_': return Key{31, 12};
    default: return std::nullopt;
  }
}

// The parameters of a CSI sequence: fields split by ';', sub-fields by ':'. A missing value
// is -1.
struct Parameters {
  char marker = 0;  // '<', '=', '>' or '?' before the first field
  std::vector<std::vector<long>> fields;
  long get(std::size_t field, std::size_t sub, long missing) const {
    if (field >= fields.size() || sub >= fields[field].size() || fields[field][sub] < 0) return missing;
    return fields[field][sub];
  }
};

Parameters parse_parameters(const unsigned char* p, std::size_t n) {
  Parameters out;
  std::size_t i = 0;
  if (n > 0 && p[0] >= '<' && p[0] <= '?') out.marker = static_cast<char>(p[i++]);
  out.fields.emplace_back(1, -1);
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == ';') {
      out.fields.emplace_back(1, -1);
    } else if (c == ':') {
      out.fields.back().push_back(-1);
    } else if (c >= '0' && c <= '9') {
      long& v = out.fields.back().back();
      v = std::min((v < 0 ? 0 : v) * 10 + (c - '0'), 10'000'000L);
    }
  }
  return out;
}

// The final bytes that SS3 and CSI sequences share: the cursor keys, the keypad's 5, and
// F1 to F4.
std::optional<Function> shared_final(unsigned char f) {
  switch (f) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'E': return Center;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return static_cast<Function>(F1 + (f - 'P'));
    default: return std::nullopt;
  }
}

// rxvt's arrows with a modifier, whose final is the lower-case letter: a b c d.
std::optional<Function> rxvt_arrow(unsigned char f) {
  if (f < 'a' || f > 'd') return std::nullopt;
  return shared_final(static_cast<unsigned char>(f - 'a' + 'A'));
}

}  // namespace

Key key_for_byte(std::uint8_t byte) {
  if (byte == 0x7F) return Key{0x7F, 14};
  if (byte >= 1 && byte <= 26 && byte != 8 && byte != 9 && byte != 13)
    return Key{byte, kAsciiScan['a' + byte - 1]};
  return Key{byte, byte < 0x80 ? kAsciiScan[byte] : std::uint8_t{0}};
}

KeyDecoder::KeyDecoder(std::chrono::milliseconds esc_delay) : esc_delay_(esc_delay) {}

void KeyDecoder::feed(std::string_view bytes, std::chrono::steady_clock::time_point now) {
  if (bytes.empty()) return;
  now_ = last_input_ = now;
  if (pending_.empty()) pending_since_ = now;
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  run(false);
}

void KeyDecoder::settle(std::chrono::steady_clock::time_point now) {
  now_ = now;
  if (!pending_.empty() && now >= pending_since_ + esc_delay_) run(true);
  // The tail of an overlong sequence comes at once, if at all.
  if (discarding_ && now >= last_input_ + esc_delay_) discarding_ = false;
}

std::optional<Key> KeyDecoder::next() {
  if (head_ >= keys_.size()) return std::nullopt;
  const Key k = keys_[head_++];
  if (head_ == keys_.size()) keys_.clear(), head_ = 0;
  return k;
}

void KeyDecoder::clear() {
  keys_.clear();
  head_ = 0;
  pending_.clear();
  discarding_ = false;
}

bool KeyDecoder::take_modifier_press() {
  return std::exchange(modifier_press_, false);
}
bool KeyDecoder::take_dropped_character() {
  return std::exchange(dropped_, false);
}
bool KeyDecoder::take_kitty_flags_reply() {
  return std::exchange(kitty_reply_, false);
}
bool KeyDecoder::take_device_attributes_reply() {
  return std::exchange(attributes_reply_, false);
}

void KeyDecoder::expect_cursor_report(std::chrono::steady_clock::time_point until) {
  report_until_ = until;
  report_.reset();
}

std::optional<Position> KeyDecoder::take_cursor_report() {
  return std::exchange(report_, std::nullopt);
}

std::optional<std::chrono::steady_clock::time_point> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pending_since_ + esc_delay_;
}

void KeyDecoder::run(bool force) {
  std::size_t i = 0;
  while (i < pending_.size()) {
    if (discarding_) {
      const unsigned char c = pending_[i];
      if (c >= 0x20 && c <= 0x3F) {
        ++i;
        continue;
      }
      discarding_ = false;
      if (c >= 0x40 && c <= 0x7E) {
        ++i;
        continue;
      }
    }
    const std::size_t used = decode_one(pending_.data() + i, pending_.size() - i, force);
    if (used == 0) break;
    i += used;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
  if (i > 0) pending_since_ = now_;
  if (pending_.size() > kMaxSequence) {
    // No sequence is this long: what came is garbage, and so is the rest of it.
    pending_.clear();
    discarding_ = true;
  }
}

void KeyDecoder::push(Key k) {
  if (queued() >= kMaxKeys) {
    dropped_ = true;
    return;
  }
  keys_.push_back(k);
}

void KeyDecoder::push_character(char32_t c) {
  const int b = c == 0xFFFD ? -1 : cp437::from_code_point(c);
  if (b < 0) {
    dropped_ = true;
    return;
  }
  push(key_for_byte(static_cast<std::uint8_t>(b)));
}

void KeyDecoder::push_function(int key, int modifiers) {
  const FunctionScans& s = kFunctionScans[static_cast<std::size_t>(key)];
  const std::uint8_t scan = modifiers & kAlt     ? s.alt
                            : modifiers & kCtrl  ? s.ctrl
                            : modifiers & kShift ? s.shift
                                                 : s.plain;
  if (scan != 0) push(Key{0, scan});
}

std::size_t KeyDecoder::decode_one(const unsigned char* p, std::size_t n, bool force) {
  const unsigned char b = p[0];
  if (b == kEsc) return decode_escape(p, n, force);
  if (b >= 0x80) return decode_utf8(p, n, force);
  switch (b) {
    case 0x00: push(Key{0, 3}); break;  // Ctrl+2 (and Ctrl+Space)
    case 0x08:
    case 0x7F: push(Key{8, 14}); break;  // Backspace, whichever the terminal sends
    default: push(key_for_byte(b));
  }
  return 1;
}

std::size_t KeyDecoder::decode_utf8(const unsigned char* p, std::size_t n, bool force) {
  char32_t c;
  std::size_t used = cp437::decode_utf8(std::string_view(reinterpret_cast<const char*>(p), n), c);
  if (used == 0) {
    if (!force) return 0;
    used = n;  // cut off for good
    c = 0xFFFD;
  }
  push_character(c);
  return used;
}

std::size_t KeyDecoder::decode_escape(const unsigned char* p, std::size_t n, bool force) {
  if (n == 1) {
    if (!force) return 0;
    push(Key{27, 1});
    return 1;
  }
  const unsigned char c = p[1];
  switch (c) {
    case '[': return decode_csi(p, n, force);
    case 'O': return decode_ss3(p, n, force);
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X': return decode_string(p, n, force);
    case 0x08:
    case 0x7F: push(Key{0, 14}); return 2;  // Alt+Backspace
    default: break;
  }
  if (c < 0x20 || c >= 0x80) {
    // Esc, then a key of its own (another Esc, a control key, a character).
    push(Key{27, 1});
    return 1;
  }
  if (auto k = alt_key(c)) push(*k);
  return 2;
}

// ESC P, ESC ], ESC _, ESC ^, ESC X: a string up to BEL or ESC \ (replies that nobody asked
// for, dropped). Alone, they are Alt with the character.
std::size_t KeyDecoder::decode_string(const unsigned char* p, std::size_t n, bool force) {
  if (n == 2) {
    if (!force) return 0;
    if (auto k = alt_key(p[1])) push(*k);
    return 2;
  }
  for (std::size_t i = 2; i < n; ++i) {
    if (p[i] == 0x07) return i + 1;
    if (p[i] == kEsc) {
      if (i + 1 == n) return force ? n : 0;
      return p[i + 1] == '\\' ? i + 2 : i;  // a broken string ends at the next ESC
    }
  }
  return force ? n : 0;
}

std::size_t KeyDecoder::decode_ss3(const unsigned char* p, std::size_t n, bool force) {
  std::size_t i = 2;
  while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
  if (i == n) {
    if (!force) return 0;
    if (n == 2) push(Key{0, 24});  // Alt+O
    return n;
  }
  const unsigned char f = p[i];
  if (f < 0x40 || f > 0x7E) return i;  // broken: dropped, the byte starts anew
  const Parameters params = parse_parameters(p + 2, i - 2);
  // ESC O 2 P and ESC O 1 ; 2 P both carry the modifier in the last field.
  const int mods = modifiers_of(params.get(params.fields.size() - 1, 0, 1));
  if (const auto key = shared_final(f)) {
    push_function(*key, mods);
  } else if (const auto arrow = rxvt_arrow(f)) {
    push_function(*arrow, kCtrl);  // rxvt: Ctrl with the arrows
  } else if (f == 'M') {
    // the numeric keypad in application mode: Enter, and ESC O j .. ESC O y for * + , - . /
    // and the digits, 0x40 above their characters
    push(Key{13, 28});
  } else if (f >= 'j' && f <= 'y') {
    if (auto k = keypad_key(static_cast<char>(f - 0x40))) push(*k);
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_csi(const unsigned char* p, std::size_t n, bool force) {
  if (n >= 3 && p[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E
    if (n == 3) return force ? 3 : 0;
    if (p[3] >= 'A' && p[3] <= 'E') {
      push_function(F1 + (p[3] - 'A'), 0);
      return 4;
    }
    return p[3] >= 0x40 && p[3] <= 0x7E ? 4 : 3;
  }
  std::size_t i = 2;
  std::size_t intermediates = 0;
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == '$' && intermediates == 0) break;  // rxvt's Shift suffix ends the sequence
    if (c >= 0x30 && c <= 0x3F && intermediates == 0) continue;
    if (c >= 0x20 && c <= 0x2F) {
      ++intermediates;
      continue;
    }
    break;
  }
  if (i == n) {
    if (!force) return 0;
    if (n == 2) push(Key{0, 26});  // Alt+[
    return n;
  }
  const unsigned char f = p[i];
  if (f != '$' && (f < 0x40 || f > 0x7E)) return i;  // broken: dropped, the byte starts anew
  const std::size_t used = i + 1;
  if (intermediates > 0) return used;
  const Parameters params = parse_parameters(p + 2, i - 2);
  if (params.marker == '?') {
    if (f == 'u') kitty_reply_ = true;
    if (f == 'c') attributes_reply_ = true;
    return used;
  }
  if (params.marker != 0) return used;  // other replies and mouse reports

  const long first = params.get(0, 0, 1);
  const int mods = modifiers_of(params.get(1, 0, 1));
  switch (f) {
    case 'R':
      if (params.fields.size() == 2 && now_ < report_until_ && params.get(0, 0, -1) > 0 &&
          params.get(1, 0, -1) > 0) {
        report_ = Position{static_cast<int>(std::min(first, 10'000L)),
                           static_cast<int>(std::min(params.get(1, 0, 1), 10'000L))};
        report_until_ = {};
      } else if (first == 1) {
        push_function(F1 + 2, mods);
      }
      break;
    case 'G': push_function(Center, mods); break;
    case 'Z': push(Key{0, 15}); break;  // Shift+Tab
    case 'u': {
      std::vector<long> text;
      if (params.fields.size() > 2)
        for (long t : params.fields[2])
          if (t > 0) text.push_back(t);
      push_kitty(first, mods, static_cast<int>(params.get(1, 1, 1)), text);
      break;
    }
    case '~':
    case '$':
    case '^':
    case '@': {
      // rxvt's suffixes: $ Shift, ^ Ctrl, @ Ctrl+Shift; '~' takes the modifier parameter.
      const int m = f == '$' ? kShift : f == '^' ? kCtrl : f == '@' ? kCtrl | kShift : mods;
      if (first == 27 && f == '~') {  // xterm's modifyOtherKeys: ESC [ 27 ; mods ; code ~
        push_kitty(params.get(2, 0, 0), mods, 1, {});
        break;
      }
      switch (first) {
        case 1:
        case 7: push_function(Home, m); break;
        case 2: push_function(Ins, m); break;
        case 3: push_function(Del, m); break;
        case 4:
        case 8: push_function(End, m); break;
        case 5: push_function(PgUp, m); break;
        case 6: push_function(PgDn, m); break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: push_function(F1 + static_cast<int>(first - 11), m); break;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: push_function(F1 + 5 + static_cast<int>(first - 17), m); break;
        case 23: push_function(F11, m); break;
        case 24: push_function(F12, m); break;
        // F13-F20: what rxvt and the Linux console send for Shift+F3 to Shift+F10
        case 25:
        case 26: push_function(F1 + 2 + static_cast<int>(first - 25), m | kShift); break;
        case 28:
        case 29: push_function(F1 + 4 + static_cast<int>(first - 28), m | kShift); break;
        case 31:
        case 32:
        case 33:
        case 34: push_function(F1 + 6 + static_cast<int>(first - 31), m | kShift); break;
        default: break;
      }
      break;
    }
    default:
      if (const auto key = shared_final(f)) {
        push_function(*key, mods);
      } else if (const auto arrow = rxvt_arrow(f)) {
        push_function(*arrow, kShift);  // rxvt: Shift with the arrows
      }
      break;
  }
  return used;
}

// The kitty keyboard protocol's ESC [ code ; modifiers : event ; text u.
void KeyDecoder::push_kitty(long code, int mods, int event, const std::vector<long>& text) {
  if (event == 3) return;  // a release
  switch (code) {
    case 27: push(mods & kAlt ? Key{0, 1} : Key{27, 1}); return;
    case 13: push(mods & kAlt ? Key{0, 28} : mods & kCtrl ? Key{10, 28} : Key{13, 28}); return;
    case 9:
      push(mods & kAlt ? Key{0, 165} : mods & kCtrl ? Key{0, 148} : mods & kShift ? Key{0, 15} : Key{9, 15});
      return;
    case 127: push(mods & kAlt ? Key{0, 14} : mods & kCtrl ? Key{127, 14} : Key{8, 14}); return;
    case 57359:  // Scroll Lock: with Ctrl it is Break
    case 57362:  // Pause: with Ctrl it is Break
      if (mods & kCtrl)
        push(Key{0, 0});
      else
        modifier_press_ = true;
      return;
    case 57361:  // Print Screen
      if (mods & kCtrl)
        push(Key{0, 114});
      else
        modifier_press_ = true;
      return;
    case 57409: push(Key{'.', 83}); return;
    case 57410: push(Key{'/', 53}); return;
    case 57411: push(Key{'*', 55}); return;
    case 57412: push(Key{'-', 74}); return;
    case 57413: push(Key{'+', 78}); return;
    case 57414: push(Key{13, 28}); return;
    case 57416: push(Key{',', 83}); return;
    case 57417: push_function(Left, mods); return;
    case 57418: push_function(Right, mods); return;
    case 57419: push_function(Up, mods); return;
    case 57420: push_function(Down, mods); return;
    case 57421: push_function(PgUp, mods); return;
    case 57422: push_function(PgDn, mods); return;
    case 57423: push_function(Home, mods); return;
    case 57424: push_function(End, mods); return;
    case 57425: push_function(Ins, mods); return;
    case 57426: push_function(Del, mods); return;
    case 57427: push_function(Center, mods); return;
    default: break;
  }
  if (code >= 57399 && code <= 57408) {  // the keypad's digits
    push(*keypad_key(static_cast<char>('0' + code - 57399)));
    return;
  }
  if (code >= 57344 && code <= 63743) {
    // The protocol's other keys (modifiers, locks, media, F13 and up): no PC key, but a
    // key went down.
    modifier_press_ = true;
    return;
  }
  if (code <= 0 || code > 0x10FFFF) return;
  const auto c = static_cast<char32_t>(code);
  if (mods & kAlt) {
    if (auto k = alt_key(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)) push(*k);
    return;
  }
  if (mods & kCtrl) {
    if (auto k = ctrl_key(c)) push(*k);
    return;
  }
  if (!text.empty()) {
    for (long t : text)
      if (t <= 0x10FFFF) push_character(static_cast<char32_t>(t));
    return;
  }
  push_character(mods & kShift && c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

}  // namespace pc
