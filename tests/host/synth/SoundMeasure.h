#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavlo::measure {

// A 16-bit stereo PCM WAV file as the program writes it, with measures of
// its sound over a stretch of time (seconds from the start).
class Sound {
 public:
  static constexpr int kRate = 44100;

  // An empty sound when the bytes hold no data chunk.
  explicit Sound(const std::string& wav) {
    const auto u32 = [&](size_t i) {
      return static_cast<uint32_t>(static_cast<uint8_t>(wav[i])) |
             static_cast<uint32_t>(static_cast<uint8_t>(wav[i + 1])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(wav[i + 2])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(wav[i + 3])) << 24;
    };
    for (size_t at = 12; at + 8 <= wav.size(); at += 8 + u32(at + 4)) {
      if (wav.compare(at, 4, "data") != 0) continue;
      const size_t end = std::min(wav.size(), at + 8 + u32(at + 4));
      for (size_t i = at + 8; i + 3 < end; i += 4) {
        const auto sample = [&](size_t j) {
          return static_cast<int16_t>(static_cast<uint8_t>(wav[j]) |
                                      static_cast<uint8_t>(wav[j + 1]) << 8) /
                 32768.0;
        };
        left_.push_back(sample(i));
        right_.push_back(sample(i + 2));
      }
      break;
    }
  }

  double Seconds() const { return static_cast<double>(left_.size()) / kRate; }
  // What this sound has more than another of the same events: with the
  // renders exact, the wet sound of an effect.
  Sound Minus(const Sound& other) const {
    Sound difference("");
    const size_t n = std::min(left_.size(), other.left_.size());
    for (size_t i = 0; i < n; ++i) {
      difference.left_.push_back(left_[i] - other.left_[i]);
      difference.right_.push_back(right_[i] - other.right_[i]);
    }
    return difference;
  }
  // The time the sound first reaches a level, or the end.
  double Onset(double level) const {
    for (size_t i = 0; i < left_.size(); ++i)
      if (std::abs(left_[i]) >= level || std::abs(right_[i]) >= level)
        return static_cast<double>(i) / kRate;
    return Seconds();
  }
  double Peak(double from, double to) const {
    double peak = 0;
    for (size_t i = First(from); i < Last(to); ++i)
      peak = std::max({peak, std::abs(left_[i]), std::abs(right_[i])});
    return peak;
  }
  double LeftEnergy(double from, double to) const { return Energy(left_, from, to); }
  double RightEnergy(double from, double to) const { return Energy(right_, from, to); }
  double Energy(double from, double to) const {
    return LeftEnergy(from, to) + RightEnergy(from, to);
  }

  // The power-weighted mean frequency of 4096 samples from a time on.
  double SpectralCentroid(double from) const {
    const auto spectrum = Spectrum(from);
    double weighted = 0, total = 0;
    for (size_t k = 1; k < spectrum.size() / 2; ++k) {
      const double power = std::norm(spectrum[k]);
      weighted += power * Frequency(k);
      total += power;
    }
    return total > 0 ? weighted / total : 0;
  }

  // The lag (seconds) between minimum and maximum with the strongest
  // normalised autocorrelation of the mono sound between from and to, and
  // that correlation.
  std::pair<double, double> Repeat(double from, double to, double minimum, double maximum) const {
    const size_t start = First(from), end = Last(to);
    const auto mono = [&](size_t i) { return i < end ? left_[i] + right_[i] : 0.0; };
    double zero = 0;
    for (size_t i = start; i < end; ++i) zero += mono(i) * mono(i);
    std::pair<double, double> best{0, 0};
    for (size_t lag = First(minimum); lag <= First(maximum); ++lag) {
      double sum = 0;
      for (size_t i = start; i + lag < end; ++i) sum += mono(i) * mono(i + lag);
      if (zero > 0 && sum / zero > best.second)
        best = {static_cast<double>(lag) / kRate, sum / zero};
    }
    return best;
  }

  // The fundamental frequency from a time on: the strongest autocorrelation
  // lag between 50 Hz and 2 kHz, refined between its neighbours.
  double Pitch(double from) const {
    const size_t start = First(from), length = 4096;
    if (start + 2 * length > left_.size()) return 0;
    const auto mono = [&](size_t i) { return left_[start + i] + right_[start + i]; };
    const auto correlation = [&](size_t lag) {
      double sum = 0;
      for (size_t i = 0; i < length; ++i) sum += mono(i) * mono(i + lag);
      return sum;
    };
    size_t best = 0;
    double bestValue = 0;
    std::vector<double> values(kRate / 50 + 2);
    for (size_t lag = kRate / 2000; lag < values.size(); ++lag) values[lag] = correlation(lag);
    for (size_t lag = kRate / 2000 + 1; lag + 1 < values.size(); ++lag)
      if (values[lag] > bestValue && values[lag] >= values[lag - 1] &&
          values[lag] >= values[lag + 1]) {
        bestValue = values[lag];
        best = lag;
      }
    if (best == 0) return 0;
    const double a = values[best - 1], b = values[best], c = values[best + 1];
    const double shift = (a - c) / (2 * (a - 2 * b + c));
    return kRate / (static_cast<double>(best) + shift);
  }

 private:
  size_t First(double seconds) const {
    return std::min(left_.size(), static_cast<size_t>(std::max(0.0, seconds) * kRate));
  }
  size_t Last(double seconds) const { return First(seconds); }
  double Energy(const std::vector<double>& samples, double from, double to) const {
    double sum = 0;
    for (size_t i = First(from); i < Last(to); ++i) sum += samples[i] * samples[i];
    return sum;
  }
  static double Frequency(size_t bin) { return static_cast<double>(bin) * kRate / 4096; }

  // A Hann-windowed FFT of 4096 mono samples.
  std::vector<std::complex<double>> Spectrum(double from) const {
    const size_t n = 4096, start = First(from);
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n && start + i < left_.size(); ++i)
      x[i] = (left_[start + i] + right_[start + i]) *
             (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (n - 1)));
    for (size_t i = 1, j = 0; i < n; ++i) {
      size_t bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t size = 2; size <= n; size <<= 1) {
      const auto step = std::polar(1.0, -2 * M_PI / static_cast<double>(size));
      for (size_t i = 0; i < n; i += size) {
        std::complex<double> w = 1;
        for (size_t k = 0; k < size / 2; ++k, w *= step) {
          const auto even = x[i + k], odd = x[i + k + size / 2] * w;
          x[i + k] = even + odd;
          x[i + k + size / 2] = even - odd;
        }
      }
    }
    return x;
  }

  std::vector<double> left_, right_;
};

}  // namespace tavlo::measure
