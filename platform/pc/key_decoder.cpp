#include "platform/pc/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437/cp437.h"
#include "platform/pc/detail/kitty_keys.h"
#include "platform/pc/scan_codes.h"

namespace pc {
namespace {

// Longer than any key sequence or reply that a terminal sends: more is garbage.
constexpr std::size_t kMaxSequence = 64;
// Well past any type-ahead; keys beyond it are dropped like a full BIOS buffer's.
constexpr std::size_t kMaxKeys = 4096;

// The PC's keys without a character: F1-F12, the cursor block and the keypad's 5.
enum Function {
  F1 = 0,
  F11 = 10,
  F12 = 11,
  Home,
  Up,
  PgUp,
  Left,
  Center,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
  kFunctions
};
// F1 to F10 by number.
constexpr Function F(int n) {
  return static_cast<Function>(F1 + n - 1);
}

// Scan codes: plain, with Shift, with Ctrl, with Alt (0: the PC has no such key).
struct FunctionScans {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FunctionScans, kFunctions> kFunctionScans = [] {
  using namespace scan;
  std::array<FunctionScans, kFunctions> t{};
  for (int i = 0; i < 10; ++i)
    t[static_cast<std::size_t>(i)] = {
        static_cast<std::uint8_t>(kF1 + i), static_cast<std::uint8_t>(kShiftF1 + i),
        static_cast<std::uint8_t>(kCtrlF1 + i), static_cast<std::uint8_t>(kAltF1 + i)};
  t[F11] = {kF11, kShiftF11, kCtrlF11, kAltF11};
  t[F12] = {kF12, kShiftF12, kCtrlF12, kAltF12};
  t[Home] = {kHome, kHome, kCtrlHome, kAltHome};
  t[Up] = {kUp, kUp, kCtrlUp, kAltUp};
  t[PgUp] = {kPgUp, kPgUp, kCtrlPgUp, kAltPgUp};
  t[Left] = {kLeft, kLeft, kCtrlLeft, kAltLeft};
  t[Center] = {kCenter, kCenter, kCtrlCenter, 0};
  t[Right] = {kRight, kRight, kCtrlRight, kAltRight};
  t[End] = {kEnd, kEnd, kCtrlEnd, kAltEnd};
  t[Down] = {kDown, kDown, kCtrlDown, kAltDown};
  t[PgDn] = {kPgDn, kPgDn, kCtrlPgDn, kAltPgDn};
  t[Ins] = {kIns, kIns, kCtrlIns, kAltIns};
  t[Del] = {kDel, kDel, kCtrlDel, kAltDel};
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
  using namespace scan;
  static constexpr std::array<std::uint8_t, 10> kDigitScan = {kIns,    kEnd,   kDown, kPgDn, kLeft,
                                                              kCenter, kRight, kHome, kUp,   kPgUp};
  if (c >= '0' && c <= '9')
    return Key{static_cast<std::uint8_t>(c), kDigitScan[static_cast<std::size_t>(c - '0')]};
  switch (c) {
    case '\r': return Key{code::kEnter, kEnter};
    case '+': return Key{'+', kPadPlus};
    case '-': return Key{'-', kPadMinus};
    case '*': return Key{'*', kPadStar};
    case '/': return Key{'/', kPadSlash};
    case '.': return Key{'.', kDel};
    case ',': return Key{',', kDel};
    default: return std::nullopt;
  }
}

// Alt with a character key: 0 and the key's scan code; the digit row has codes of its own.
std::optional<Key> alt_key(char32_t c) {
  if (c == ' ') return Key{' ', scan::kSpace};
  if (c >= 0x80) return std::nullopt;
  const std::uint8_t s = scan_of_character(static_cast<std::uint8_t>(c));
  if (s >= scan::k1 && s <= scan::kEquals)
    return Key{0, static_cast<std::uint8_t>(scan::kAlt1 + (s - scan::k1))};
  if (s == 0 || c < 0x20 || c == 0x7F) return std::nullopt;
  return Key{0, s};
}

// Ctrl with a character key, where the PC gives it a code.
std::optional<Key> ctrl_key(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c == '6') c = '^';
  if (c == '-') c = '_';
  if ((c >= 'a' && c <= 'z') || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_')
    return Key{code::ctrl(static_cast<char>(c)), scan_of_character(static_cast<std::uint8_t>(c))};
  if (c == '2' || c == '@' || c == ' ') return Key{0, scan::kCtrl2};
  return std::nullopt;
}

// The keys that type a control character (Esc, Enter, Tab, Backspace), with the modifiers.
std::optional<Key> control_key(long c, int mods) {
  switch (c) {
    case code::kEsc: return mods & kAlt ? Key{0, scan::kEsc} : Key{code::kEsc, scan::kEsc};
    case code::kEnter:
      return mods & kAlt    ? Key{0, scan::kEnter}
             : mods & kCtrl ? Key{code::kLineFeed, scan::kEnter}
                            : Key{code::kEnter, scan::kEnter};
    case code::kTab:
      return mods & kAlt     ? Key{0, scan::kAltTab}
             : mods & kCtrl  ? Key{0, scan::kCtrlTab}
             : mods & kShift ? Key{0, scan::kTab}
                             : Key{code::kTab, scan::kTab};
    case code::kDelete:
      return mods & kAlt    ? Key{0, scan::kBackspace}
             : mods & kCtrl ? Key{code::kDelete, scan::kBackspace}
                            : Key{code::kBackspace, scan::kBackspace};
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

// ESC [ number ~ (and rxvt's $ ^ @ in place of ~): the keys by number, with the modifiers
// they carry of their own.
struct NumberedKey {
  long number;
  Function key;
  int modifiers;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, Home, 0},
    {7, Home, 0},
    {2, Ins, 0},
    {3, Del, 0},
    {4, End, 0},
    {8, End, 0},
    {5, PgUp, 0},
    {6, PgDn, 0},
    {11, F(1), 0},
    {12, F(2), 0},
    {13, F(3), 0},
    {14, F(4), 0},
    {15, F(5), 0},
    {17, F(6), 0},
    {18, F(7), 0},
    {19, F(8), 0},
    {20, F(9), 0},
    {21, F(10), 0},
    {23, F11, 0},
    {24, F12, 0},
    // F13-F20: what rxvt and the Linux console send for Shift+F3 to Shift+F10
    {25, F(3), kShift},
    {26, F(4), kShift},
    {28, F(5), kShift},
    {29, F(6), kShift},
    {31, F(7), kShift},
    {32, F(8), kShift},
    {33, F(9), kShift},
    {34, F(10), kShift},
};

// The kitty protocol's keypad keys that stand for a character of the keypad, and those
// that stand for a cursor key.
struct KittyPadCharacter {
  long code;
  char c;
};
constexpr KittyPadCharacter kKittyPadCharacters[] = {
    {kitty::kPadDecimal, '.'},   {kitty::kPadDivide, '/'}, {kitty::kPadMultiply, '*'},
    {kitty::kPadSubtract, '-'},  {kitty::kPadAdd, '+'},    {kitty::kPadEnter, '\r'},
    {kitty::kPadSeparator, ','},
};
struct KittyPadFunction {
  long code;
  Function key;
};
constexpr KittyPadFunction kKittyPadFunctions[] = {
    {kitty::kPadLeft, Left},  {kitty::kPadRight, Right},  {kitty::kPadUp, Up},
    {kitty::kPadDown, Down},  {kitty::kPadPageUp, PgUp},  {kitty::kPadPageDown, PgDn},
    {kitty::kPadHome, Home},  {kitty::kPadEnd, End},      {kitty::kPadInsert, Ins},
    {kitty::kPadDelete, Del}, {kitty::kPadBegin, Center},
};

}  // namespace

// A CSI sequence without intermediates, its final byte and parameters.
struct KeyDecoder::Csi {
  Parameters params;
  unsigned char final;
  long first() const { return params.get(0, 0, 1); }
  int modifiers() const { return modifiers_of(params.get(1, 0, 1)); }
};

KeyDecoder::KeyDecoder(std::chrono::milliseconds esc_delay, const host::TerminalCharset* charset)
    : esc_delay_(esc_delay), eight_bit_(charset && !charset->utf8() ? charset : nullptr) {}

void KeyDecoder::feed(std::string_view bytes, std::chrono::steady_clock::time_point now) {
  if (bytes.empty()) return;
  // An ESC that waited out its delay before these bytes came is the Esc key, whatever follows.
  if (!pending_.empty() && now >= pending_since_ + esc_delay_) settle(now);
  now_ = last_input_ = now;
  ++reads_;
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
  last_taken_ = keys_[head_++];
  if (head_ == keys_.size()) keys_.clear(), head_ = 0;
  return last_taken_->key;
}

void KeyDecoder::drop_repeats() {
  while (head_ < keys_.size() && last_taken_ && keys_[head_].key == last_taken_->key &&
         keys_[head_].read == last_taken_->read)
    ++head_;
  if (head_ == keys_.size()) keys_.clear(), head_ = 0;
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
  keys_.push_back({k, reads_});
}

void KeyDecoder::push_character(char32_t c) {
  const int b = c == 0xFFFD ? -1 : cp437::from_code_point(c);
  if (b < 0) {
    dropped_ = true;
    return;
  }
  // A character whose CP437 code is a control code (§ 0x15, ← 0x1B) is that character, with
  // scan code 0 as for a character typed by its code, not the control key of that code.
  const auto byte = static_cast<std::uint8_t>(b);
  push(byte < 0x20 || byte == code::kDelete ? Key{byte, 0} : key_for_byte(byte));
}

void KeyDecoder::push_function(int key, int modifiers) {
  modifiers |= extra_modifiers_;
  const FunctionScans& s = kFunctionScans[static_cast<std::size_t>(key)];
  const std::uint8_t scan = modifiers & kAlt     ? s.alt
                            : modifiers & kCtrl  ? s.ctrl
                            : modifiers & kShift ? s.shift
                                                 : s.plain;
  if (scan != 0) push(Key{0, scan});
}

std::size_t KeyDecoder::decode_one(const unsigned char* p, std::size_t n, bool force) {
  const unsigned char b = p[0];
  if (b == code::kEsc) return decode_escape(p, n, force);
  if (b >= 0x80) return decode_character(p, n, force);
  switch (b) {
    case 0x00: push(Key{0, scan::kCtrl2}); break;  // Ctrl+2 (and Ctrl+Space)
    case code::kBackspace:
    case code::kDelete: push(*control_key(code::kDelete, 0)); break;  // whichever the terminal sends
    default: push(key_for_byte(b));
  }
  return 1;
}

std::size_t KeyDecoder::decode_character(const unsigned char* p, std::size_t n, bool force) {
  if (eight_bit_) {
    const char32_t c = eight_bit_->typed(p[0]);
    push_character(c == 0 ? 0xFFFD : c);
    return 1;
  }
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

// ESC and what follows it within the delay: a sequence, or the Alt form of the key that
// follows (terminals send Alt+key as ESC and the key).
std::size_t KeyDecoder::decode_escape(const unsigned char* p, std::size_t n, bool force) {
  if (n == 1) {
    if (!force) return 0;
    push(*control_key(code::kEsc, 0));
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
    case code::kEsc: return decode_double_escape(p, n, force);
    default: break;
  }
  if (c >= 0x80) return decode_alt_utf8(p, n, force);
  if (c < 0x20 || c == code::kDelete) {
    // Alt with Enter, Tab or Backspace; Ctrl+Alt with a letter has no PC key, but a key went down.
    if (const auto k = control_key(c == code::kBackspace ? code::kDelete : c, kAlt)) {
      push(*k);
    } else {
      modifier_press_ = true;
    }
    return 2;
  }
  if (auto k = alt_key(c)) push(*k);
  return 2;
}

// ESC ESC: before a sequence, rxvt's Alt with that key (ESC ESC [ A is Alt+Up); alone, one
// Esc, as a double Esc is read by terminal programs.
std::size_t KeyDecoder::decode_double_escape(const unsigned char* p, std::size_t n, bool force) {
  if (n == 2) {
    if (!force) return 0;
    push(*control_key(code::kEsc, 0));
    return 2;
  }
  if (p[2] != '[' && p[2] != 'O') {
    push(*control_key(code::kEsc, 0));
    return 2;
  }
  extra_modifiers_ = kAlt;
  const std::size_t used = p[2] == '[' ? decode_csi(p + 1, n - 1, force) : decode_ss3(p + 1, n - 1, force);
  extra_modifiers_ = 0;
  return used == 0 ? 0 : used + 1;
}

// ESC and a character beyond ASCII: Alt with a key that the PC's US keyboard does not
// have, so no PC key, but a key went down.
std::size_t KeyDecoder::decode_alt_utf8(const unsigned char* p, std::size_t n, bool force) {
  char32_t c;
  const std::size_t used =
      cp437::decode_utf8(std::string_view(reinterpret_cast<const char*>(p + 1), n - 1), c);
  if (used == 0) {
    if (!force) return 0;
    dropped_ = true;  // cut off for good
    return n;
  }
  if (c == 0xFFFD) {
    dropped_ = true;
  } else {
    modifier_press_ = true;
  }
  return 1 + used;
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
    if (p[i] == code::kEsc) {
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
    if (n == 2) push(*alt_key('O'));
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
    push(*keypad_key('\r'));  // the numeric keypad in application mode: Enter
  } else if (f >= 'j' && f <= 'y') {
    // and ESC O j .. ESC O y for * + , - . / and the digits, 0x40 above their characters
    if (auto k = keypad_key(static_cast<char>(f - 0x40))) push(*k);
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_csi(const unsigned char* p, std::size_t n, bool force) {
  if (n >= 3 && p[2] == '[') return decode_linux_function(p, n, force);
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
    if (n == 2) push(*alt_key('['));
    return n;
  }
  const unsigned char f = p[i];
  if (f != '$' && (f < 0x40 || f > 0x7E)) return i;  // broken: dropped, the byte starts anew
  if (intermediates > 0) return i + 1;
  const Csi csi{parse_parameters(p + 2, i - 2), f};
  if (csi.params.marker == '?') {
    csi_reply(csi);
  } else if (csi.params.marker == 0) {  // others are replies and mouse reports
    switch (f) {
      case 'R': csi_cursor_report(csi); break;
      case 'u': csi_kitty(csi); break;
      case '~':
      case '$':
      case '^':
      case '@': csi_numbered(csi); break;
      default: csi_lettered(csi); break;
    }
  }
  return i + 1;
}

// The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E
std::size_t KeyDecoder::decode_linux_function(const unsigned char* p, std::size_t n, bool force) {
  if (n == 3) return force ? 3 : 0;
  if (p[3] >= 'A' && p[3] <= 'E') {
    push_function(F1 + (p[3] - 'A'), 0);
    return 4;
  }
  return p[3] >= 0x40 && p[3] <= 0x7E ? 4 : 3;
}

void KeyDecoder::csi_reply(const Csi& csi) {
  escape_before_reply();
  if (csi.final == 'u') kitty_reply_ = true;
  if (csi.final == 'c') attributes_reply_ = true;
}

// A terminal's reply is never a key with Alt: an ESC just before it (ESC ESC [ ...) is the
// Esc key, typed before the reply came, as when it was typed while a child ran.
void KeyDecoder::escape_before_reply() {
  if (extra_modifiers_ & kAlt) push(*control_key(code::kEsc, 0));
}

// ESC [ row ; column R answers a cursor position query while one is awaited; otherwise
// ESC [ 1 ; modifiers R is F3 (xterm).
void KeyDecoder::csi_cursor_report(const Csi& csi) {
  const Parameters& params = csi.params;
  if (params.fields.size() == 2 && now_ < report_until_ && params.get(0, 0, -1) > 0 &&
      params.get(1, 0, -1) > 0) {
    escape_before_reply();
    report_ = Position{static_cast<int>(std::min(csi.first(), 10'000L)),
                       static_cast<int>(std::min(params.get(1, 0, 1), 10'000L))};
    report_until_ = {};
  } else if (csi.first() == 1) {
    push_function(F(3), csi.modifiers());
  }
}

void KeyDecoder::csi_numbered(const Csi& csi) {
  // rxvt's suffixes: $ Shift, ^ Ctrl, @ Ctrl+Shift; '~' takes the modifier parameter.
  const int mods = csi.final == '$'   ? kShift
                   : csi.final == '^' ? kCtrl
                   : csi.final == '@' ? kCtrl | kShift
                                      : csi.modifiers();
  if (csi.first() == 27 && csi.final == '~') {  // xterm's modifyOtherKeys: ESC [ 27 ; mods ; code ~
    push_kitty(csi.params.get(2, 0, 0), mods, 1, {});
    return;
  }
  for (const NumberedKey& k : kNumberedKeys) {
    if (k.number == csi.first()) {
      push_function(k.key, mods | k.modifiers);
      return;
    }
  }
}

void KeyDecoder::csi_kitty(const Csi& csi) {
  std::vector<long> text;
  if (csi.params.fields.size() > 2)
    for (long t : csi.params.fields[2])
      if (t > 0) text.push_back(t);
  push_kitty(csi.first(), csi.modifiers(), static_cast<int>(csi.params.get(1, 1, 1)), text);
}

void KeyDecoder::csi_lettered(const Csi& csi) {
  if (csi.final == 'G') {
    push_function(Center, csi.modifiers());
  } else if (csi.final == 'Z') {
    push(*control_key(code::kTab, kShift));
  } else if (const auto key = shared_final(csi.final)) {
    push_function(*key, csi.modifiers());
  } else if (const auto arrow = rxvt_arrow(csi.final)) {
    push_function(*arrow, kShift);  // rxvt: Shift with the arrows
  }
}

// The kitty keyboard protocol's ESC [ code ; modifiers : event ; text u.
void KeyDecoder::push_kitty(long c, int mods, int event, const std::vector<long>& text) {
  if (event == kitty::kRelease) return;
  if (const auto k = control_key(c, mods)) return push(*k);
  if (c >= kitty::kFirstFunctional && c <= kitty::kLastFunctional) {
    // The protocol's other keys (modifiers, locks, media, F13 and up) have no PC key, but a
    // key went down.
    if (!push_kitty_functional(c, mods)) modifier_press_ = true;
    return;
  }
  if (c <= 0 || c > 0x10FFFF) return;
  const auto ch = static_cast<char32_t>(c);
  if (mods & kAlt) {
    if (auto k = alt_key(ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch)) push(*k);
    return;
  }
  if (mods & kCtrl) {
    if (auto k = ctrl_key(ch)) push(*k);
    return;
  }
  if (!text.empty()) {
    for (long t : text)
      if (t <= 0x10FFFF) push_character(static_cast<char32_t>(t));
    return;
  }
  push_character(mods & kShift && ch >= 'a' && ch <= 'z' ? ch - ('a' - 'A') : ch);
}

// The protocol's keys that the PC has: the keypad, and Break and PrtSc with Ctrl.
bool KeyDecoder::push_kitty_functional(long c, int mods) {
  if ((c == kitty::kScrollLock || c == kitty::kPause) && mods & kCtrl) {
    push(Key{0, scan::kBreak});
    return true;
  }
  if (c == kitty::kPrintScreen && mods & kCtrl) {
    push(Key{0, scan::kCtrlPrtSc});
    return true;
  }
  if (c >= kitty::kPad0 && c <= kitty::kPad9) {
    push(*keypad_key(static_cast<char>('0' + (c - kitty::kPad0))));
    return true;
  }
  for (const KittyPadCharacter& k : kKittyPadCharacters) {
    if (k.code == c) {
      push(*keypad_key(k.c));
      return true;
    }
  }
  for (const KittyPadFunction& k : kKittyPadFunctions) {
    if (k.code == c) {
      push_function(k.key, mods);
      return true;
    }
  }
  return false;
}

}  // namespace pc
