#pragma once
// Random values from the raw engine output only, so that a seed gives the same
// draws with any standard library.
#include <cmath>
#include <cstdint>
#include <random>

class RandomDraws {
public:
    explicit RandomDraws(std::uint64_t seed) : engine_(seed) {}

    std::uint64_t Raw() { return engine_(); }
    // In [0, 1).
    long double Uniform() { return static_cast<long double>(engine_() >> 11) * 0x1.0p-53L; }
    // Between lo and hi, uniform in the logarithm.
    long double LogUniform(long double lo, long double hi) { return lo * std::pow(hi / lo, Uniform()); }
    bool OneIn(int n) { return engine_() % static_cast<std::uint64_t>(n) == 0; }
    // 0 once in n, else LogUniform(lo, hi).
    long double ZeroOr(int n, long double lo, long double hi) { return OneIn(n) ? 0 : LogUniform(lo, hi); }

private:
    std::mt19937_64 engine_;
};
