// JSON text input: Json::Parse.
//
// The parser recurses once per nesting level; the nesting limit (values at
// depth 101 or deeper are refused) keeps the stack small on hostile input.
// Every failure sets a fixed message and unwinds at once; the position at that
// moment is reported with it.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zo/platform/json.h"
#include "zo/platform/utf8_scalar.h"

namespace zo::platform {
namespace {

constexpr int kMaxDepth = 101;
constexpr size_t kCancelPollBytes = 4096;
constexpr size_t kStringRunBytes = 4096;
constexpr size_t kArrayElementAdmission = 32;
constexpr size_t kArraySlotAdmission = 64;
constexpr size_t kArrayCapacityLimit = size_t{1} << 58;
constexpr size_t kObjectAdmission = 64;
constexpr size_t kMemberAdmission = 120;
constexpr uint64_t kTwoPow63 = uint64_t{1} << 63;

// Bytes that end a run of plain string bytes.
constexpr auto kStringStops = [] {
  std::array<bool, 256> stops{};
  stops['"'] = true;
  stops['\\'] = true;
  return stops;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A stack of values under construction shared by all nesting levels. Slots
// live in fixed blocks, so a slot keeps its address while more are pushed and
// a value can be parsed in place while nested containers push theirs. Popped
// slots are kept and reused: the stack allocates only while it grows past its
// largest size.
template <typename T>
class ScratchStack {
 public:
  size_t Size() const { return top_; }
  T& operator[](size_t index) { return blocks_[index >> kBlockShift][index & kBlockMask]; }
  T& Push() {
    if (top_ == blocks_.size() << kBlockShift) blocks_.push_back(std::make_unique<T[]>(kBlockSize));
    T& slot = (*this)[top_];
    ++top_;
    return slot;
  }
  // Moves the slots from base up into a vector of exactly that size and pops them.
  std::vector<T> Take(size_t base) {
    std::vector<T> taken;
    taken.reserve(top_ - base);
    for (size_t i = base; i < top_; ++i) taken.push_back(std::move((*this)[i]));
    top_ = base;
    return taken;
  }

 private:
  static constexpr size_t kBlockShift = 6;
  static constexpr size_t kBlockSize = size_t{1} << kBlockShift;
  static constexpr size_t kBlockMask = kBlockSize - 1;
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t top_ = 0;
};

class Parser {
 public:
  Parser(std::string_view text, std::function<bool()> cancel, std::function<bool(size_t)> admit,
         bool rejectDuplicateKeys)
      : text_(text.data()),
        size_(text.size()),
        cancel_(std::move(cancel)),
        admit_(std::move(admit)),
        rejectDuplicateKeys_(rejectDuplicateKeys) {}

  bool ParseDocument(Json& result) {
    if (cancel_) {
      if (cancel_()) return Cancel();
      nextPoll_ = kCancelPollBytes;
    }
    if (!SkipWhitespace() || !ParseValue(result, 0) || !SkipWhitespace()) return false;
    if (position_ != size_) return Fail("trailing content");
    return true;
  }

  std::string ErrorText() const {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, position_).ptr;
    std::string text = message_;
    text += " at byte ";
    text.append(digits, end);
    return text;
  }

 private:
  bool Fail(const char* message) {
    message_ = message;
    return false;
  }
  bool Cancel() {
    canceled_ = true;
    return Fail("canceled");
  }

  // Asks the cancel callback once the position has reached the next poll mark.
  bool Poll() {
    if (canceled_) return false;
    if (position_ >= nextPoll_) {
      if (cancel_()) return Cancel();
      nextPoll_ = position_ + kCancelPollBytes;
    }
    return true;
  }

  bool Admit(size_t bytes) {
    if (admit_ && !admit_(bytes)) return Fail("storage admission refused");
    return true;
  }

  bool SkipWhitespace() {
    if (!Poll()) return false;
    while (position_ < size_ && IsWhitespace(text_[position_])) {
      ++position_;
      if (position_ >= nextPoll_ && !Poll()) return false;
    }
    return true;
  }

  bool ParseValue(Json& target, int depth) {
    if (canceled_) return false;
    if (depth >= kMaxDepth) return Fail("nesting too deep");
    if (position_ == size_) return Fail("unexpected end of input");
    switch (text_[position_]) {
      case '"': {
        std::string text;
        if (!ParseString(text)) return false;
        target = Json(std::move(text));
        return true;
      }
      case '[': return ParseArray(target, depth);
      case '{': return ParseObject(target, depth);
      case 't': return Literal("true", "expected true", Json(true), target);
      case 'f': return Literal("false", "expected false", Json(false), target);
      case 'n': return Literal("null", "expected null", Json(), target);
      default: return ParseNumber(target);
    }
  }

  bool Literal(std::string_view word, const char* message, Json value, Json& target) {
    if (std::string_view(text_ + position_, size_ - position_).substr(0, word.size()) != word) {
      return Fail(message);
    }
    position_ += word.size();
    target = std::move(value);
    return true;
  }

  // Makes room for `more` bytes in a string under the admission callback,
  // growing the capacity by at least half so that requests stay few.
  bool StringCapacity(std::string& text, size_t more) {
    if (!admit_) return true;
    if (text.capacity() - text.size() >= more) return true;
    if (more > text.max_size() - text.size()) return Fail("string too large");
    const size_t needed = text.size() + more;
    size_t grown = text.capacity() + text.capacity() / 2;
    if (grown > text.max_size()) grown = text.max_size();
    const size_t capacity = std::max(needed, grown);
    if (!Admit(capacity + 1)) return false;
    text.reserve(capacity);
    return true;
  }

  bool ParseHex4(uint32_t& unit) {
    if (size_ - position_ < 4) return Fail("bad \\u escape");
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(text_[position_]);
      if (digit < 0) return Fail("bad \\u escape");
      value = (value << 4) | static_cast<uint32_t>(digit);
      ++position_;
    }
    unit = value;
    return true;
  }

  // After the "\u": one escape, or a surrogate pair written as two.
  bool ParseUnicodeEscape(std::string& text) {
    uint32_t unit;
    if (!ParseHex4(unit)) return false;
    uint32_t scalar = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      scalar = 0xFFFD;  // a low surrogate on its own
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      scalar = 0xFFFD;
      if (size_ - position_ >= 2 && text_[position_] == '\\' && text_[position_ + 1] == 'u') {
        position_ += 2;
        uint32_t second;
        if (!ParseHex4(second)) return false;
        // Anything but a low surrogate leaves one replacement for both units.
        if (second >= 0xDC00 && second <= 0xDFFF) scalar = 0x10000 + (unit - 0xD800) * 0x400 + (second - 0xDC00);
      }
    }
    zo::detail::AppendUtf8Scalar(text, scalar);
    return true;
  }

  bool ParseString(std::string& text) {
    ++position_;  // the opening quote
    for (;;) {
      if (!Poll()) return false;
      if (position_ == size_) return Fail("unterminated string");
      // A run of plain bytes, appended at once. Raw control bytes and invalid
      // UTF-8 are kept as they are.
      const size_t runEnd = std::min(size_, position_ + kStringRunBytes);
      size_t end = position_;
      while (end < runEnd && !kStringStops[static_cast<unsigned char>(text_[end])]) ++end;
      if (end > position_) {
        if (!StringCapacity(text, end - position_)) return false;
        text.append(text_ + position_, end - position_);
        position_ = end;
        continue;
      }
      if (text_[position_] == '"') {
        ++position_;
        return true;
      }
      ++position_;  // the backslash
      if (position_ == size_) return Fail("unterminated escape");
      const char letter = text_[position_];
      if (!StringCapacity(text, letter == 'u' ? 4 : 1)) return false;
      char decoded;
      switch (letter) {
        case '"': case '\\': case '/': decoded = letter; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u':
          ++position_;
          if (!ParseUnicodeEscape(text)) return false;
          continue;
        default: return Fail("unknown escape");
      }
      ++position_;
      text.push_back(decoded);
    }
  }

  bool ParseNumber(Json& target) {
    const size_t start = position_;
    const bool negative = text_[position_] == '-';
    if (negative) ++position_;
    if (position_ == size_) return Fail("invalid number");
    if (text_[position_] == '0') {
      ++position_;
      if (position_ < size_ && IsDigit(text_[position_])) return Fail("invalid number");
    } else if (IsDigit(text_[position_])) {
      while (position_ < size_ && IsDigit(text_[position_])) ++position_;
    } else {
      return Fail("invalid number");
    }
    bool integer = true;
    if (position_ < size_ && text_[position_] == '.') {
      ++position_;
      if (position_ == size_ || !IsDigit(text_[position_])) return Fail("invalid number");
      while (position_ < size_ && IsDigit(text_[position_])) ++position_;
      integer = false;
    }
    if (position_ < size_ && (text_[position_] == 'e' || text_[position_] == 'E')) {
      ++position_;
      if (position_ < size_ && (text_[position_] == '+' || text_[position_] == '-')) ++position_;
      if (position_ == size_ || !IsDigit(text_[position_])) return Fail("invalid number");
      while (position_ < size_ && IsDigit(text_[position_])) ++position_;
      integer = false;
    }
    if (!Poll()) return false;

    const char* first = text_ + start;
    const char* last = text_ + position_;
    if (integer) {
      uint64_t magnitude = 0;
      const auto result = std::from_chars(first + (negative ? 1 : 0), last, magnitude);
      if (result.ec == std::errc() && result.ptr == last) {
        if (!negative) {
          target = magnitude < kTwoPow63 ? Json(static_cast<int64_t>(magnitude)) : Json(magnitude);
          return true;
        }
        if (magnitude <= kTwoPow63) {
          // -2^63 has no positive counterpart; negate in unsigned arithmetic.
          target = Json(static_cast<int64_t>(0 - magnitude));
          return true;
        }
      }
      // Too large for 64 bits: read as a double below.
    }
    const size_t length = position_ - start;
    if (admit_) {
      if (length > std::numeric_limits<size_t>::max() / 2 - 1) return Fail("storage request too large");
      if (!Admit(2 * (length + 1))) return false;
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
      return Fail("number out of range");
    }
    target = Json(value);
    return true;
  }

  // Admission for one more element of an array that holds `size` elements in
  // storage of `capacity` slots (grown by half when full).
  bool AdmitArrayElement(size_t size, size_t& capacity) {
    if (!Admit(kArrayElementAdmission)) return false;
    if (size < capacity) return true;
    const size_t grown = std::max(size + 1, size + size / 2);
    if (grown >= kArrayCapacityLimit) return Fail("storage request too large");
    if (!Admit(kArraySlotAdmission * grown)) return false;
    capacity = grown;
    return true;
  }

  // Elements (and members, below) are parsed into slots of a stack shared by
  // all nesting levels, so each finished container is allocated once, at its
  // exact size. Admission is still asked as if the elements went into storage
  // that grows by half.
  bool ParseArray(Json& target, int depth) {
    ++position_;  // [
    if (!SkipWhitespace()) return false;
    if (position_ < size_ && text_[position_] == ']') {
      ++position_;
      target = Json(Json::Array());
      return true;
    }
    const size_t base = elementStack_.Size();
    size_t admittedCapacity = 0;
    for (;;) {
      if (!SkipWhitespace()) return false;
      const size_t count = elementStack_.Size() - base;
      if (!ParseValue(elementStack_.Push(), depth + 1)) return false;
      if (admit_ && !AdmitArrayElement(count, admittedCapacity)) return false;
      if (!SkipWhitespace()) return false;
      if (position_ == size_) return Fail("unterminated array");
      const char c = text_[position_];
      if (c == ']') {
        ++position_;
        break;
      }
      if (c != ',') return Fail("expected , or ] in array");
      ++position_;
    }
    target = Json(elementStack_.Take(base));
    return true;
  }

  // Whether the key just parsed (the last slot) was seen before in the object
  // whose members so far are memberStack_[base..]. While keys arrive in
  // ascending order a comparison with the previous one suffices; after the
  // first one out of order a set of the keys takes over.
  bool IsDuplicateKey(size_t base, bool& ascending, std::unordered_set<std::string>& seen) {
    const size_t top = memberStack_.Size() - 1;
    const std::string& key = memberStack_[top].first;
    if (ascending) {
      if (top == base || memberStack_[top - 1].first < key) return false;
      ascending = false;
      for (size_t i = base; i < top; ++i) seen.insert(memberStack_[i].first);
    }
    return !seen.insert(key).second;
  }

  bool ParseObject(Json& target, int depth) {
    ++position_;  // {
    if (!Admit(kObjectAdmission) || !SkipWhitespace()) return false;
    if (position_ < size_ && text_[position_] == '}') {
      ++position_;
      target = Json::MakeObject();
      return true;
    }
    // Members are gathered in text order; JsonObject sorts them when they did
    // not arrive sorted (the last of a repeated key wins), so a hostile order
    // costs n log n rather than n^2.
    const size_t base = memberStack_.Size();
    bool ascending = true;
    std::unordered_set<std::string> seen;
    for (;;) {
      if (!SkipWhitespace()) return false;
      if (position_ == size_ || text_[position_] != '"') return Fail("expected a quoted key");
      // The key is read straight into its slot (which may hold an old key).
      JsonObject::Member& member = memberStack_.Push();
      member.first.clear();
      if (!ParseString(member.first)) return false;
      if (rejectDuplicateKeys_ && IsDuplicateKey(base, ascending, seen)) {
        return Fail("duplicate object key");
      }
      if (!SkipWhitespace()) return false;
      if (position_ == size_ || text_[position_] != ':') return Fail("expected : after key");
      ++position_;
      if (!SkipWhitespace()) return false;
      if (!ParseValue(member.second, depth + 1) || !Admit(kMemberAdmission)) return false;
      if (!SkipWhitespace()) return false;
      if (position_ == size_) return Fail("unterminated object");
      const char c = text_[position_];
      if (c == '}') {
        ++position_;
        break;
      }
      if (c != ',') return Fail("expected , or } in object");
      ++position_;
    }
    target = Json(JsonObject(memberStack_.Take(base)));
    return true;
  }

  const char* text_;
  size_t size_;
  std::function<bool()> cancel_;
  std::function<bool(size_t)> admit_;
  bool rejectDuplicateKeys_;
  size_t position_ = 0;
  // Without a cancel callback the mark is never reached.
  size_t nextPoll_ = std::numeric_limits<size_t>::max();
  bool canceled_ = false;
  const char* message_ = "invalid JSON";
  ScratchStack<Json> elementStack_;
  ScratchStack<JsonObject::Member> memberStack_;
};

}  // namespace

bool Json::Parse(std::string_view text, Json* out, std::string* error, std::function<bool()> cancel,
                 std::function<bool(size_t)> admit, bool rejectDuplicateKeys) {
  if (out == nullptr) return false;
  if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Parser parser(text, std::move(cancel), std::move(admit), rejectDuplicateKeys);
  Json result;
  if (!parser.ParseDocument(result)) {
    if (error) *error = parser.ErrorText();
    return false;
  }
  *out = std::move(result);
  return true;
}

}  // namespace zo::platform
