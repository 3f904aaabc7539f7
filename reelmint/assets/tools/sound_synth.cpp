// Synthesises the editor's built-in sound effects as 48 kHz 16-bit stereo
// canonical WAV files. Run by the build; writes <out>/<Folder>/<Folder>.wav
// for every recipe below.
//
// Every sound is one recipe: a tone (optionally swept, optionally with
// inharmonic partials) and band-limited noise under an envelope that rises
// into the accent frame and decays after it, with optional echo transients.
// The noise comes from a seeded xorshift generator, so the output is the
// same on every run. Lengths and accents are exact: they are what the sound
// table promises to users of the files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

struct Recipe {
  const char* folder;
  long frames;
  long hit;
  std::uint32_t seed;
  double attack;       // seconds of rise before the accent
  double attackShape;  // exponent of the rise (1 linear, larger = later)
  double decay;        // seconds of exponential decay after the accent
  double toneStart;    // Hz at the first frame (0: no tone)
  double toneEnd;      // Hz at the last frame
  double toneMix;
  int partials;        // partials of the tone; above 1 they are slightly inharmonic
  double noiseMix;
  double noiseLow;     // Hz: noise low-pass cutoff while the envelope is quiet
  double noiseHigh;    // Hz: noise low-pass cutoff at the accent
  double noiseHighPass;  // Hz
  int echoes;          // extra transients after the accent
  double echoSpacing;  // seconds between them
  double echoGain;     // level of each echo relative to the one before
};

// Thirty sounds, in the order of the built-in sound table.
constexpr Recipe kRecipes[] = {
    {"WhooshAir", 33677, 6674, 11, 0.13, 2.0, 0.16, 0, 0, 0.0, 1, 1.0, 400, 5200, 150, 0, 0, 0},
    {"TickFine", 3249, 570, 12, 0.004, 1.0, 0.006, 4200, 4000, 0.6, 1, 0.5, 3000, 12000, 1500, 0, 0, 0},
    {"ClickWood", 7929, 1082, 13, 0.003, 1.0, 0.018, 900, 820, 0.7, 3, 0.4, 1200, 5000, 300, 0, 0, 0},
    {"ImpactSoft", 20831, 1285, 14, 0.012, 1.5, 0.12, 70, 45, 0.8, 2, 0.35, 300, 2500, 30, 0, 0, 0},
    {"RiserShort", 43487, 38833, 15, 0.78, 2.5, 0.03, 180, 1400, 0.45, 3, 0.6, 600, 9000, 200, 0, 0, 0},
    {"StingBright", 39359, 1352, 16, 0.01, 1.0, 0.35, 1320, 1320, 0.8, 5, 0.15, 2000, 9000, 800, 0, 0, 0},
    {"BounceSpring", 20221, 3565, 17, 0.05, 1.5, 0.09, 240, 620, 0.85, 2, 0.1, 800, 3000, 100, 3, 0.07, 0.55},
    {"PopSoft", 2133, 362, 18, 0.006, 1.0, 0.008, 520, 300, 0.8, 1, 0.2, 800, 4000, 100, 0, 0, 0},
    {"BlipScan", 2160, 389, 19, 0.006, 1.0, 0.01, 1800, 2600, 0.9, 2, 0.05, 2000, 6000, 500, 0, 0, 0},
    {"GlitchHit", 16175, 1400, 20, 0.02, 1.0, 0.08, 110, 3300, 0.5, 4, 0.6, 1500, 11000, 400, 4, 0.03, 0.6},
    {"PlasticClick", 4130, 430, 21, 0.004, 1.0, 0.01, 2600, 2400, 0.5, 2, 0.6, 2500, 9000, 900, 0, 0, 0},
    {"DeepClack", 10829, 882, 22, 0.008, 1.0, 0.035, 260, 200, 0.7, 3, 0.5, 700, 4000, 120, 0, 0, 0},
    {"DoubleClick", 9232, 774, 23, 0.004, 1.0, 0.012, 2100, 2000, 0.5, 2, 0.5, 2500, 9000, 800, 1, 0.085, 0.7},
    {"CameraShutter", 15486, 3697, 24, 0.03, 1.0, 0.03, 1500, 1100, 0.35, 3, 0.8, 3000, 12000, 600, 1, 0.11, 0.75},
    {"SoftShutter", 17099, 4089, 25, 0.04, 1.0, 0.04, 1200, 900, 0.3, 2, 0.8, 1500, 6000, 300, 1, 0.12, 0.6},
    {"SlideChange", 22251, 6247, 26, 0.12, 1.8, 0.1, 600, 900, 0.3, 2, 0.8, 900, 6000, 200, 1, 0.09, 0.5},
    {"SoftSlideChange", 22251, 6256, 27, 0.12, 1.8, 0.1, 500, 700, 0.25, 2, 0.8, 600, 3500, 150, 1, 0.09, 0.4},
    {"TypewriterKey", 5722, 1387, 28, 0.01, 1.0, 0.02, 1700, 1500, 0.4, 3, 0.7, 3000, 10000, 700, 0, 0, 0},
    {"TypewriterLine", 26438, 1387, 29, 0.01, 1.0, 0.02, 1700, 1500, 0.4, 3, 0.7, 3000, 10000, 700, 7, 0.055, 0.85},
    {"TypewriterReturn", 28167, 12885, 30, 0.22, 1.5, 0.17, 2800, 2800, 0.7, 4, 0.4, 1500, 7000, 400, 0, 0, 0},
    {"ShortWhoosh", 20159, 4101, 31, 0.085, 2.0, 0.11, 0, 0, 0.0, 1, 1.0, 500, 6500, 200, 0, 0, 0},
    {"LowWhoosh", 46154, 20418, 32, 0.42, 2.0, 0.3, 90, 60, 0.25, 1, 0.9, 200, 2200, 40, 0, 0, 0},
    {"SilkWhoosh", 23040, 8296, 33, 0.17, 2.2, 0.15, 0, 0, 0.0, 1, 1.0, 900, 8000, 400, 0, 0, 0},
    {"PaperTurn", 25439, 3755, 34, 0.07, 1.2, 0.2, 0, 0, 0.0, 1, 1.0, 1200, 9000, 600, 2, 0.06, 0.5},
    {"GlassChime", 28894, 2256, 35, 0.01, 1.0, 0.45, 1760, 1760, 0.9, 6, 0.05, 3000, 9000, 1500, 0, 0, 0},
    {"FilmBurn", 55200, 8081, 36, 0.16, 1.5, 0.6, 60, 50, 0.15, 2, 0.9, 700, 7000, 80, 5, 0.12, 0.8},
    {"LightSweep", 41411, 8433, 37, 0.17, 1.8, 0.45, 2200, 5200, 0.45, 4, 0.55, 2000, 12000, 1200, 0, 0, 0},
    {"SwishBack", 32841, 6081, 38, 0.12, 1.6, 0.2, 0, 0, 0.0, 1, 1.0, 700, 7000, 250, 1, 0.14, 0.45},
    {"ButtonConfirm", 12767, 673, 39, 0.008, 1.0, 0.08, 880, 1320, 0.9, 3, 0.1, 2000, 6000, 300, 1, 0.07, 0.8},
    {"MutedKnock", 15733, 1444, 40, 0.01, 1.0, 0.05, 150, 120, 0.7, 2, 0.4, 400, 2000, 60, 1, 0.16, 0.6},
};

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

double OnePoleCoefficient(double hz) {
  return 1.0 - std::exp(-2.0 * kPi * std::clamp(hz, 1.0, kRate * 0.45) / kRate);
}

// The envelope around one accent at `at`: a rise over `attack` frames, then an
// exponential decay.
double Envelope(const Recipe& r, double n, double at) {
  const double attack = std::max(1.0, r.attack * kRate);
  if (n < at - attack) return 0.0;
  if (n < at) return std::pow((n - (at - attack)) / attack, r.attackShape);
  return std::exp(-(n - at) / std::max(1.0, r.decay * kRate));
}

std::vector<double> Render(const Recipe& r) {
  std::vector<double> out(static_cast<std::size_t>(r.frames) * 2, 0.0);
  Noise noise[2] = {Noise(r.seed), Noise(r.seed + 1000u)};
  double low[2] = {0, 0}, high[2] = {0, 0};
  double phase = 0.0;
  const double hpCoefficient = OnePoleCoefficient(r.noiseHighPass);
  for (long n = 0; n < r.frames; ++n) {
    double env = Envelope(r, static_cast<double>(n), static_cast<double>(r.hit));
    double gain = 1.0;
    for (int e = 1; e <= r.echoes; ++e) {
      gain *= r.echoGain;
      env = std::max(env, gain * Envelope(r, static_cast<double>(n), r.hit + e * r.echoSpacing * kRate));
    }
    const double t = static_cast<double>(n) / static_cast<double>(r.frames);
    const double hz = r.toneStart + (r.toneEnd - r.toneStart) * t;
    phase += hz / kRate;
    phase -= std::floor(phase);
    double tone = 0.0;
    for (int k = 1; k <= r.partials; ++k) {
      const double ratio = k == 1 ? 1.0 : std::pow(static_cast<double>(k), 1.07);
      tone += std::sin(2.0 * kPi * std::fmod(phase * ratio, 1.0)) / k;
    }
    const double lpCoefficient = OnePoleCoefficient(r.noiseLow + (r.noiseHigh - r.noiseLow) * env);
    for (int c = 0; c < 2; ++c) {
      const double white = noise[c].Next();
      low[c] += lpCoefficient * (white - low[c]);
      high[c] += hpCoefficient * (low[c] - high[c]);
      const double band = low[c] - high[c];
      out[static_cast<std::size_t>(n) * 2 + c] = env * (r.toneMix * tone + r.noiseMix * 2.0 * band);
    }
  }
  // Short fades keep both ends free of clicks.
  const long fadeIn = std::min<long>(48, r.hit / 2);
  const long fadeOut = std::min<long>(240, (r.frames - r.hit) / 2);
  for (long n = 0; n < fadeIn; ++n) {
    for (int c = 0; c < 2; ++c) out[static_cast<std::size_t>(n) * 2 + c] *= static_cast<double>(n) / fadeIn;
  }
  for (long n = 0; n < fadeOut; ++n) {
    const std::size_t i = static_cast<std::size_t>(r.frames - 1 - n) * 2;
    for (int c = 0; c < 2; ++c) out[i + c] *= static_cast<double>(n) / fadeOut;
  }
  return out;
}

// Loudness match: the RMS of the 50 ms that follow the accent comes to one
// level for every sound, limited so that no sample clips.
void Normalise(const Recipe& r, std::vector<double>& samples) {
  const long from = r.hit;
  const long to = std::min(r.frames, r.hit + kRate / 20);
  double sum = 0.0;
  for (long n = from; n < to; ++n) {
    for (int c = 0; c < 2; ++c) sum += samples[static_cast<std::size_t>(n) * 2 + c] * samples[static_cast<std::size_t>(n) * 2 + c];
  }
  const double rms = std::sqrt(sum / std::max(1.0, 2.0 * static_cast<double>(to - from)));
  double peak = 0.0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  if (rms <= 0.0 || peak <= 0.0) return;
  const double gain = std::min(0.2 / rms, 0.89 / peak);
  for (double& s : samples) s *= gain;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string EncodeWav(const std::vector<double>& samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);           // PCM
  PutLe(out, 2, 2);           // channels
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 4, 4);   // bytes per second
  PutLe(out, 4, 2);           // block align
  PutLe(out, 16, 2);          // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (double s : samples) {
    const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    PutLe(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))), 2);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  for (const Recipe& recipe : kRecipes) {
    std::vector<double> samples = Render(recipe);
    Normalise(recipe, samples);
    const std::filesystem::path folder = root / recipe.folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / (std::string(recipe.folder) + ".wav");
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    const std::string bytes = EncodeWav(samples);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream) {
      std::fprintf(stderr, "sound_synth: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
