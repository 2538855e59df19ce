// How densely each texture-coordinate set tiles a shape: texture tiles per world unit along u and
// v, the area-weighted median over the shape's triangles, for the whole shape and, with vertex
// colours, for its low-alpha and high-alpha parts. Kept on the shape as a floats extra data named
// "xyTextureTilesPerWorldUnit", so a shape measured once is not measured again.
#pragma once

#include <cstdint>

class NiAVObject;
class NiFloatsExtraData;
class NiGeometryData;
class NiTriShape;

namespace tessmor
{

constexpr const char* kTextureTilingName = "xyTextureTilesPerWorldUnit";
// The value of a part that has no sample.
constexpr float kNoTilingSample = 65536.0f;

// Gives every triangle shape below the object a fitting record.
void UpdateTextureTiling(NiAVObject* object);
// The shape's record: a floats record of 2 or 6 floats per texture set is kept, anything else of
// that name is replaced by a new measure; none for a shape without data or with nothing to measure.
NiFloatsExtraData* UpdateShapeTextureTiling(NiTriShape* shape);
// A new unnamed record (1 or 3 groups x sets x (u, v)), or null.
NiFloatsExtraData* MeasureTextureTiling(const NiGeometryData* data);
// Drops the interned record name (made again on the next use).
void ReleaseTextureTilingName();

} // namespace tessmor
