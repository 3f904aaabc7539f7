// Throughput of zo::ToWide and zo::ToUtf8 on about 1 MB of text of four kinds,
// each next to glibc's iconv converting the same buffer in the same run.
// Bytes processed are the UTF-8 size of the text in both directions, so the
// MB/s figures of a pair compare directly. Both sides produce a fresh output
// buffer per call, as a caller of either would.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/text.h"

namespace {

enum TextKind { kAscii, kLatin, kCjk, kEmoji, kKindCount };

constexpr std::size_t kTargetBytes = 1 << 20;

// A small deterministic generator, so every run converts the same text.
struct Lcg {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint32_t Next(std::uint32_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>((state >> 33) % bound);
  }
};

char32_t NextChar(TextKind kind, Lcg& rng) {
  static constexpr char kAsciiPool[] = "etaoinshrdlucmfwypvbgkjqxz      ,.;:!?0123456789EAT\n";
  auto ascii = [&] { return static_cast<char32_t>(kAsciiPool[rng.Next(sizeof(kAsciiPool) - 1)]); };
  switch (kind) {
    case kAscii:
      return ascii();
    case kLatin: {
      // European prose: mostly ASCII letters, about one accented letter in seven.
      static constexpr char32_t kAccented[] = {0xE9, 0xE8, 0xEA, 0xE0, 0xE2, 0xE7, 0xF4, 0xFB, 0xFC, 0xF6,
                                               0xE4, 0xDF, 0xF1, 0xE1, 0xED, 0xF3, 0xFA, 0xF8, 0xE5, 0xC9};
      if (rng.Next(7) == 0) return kAccented[rng.Next(std::size(kAccented))];
      return ascii();
    }
    case kCjk:
      // Ideographs and kana with the odd ASCII digit or space.
      if (rng.Next(20) == 0) return ascii();
      if (rng.Next(4) == 0) return 0x3041 + rng.Next(0x56);
      return 0x4E00 + rng.Next(0x5200);
    case kEmoji:
      // Chat-like text: emoji between short ASCII runs.
      if (rng.Next(10) < 3) return ascii();
      return 0x1F300 + rng.Next(0x350);
    default:
      return U' ';
  }
}

struct Sample {
  std::string utf8;
  std::wstring wide;
};

const Sample& SampleFor(TextKind kind) {
  static const std::array<Sample, kKindCount> samples = [] {
    std::array<Sample, kKindCount> built;
    for (int k = 0; k < kKindCount; ++k) {
      Lcg rng;
      std::wstring wide;
      std::string utf8;
      while (utf8.size() < kTargetBytes) {
        wide.clear();
        for (int i = 0; i < 4096; ++i) wide.push_back(static_cast<wchar_t>(NextChar(TextKind(k), rng)));
        utf8 += zo::ToUtf8(wide);
      }
      built[k].utf8 = std::move(utf8);
      built[k].wide = zo::ToWide(built[k].utf8);
    }
    return built;
  }();
  return samples[kind];
}

// Converts `in` with an open iconv descriptor into a fresh buffer of `capacity`
// bytes; returns the number of bytes written, or -1 on failure.
long long IconvConvert(iconv_t cd, const char* in, std::size_t inBytes, std::unique_ptr<char[]>& out,
                       std::size_t capacity) {
  out.reset(new char[capacity]);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  char* dst = out.get();
  std::size_t srcLeft = inBytes;
  std::size_t dstLeft = capacity;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return -1;
  return static_cast<long long>(capacity - dstLeft);
}

void ToWideZo(benchmark::State& state, TextKind kind) {
  const Sample& sample = SampleFor(kind);
  for (auto _ : state) {
    std::wstring wide = zo::ToWide(sample.utf8);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sample.utf8.size()));
}

void ToWideIconv(benchmark::State& state, TextKind kind) {
  const Sample& sample = SampleFor(kind);
  iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv cannot convert UTF-8 to WCHAR_T");
    return;
  }
  const std::size_t capacity = sample.utf8.size() * sizeof(wchar_t);
  std::unique_ptr<char[]> out;
  // The two must agree before their speeds are worth comparing.
  long long written = IconvConvert(cd, sample.utf8.data(), sample.utf8.size(), out, capacity);
  if (written < 0 || std::wstring(reinterpret_cast<const wchar_t*>(out.get()), written / sizeof(wchar_t)) !=
                         sample.wide) {
    iconv_close(cd);
    state.SkipWithError("iconv and zo::ToWide disagree");
    return;
  }
  for (auto _ : state) {
    written = IconvConvert(cd, sample.utf8.data(), sample.utf8.size(), out, capacity);
    benchmark::DoNotOptimize(out.get());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sample.utf8.size()));
}

void ToUtf8Zo(benchmark::State& state, TextKind kind) {
  const Sample& sample = SampleFor(kind);
  for (auto _ : state) {
    std::string utf8 = zo::ToUtf8(sample.wide);
    benchmark::DoNotOptimize(utf8.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sample.utf8.size()));
}

void ToUtf8Iconv(benchmark::State& state, TextKind kind) {
  const Sample& sample = SampleFor(kind);
  iconv_t cd = iconv_open("UTF-8", "WCHAR_T");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv cannot convert WCHAR_T to UTF-8");
    return;
  }
  const char* in = reinterpret_cast<const char*>(sample.wide.data());
  const std::size_t inBytes = sample.wide.size() * sizeof(wchar_t);
  const std::size_t capacity = sample.wide.size() * 4;
  std::unique_ptr<char[]> out;
  long long written = IconvConvert(cd, in, inBytes, out, capacity);
  if (written < 0 || std::string(out.get(), written) != sample.utf8) {
    iconv_close(cd);
    state.SkipWithError("iconv and zo::ToUtf8 disagree");
    return;
  }
  for (auto _ : state) {
    written = IconvConvert(cd, in, inBytes, out, capacity);
    benchmark::DoNotOptimize(out.get());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sample.utf8.size()));
}

#define ZO_TEXT_PAIR(direction, name, kind)            \
  BENCHMARK_CAPTURE(direction##Zo, name, kind);        \
  BENCHMARK_CAPTURE(direction##Iconv, name, kind);

ZO_TEXT_PAIR(ToWide, ascii, kAscii)
ZO_TEXT_PAIR(ToWide, latin, kLatin)
ZO_TEXT_PAIR(ToWide, cjk, kCjk)
ZO_TEXT_PAIR(ToWide, emoji, kEmoji)
ZO_TEXT_PAIR(ToUtf8, ascii, kAscii)
ZO_TEXT_PAIR(ToUtf8, latin, kLatin)
ZO_TEXT_PAIR(ToUtf8, cjk, kCjk)
ZO_TEXT_PAIR(ToUtf8, emoji, kEmoji)

}  // namespace
