// Scalar helpers of the engine's mathematics: the epsilons, clamped inverse trigonometry, the
// fast arctangent and the fast square root built from a 256-entry table.
#pragma once

#include <cstdint>

constexpr float NI_EPSILON = 0.000001f;
constexpr float NI_CONTAINMENT_TOLERANCE = 0.0001f;
constexpr float NI_PI = 3.1415927f;
constexpr float NI_TWO_PI = 6.2831855f;
// The engine's pi/2, as used by the clamped arcsine and the Euler conversions.
constexpr float NI_HALF_PI = 1.5707964f;

float NiASin(float x); // clamped to [-pi/2, pi/2] outside [-1, 1]
float NiACos(float x); // clamped to [0, pi] outside [-1, 1]
void NiSinCos(float angle, float& sine, float& cosine);
// The sine taken in double precision and rounded once to float.
float SinF(float angle);
float NiFastATan2(float y, float x);

// The fraction bits of sqrt(1 + i/128) for i < 128 and of sqrt(2 + (i-128)/64) above.
const uint32_t* NiFastSqrtTable();
// The square root assembled from half the exponent and a table entry; non-negative input.
float NiFastSqrt(float value);
