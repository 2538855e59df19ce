// Small stateless helpers shared by the world objects, world data, rendering, interface and
// effects code: eight-way directions, distances, chunk keys, the view rotation, natural cubic
// splines through 3-D points and DXT1 colour blocks.
#pragma once

#include "core/geometry/DirectionSteps.h"
#include "core/geometry/Dxt1Block.h"

#include <cstdint>
#include <vector>

int DirectionFromSigns(float x, float y);
int DirectionFromDegrees(float angle);
int DirectionFromVector(const float v[2]);
int DirectionFromVector45(const float v[2]);

uint32_t IntegerDistance(int x1, int y1, int x2, int y2);

// Bits 20-23 facet, 10-19 chunk column, 0-9 chunk row; a chunk covers 32 x 32 cells.
void UnpackChunkKey(uint32_t key, int& facet, int& x, int& y);

struct RotationMatrix3
{
    float m[3][3]; // row-major
};

// The fixed rotation of the game's view, used to turn screen directions into world directions.
RotationMatrix3 ViewRotation();

struct SplinePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One cubic piece: value(u) = ((d*u + c)*u + b)*u + a for u in [0, 1].
struct CubicSegment
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

struct SplineSet
{
    std::vector<CubicSegment> x;
    std::vector<CubicSegment> y;
    std::vector<CubicSegment> z;
};

// The natural cubic spline through the points, per axis; fewer than three points give none.
SplineSet BuildSplines(const std::vector<SplinePoint>& points);
// The point at t in [0, 1] along the whole spline; t = 1 is the last point exactly.
SplinePoint EvaluateSplines(const SplineSet& set, float t);
