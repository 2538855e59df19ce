// Tangent frames for normal-mapped art: a tangent and a binormal at every vertex of a triangle
// list, following one texture-coordinate set. Corners that share a position and a normal are
// smoothed together where their frames agree, a vertex is split where they do not, and corners
// whose final frames match are welded back into one vertex.
#pragma once

#include <cstdint>

class NiTriShapeData;

namespace tessmor
{

// Replaces the data's vertex arrays with ones carrying the frames: the normals array then holds the normals,
// the binormals and the tangents, and the triangle list then names the new vertices. False,
// with the data untouched, when the data has no positions, texture coordinates or triangles, the
// set is not below its set count, a triangle names a vertex it does not have, or the result
// would need more vertices than 16-bit indices reach.
bool BuildTangentFrames(NiTriShapeData* data, uint32_t textureSet);

} // namespace tessmor
