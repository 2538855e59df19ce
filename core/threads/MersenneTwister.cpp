// MT19937 with the published constants and seeding, and the draws built on it.
#include "core/threads/MersenneTwister.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace
{
constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;

uint32_t Twist(uint32_t m, uint32_t s0, uint32_t s1)
{
    const uint32_t mixed = (s0 & 0x80000000u) | (s1 & 0x7FFFFFFFu);
    return m ^ (mixed >> 1) ^ ((s1 & 1u) ? kMatrix : 0u);
}
} // namespace

MersenneTwister::MersenneTwister()
{
    Seed(5489u);
}

void MersenneTwister::Initialise(uint32_t seed)
{
    m_state[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
    {
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
}

void MersenneTwister::Reload()
{
    int i = 0;
    for (; i < kStateSize - kShift; ++i)
    {
        m_state[i] = Twist(m_state[i + kShift], m_state[i], m_state[i + 1]);
    }
    for (; i < kStateSize - 1; ++i)
    {
        m_state[i] = Twist(m_state[i + kShift - kStateSize], m_state[i], m_state[i + 1]);
    }
    m_state[kStateSize - 1] = Twist(m_state[kShift - 1], m_state[kStateSize - 1], m_state[0]);
    m_left = kStateSize;
    m_next = 0;
}

void MersenneTwister::Seed(uint32_t value)
{
    Initialise(value);
    Reload();
}

void MersenneTwister::Seed(const uint32_t* values, uint32_t length)
{
    Initialise(19650218u);
    int i = 1;
    uint32_t j = 0;
    for (int k = (kStateSize > static_cast<int>(length) ? kStateSize : static_cast<int>(length)); k; --k)
    {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1664525u)) + values[j] + j;
        ++i;
        ++j;
        if (i >= kStateSize)
        {
            m_state[0] = m_state[kStateSize - 1];
            i = 1;
        }
        if (j >= length)
        {
            j = 0;
        }
    }
    for (int k = kStateSize - 1; k; --k)
    {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1566083941u)) -
                     static_cast<uint32_t>(i);
        ++i;
        if (i >= kStateSize)
        {
            m_state[0] = m_state[kStateSize - 1];
            i = 1;
        }
    }
    m_state[0] = 0x80000000u;
    Reload();
}

void MersenneTwister::Seed()
{
    Seed(Hash(static_cast<int64_t>(std::time(nullptr)), static_cast<int32_t>(std::clock())));
}

uint32_t MersenneTwister::Hash(int64_t timeValue, int32_t clockValue)
{
    unsigned char timeBytes[sizeof(timeValue)];
    std::memcpy(timeBytes, &timeValue, sizeof(timeValue));
    uint32_t h1 = 0;
    for (unsigned char b : timeBytes)
    {
        h1 = h1 * 257u + b;
    }
    unsigned char clockBytes[sizeof(clockValue)];
    std::memcpy(clockBytes, &clockValue, sizeof(clockValue));
    uint32_t h2 = 0;
    for (unsigned char b : clockBytes)
    {
        h2 = h2 * 257u + b;
    }
    const uint32_t result = (h1 + m_hashCounter) ^ h2;
    ++m_hashCounter;
    return result;
}

uint32_t MersenneTwister::RandInt()
{
    if (m_left == 0)
    {
        Reload();
    }
    --m_left;
    uint32_t s = m_state[m_next++];
    s ^= (s >> 11);
    s ^= (s << 7) & 0x9D2C5680u;
    s ^= (s << 15) & 0xEFC60000u;
    return s ^ (s >> 18);
}

uint32_t MersenneTwister::RandIntMax(uint32_t n)
{
    uint32_t mask = n;
    mask |= mask >> 1;
    mask |= mask >> 2;
    mask |= mask >> 4;
    mask |= mask >> 8;
    mask |= mask >> 16;
    uint32_t value = 0;
    do
    {
        value = RandInt() & mask;
    } while (value > n);
    return value;
}

double MersenneTwister::Rand()
{
    return static_cast<double>(RandInt()) * (1.0 / 4294967295.0);
}

double MersenneTwister::Rand(const float& scale)
{
    return Rand() * static_cast<double>(scale);
}

double MersenneTwister::RandExc()
{
    constexpr float kInv32 = 2.3283064365386963e-10f; // 2^-32
    return static_cast<double>(RandInt()) * static_cast<double>(kInv32);
}

double MersenneTwister::RandExc(const float& scale)
{
    return RandExc() * static_cast<double>(scale);
}

double MersenneTwister::RandDblExc()
{
    return (static_cast<double>(RandInt()) + 0.5) * (1.0 / 4294967296.0);
}

double MersenneTwister::RandDblExc(const float& scale)
{
    return RandDblExc() * static_cast<double>(scale);
}

double MersenneTwister::Rand53()
{
    const uint32_t a = RandInt() >> 5;
    const uint32_t b = RandInt() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

double MersenneTwister::RandNorm(const double& mean, const double& variance)
{
    const double r = std::sqrt(-2.0 * std::log(1.0 - RandDblExc())) * variance;
    const double phi = 2.0 * 3.14159265358979323846 * RandExc();
    return mean + r * std::cos(phi);
}

float MersenneTwister::RandRange(float lo, float hi)
{
    if (lo == hi)
    {
        return lo;
    }
    if (hi < lo)
    {
        // Callers never pass reversed bounds; order them rather than return an unscaled draw.
        const float t = lo;
        lo = hi;
        hi = t;
    }
    return lo + (hi - lo) * static_cast<float>(Rand());
}

uint32_t MersenneTwister::RandRange(uint32_t lo, uint32_t hi)
{
    if (lo == hi)
    {
        return lo;
    }
    return static_cast<uint32_t>(RandRange(static_cast<float>(lo), static_cast<float>(hi)));
}

MersenneTwister& GetRandom()
{
    static MersenneTwister generator = []
    {
        MersenneTwister g;
        g.Seed();
        return g;
    }();
    return generator;
}
