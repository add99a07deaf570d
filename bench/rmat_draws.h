// R-MAT edge draws for the kernel benchmarks: 2^scale nodes, quadrant
// probabilities a = 0.57, b = c = 0.19, d = 0.05, a fixed seed, so every run
// draws the same sequence. Draws may repeat and may be self loops; the
// loaders under test drop both.
#pragma once

#include <random>
#include <utility>

class RmatDraws {
   public:
    explicit RmatDraws(int scale, unsigned long long seed = 1) : scale_(scale), rng_(seed) {}

    // The next (u, v) pair.
    std::pair<long long, long long> next() {
        long long u = 0, v = 0;
        for (int bit = 0; bit < scale_; ++bit) {
            const double r = unit_(rng_);
            const int quadrant = r < 0.57 ? 0 : r < 0.76 ? 1 : r < 0.95 ? 2 : 3;
            u = 2 * u + (quadrant >> 1);
            v = 2 * v + (quadrant & 1);
        }
        return {u, v};
    }

   private:
    int scale_;
    std::mt19937_64 rng_;
    std::uniform_real_distribution<double> unit_{0, 1};
};
