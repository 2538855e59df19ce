// The geometry both zone octrees share: loose cubes (a node holds what lies within its cube
// doubled about its centre), octant i on the positive side of axis a where bit a of i is set, and
// a node's children named by the bits of an eight-bit mask.
#pragma once

#include <cmath>
#include <cstdint>

namespace tessmor
{
// A box loosely fits a cube when it lies in the cube doubled about its centre and its own centre
// lies in the cube (the lower faces in, the upper ones out).
inline bool FitsLooseCube(const float boxMin[3], const float boxMax[3], const float centre[3], float size)
{
    const float half = size * 0.5f;
    for (int a = 0; a < 3; ++a)
    {
        if (!(boxMin[a] >= centre[a] - size) || !(boxMax[a] <= centre[a] + size))
            return false;
        const float c = (boxMin[a] + boxMax[a]) * 0.5f;
        if (!(c >= centre[a] - half) || !(c < centre[a] + half))
            return false;
    }
    return true;
}

// Centres a cube of the size on the grid of its own size, nearest the point; true when the box
// lies in that cube doubled about its centre.
inline bool SnapLooseCube(const float point[3], float size, const float boxMin[3], const float boxMax[3],
                          float centre[3])
{
    bool fits = true;
    for (int a = 0; a < 3; ++a)
    {
        centre[a] = std::floor(point[a] / size + 0.5f) * size;
        if (!(boxMin[a] >= centre[a] - size) || !(boxMax[a] <= centre[a] + size))
            fits = false;
    }
    return fits;
}

// The centre of the cube twice the size that holds a node's cube as one of its octants and
// reaches towards the point; returns that octant.
inline uint8_t GrowLooseCube(const float centre[3], float size, const float point[3], float grown[3])
{
    uint8_t octant = 0;
    for (int a = 0; a < 3; ++a)
    {
        if (centre[a] > point[a])
        {
            grown[a] = centre[a] - size * 0.5f;
            octant |= static_cast<uint8_t>(1u << a);
        }
        else
        {
            grown[a] = centre[a] + size * 0.5f;
        }
    }
    return octant;
}

inline void OctantCentre(const float centre[3], float size, int octant, float out[3])
{
    const float quarter = 0.25f * size;
    for (int a = 0; a < 3; ++a)
        out[a] = centre[a] + ((octant & (1 << a)) != 0 ? quarter : -quarter);
}

inline int OctantCount(uint8_t mask)
{
    int count = 0;
    for (; mask != 0; mask &= static_cast<uint8_t>(mask - 1))
        ++count;
    return count;
}

// -1 for an empty mask.
inline int LowestOctant(uint8_t mask)
{
    for (int i = 0; i < 8; ++i)
    {
        if ((mask & (1u << i)) != 0)
            return i;
    }
    return -1;
}

// The children of `mask` whose loose bounds can share a point with the box: octants are dropped
// axis by axis where the box lies wholly beyond a child's loose reach.
inline uint8_t OctantsReaching(uint8_t mask, const float centre[3], float size, const float boxMin[3],
                               const float boxMax[3])
{
    uint8_t keep = mask;
    for (int a = 0; a < 3 && keep != 0; ++a)
    {
        const uint8_t positive = a == 0 ? 0xAA : a == 1 ? 0xCC : 0xF0;
        const float c = centre[a];
        if (boxMin[a] > c + 0.25f * size)
            keep &= boxMin[a] > c + 0.75f * size ? 0 : positive;
        else if (boxMax[a] < c - 0.25f * size)
            keep &= boxMax[a] < c - 0.75f * size ? 0 : static_cast<uint8_t>(~positive);
    }
    return keep;
}
} // namespace tessmor
