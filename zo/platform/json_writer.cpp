// JSON text output of Json: Write and WriteBounded share one recursive writer,
// so their text is identical.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "zo/platform/double_text.h"
#include "zo/platform/json.h"

namespace zo::platform {
namespace {

constexpr size_t kCancelPollBytes = 4096;

// Output into a plain string: no limits. Bytes go through a cursor into the
// string's own storage, grown geometrically, so an append is a bounds test and
// a copy; the string is cut to the written length once at the end.
class PlainJsonOutput {
 public:
  explicit PlainJsonOutput(std::string& bytes) : bytes_(bytes) { Grow(0); }
  void Append(std::string_view text) {
    char* to = Room(text.size());
    std::memcpy(to, text.data(), text.size());
    cursor_ += text.size();
  }
  void Append(char c) {
    *Room(1) = c;
    ++cursor_;
  }
  void AppendSpaces(size_t count) {
    std::memset(Room(count), ' ', count);
    cursor_ += count;
  }
  void Finish() { bytes_.resize(static_cast<size_t>(cursor_ - bytes_.data())); }

 private:
  // Room for `count` more bytes at the cursor.
  char* Room(size_t count) {
    if (count > static_cast<size_t>(end_ - cursor_)) Grow(count);
    return cursor_;
  }
  void Grow(size_t count) {
    const size_t used = static_cast<size_t>(cursor_ - bytes_.data());
    bytes_.resize(std::max(bytes_.capacity(), std::max(used + count, 2 * used)));
    cursor_ = bytes_.data() + used;
    end_ = bytes_.data() + bytes_.size();
  }

  std::string& bytes_;
  char* cursor_ = bytes_.data();
  char* end_ = cursor_;
};

// Thrown to unwind a bounded write; caught inside WriteBounded only.
struct BoundedWriteStop {
  bool canceled;
};

// Output of one WriteBounded call: never grows past the limit and asks the
// cancel callback at most once per 4096 bytes.
class BoundedJsonOutput {
 public:
  BoundedJsonOutput(size_t limit, std::function<bool()> cancel) : limit_(limit), cancel_(std::move(cancel)) {}

  void Start() {
    if (cancel_ && cancel_()) throw BoundedWriteStop{true};
    nextPoll_ = bytes_.size() + kCancelPollBytes;
  }
  void Finish() {
    if (cancel_ && cancel_()) throw BoundedWriteStop{true};
  }

  void Append(std::string_view text) {
    Check(text.size());
    bytes_.append(text);
  }
  void Append(char c) {
    Check(1);
    bytes_.push_back(c);
  }
  void AppendSpaces(size_t count) {
    Check(count);
    bytes_.append(count, ' ');
  }

  std::string& Bytes() { return bytes_; }

 private:
  void Check(size_t count) {
    if (count > limit_ - bytes_.size()) throw BoundedWriteStop{false};
    if (bytes_.size() >= nextPoll_) {
      if (cancel_ && cancel_()) throw BoundedWriteStop{true};
      nextPoll_ = bytes_.size() + kCancelPollBytes;
    }
  }

  std::string bytes_;
  size_t limit_;
  size_t nextPoll_ = 0;
  std::function<bool()> cancel_;
};

// The bytes a string cannot hold unescaped.
constexpr auto kNeedsEscape = [] {
  std::array<bool, 256> escape{};
  for (int c = 0; c < 0x20; ++c) escape[c] = true;
  escape['"'] = true;
  escape['\\'] = true;
  return escape;
}();

template <typename Output>
void WriteEscaped(Output& out, std::string_view text) {
  out.Append('"');
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!kNeedsEscape[c]) continue;
    if (i > runStart) out.Append(text.substr(runStart, i - runStart));
    runStart = i + 1;
    switch (c) {
      case '\b': out.Append("\\b"); break;
      case '\t': out.Append("\\t"); break;
      case '\n': out.Append("\\n"); break;
      case '\f': out.Append("\\f"); break;
      case '\r': out.Append("\\r"); break;
      case '"': out.Append("\\\""); break;
      case '\\': out.Append("\\\\"); break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.Append(std::string_view(escape, sizeof escape));
        break;
      }
    }
  }
  if (text.size() > runStart) out.Append(text.substr(runStart));
  out.Append('"');
}

template <typename Output, typename Number>
void WriteInteger(Output& out, Number value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.Append(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// 17 significant digits in the shortest of fixed or exponent form (the "%.17g"
// form), independent of the process locale. NaN and infinities have no JSON
// form and are written as 0.
template <typename Output>
void WriteDouble(Output& out, double value) {
  if (!std::isfinite(value)) {
    out.Append('0');
    return;
  }
  char buffer[kDoubleG17MaxChars];
  const char* end = WriteDoubleG17(value, buffer);
  out.Append(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

template <typename Output>
void WriteNewlineAndIndent(Output& out, int indent, size_t depth) {
  out.Append('\n');
  const size_t count = static_cast<size_t>(indent) * depth;
  if (count > 0) out.AppendSpaces(count);
}

template <typename Output>
void WriteValue(Output& out, const Json& value, int indent, size_t depth) {
  const bool pretty = indent > 0;
  switch (value.GetType()) {
    case Json::Type::Null: out.Append("null"); return;
    case Json::Type::Bool: out.Append(value.AsBool(false) ? "true" : "false"); return;
    case Json::Type::Int: WriteInteger(out, value.AsInt(0)); return;
    case Json::Type::Uint: WriteInteger(out, value.AsUint(0)); return;
    case Json::Type::Double: WriteDouble(out, value.AsDouble(0)); return;
    case Json::Type::String: WriteEscaped(out, value.AsStringRef()); return;
    case Json::Type::Array: {
      const Json::Array& elements = value.AsArray();
      if (elements.empty()) {
        out.Append("[]");
        return;
      }
      out.Append('[');
      bool first = true;
      for (const Json& element : elements) {
        if (!first) out.Append(',');
        first = false;
        if (pretty) WriteNewlineAndIndent(out, indent, depth + 1);
        WriteValue(out, element, indent, depth + 1);
      }
      if (pretty) WriteNewlineAndIndent(out, indent, depth);
      out.Append(']');
      return;
    }
    case Json::Type::Object: {
      const Json::Object& members = value.AsObject();
      if (members.empty()) {
        out.Append("{}");
        return;
      }
      out.Append('{');
      bool first = true;
      for (const auto& [key, member] : members) {
        if (!first) out.Append(',');
        first = false;
        if (pretty) WriteNewlineAndIndent(out, indent, depth + 1);
        WriteEscaped(out, key);
        out.Append(pretty ? std::string_view(": ") : std::string_view(":"));
        WriteValue(out, member, indent, depth + 1);
      }
      if (pretty) WriteNewlineAndIndent(out, indent, depth);
      out.Append('}');
      return;
    }
  }
}

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

}  // namespace

std::string Json::Write(int indent) const {
  std::string text;
  text.reserve(256);
  PlainJsonOutput out(text);
  WriteValue(out, *this, indent, 0);
  if (indent > 0) out.Append('\n');
  out.Finish();
  return text;
}

bool Json::WriteBounded(std::string* out, size_t maxBytes, std::string* error, std::function<bool()> cancel,
                        int indent) const {
  if (out == nullptr) {
    SetError(error, "no JSON byte destination was provided");
    return false;
  }
  BoundedJsonOutput output(maxBytes, std::move(cancel));
  try {
    output.Start();
    WriteValue(output, *this, indent, 0);
    if (indent > 0) output.Append('\n');
    output.Finish();
  } catch (const BoundedWriteStop& stop) {
    SetError(error, stop.canceled ? "JSON write canceled" : "JSON exceeds the write size limit");
    return false;
  }
  *out = std::move(output.Bytes());
  if (error) error->clear();
  return true;
}

}  // namespace zo::platform
