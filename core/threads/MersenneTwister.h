// The process-wide Mersenne Twister (MT19937) with its integer and real-valued draws. One
// generator serves the whole program without a lock; it is drawn from on the main thread.
#pragma once

#include <cstdint>

class MersenneTwister
{
public:
    static constexpr int kStateSize = 624;

    MersenneTwister();

    void Seed(uint32_t value);
    void Seed(const uint32_t* values, uint32_t length);
    // Seeds from the current time and processor clock.
    void Seed();

    uint32_t RandInt();
    // Uniform integer in 0..n.
    uint32_t RandIntMax(uint32_t n);
    // Real in [0, 1].
    double Rand();
    double Rand(const float& scale);
    // Real in [0, 1).
    double RandExc();
    double RandExc(const float& scale);
    // Real in (0, 1).
    double RandDblExc();
    double RandDblExc(const float& scale);
    // Real in [0, 1) with 53-bit resolution.
    double Rand53();
    // Gaussian draw by the Box-Muller method.
    double RandNorm(const double& mean, const double& variance);
    float RandRange(float lo, float hi);
    uint32_t RandRange(uint32_t lo, uint32_t hi);

    // Folds a time and clock value into a seed; each call raises the counter so that two seeds
    // taken in the same second differ.
    uint32_t Hash(int64_t timeValue, int32_t clockValue);

private:
    void Initialise(uint32_t seed);
    void Reload();

    uint32_t m_state[kStateSize];
    int m_next = 0;
    int m_left = 0;
    uint32_t m_hashCounter = 0;
};

// The one generator of the process, seeded from the time on first use.
MersenneTwister& GetRandom();
