#pragma once

#include <cstdint>
#include <random>

// Gaussian noise for readings; silent when switched off so that tests can expect exact values.
class Noise {
public:
    Noise(bool enabled, std::uint64_t seed) : m_enabled(enabled), m_engine(seed) {}

    double gaussian(double sigma)
    {
        if (!m_enabled || sigma <= 0.0) {
            return 0.0;
        }
        return std::normal_distribution<double>(0.0, sigma)(m_engine);
    }

private:
    bool m_enabled = true;
    std::mt19937_64 m_engine;
};
