// The D3DX matrix helpers the renderer uses, in the row-vector convention of d3d9::Matrix (a point
// p transforms as p * M). Computed in single precision; every output may alias an input.
#pragma once

#include "platform/d3d9/D3D9Types.h"

namespace plat::d3dx
{

struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// out = a * b (a applied first). Answers out.
d3d9::Matrix* D3DXMatrixMultiply(d3d9::Matrix* out, const d3d9::Matrix* a, const d3d9::Matrix* b);
// Null (and out untouched) when the matrix is singular; the determinant is stored when asked for.
d3d9::Matrix* D3DXMatrixInverse(d3d9::Matrix* out, float* determinant, const d3d9::Matrix* m);
d3d9::Matrix* D3DXMatrixTranspose(d3d9::Matrix* out, const d3d9::Matrix* m);
// out = v * m.
Vector4* D3DXVec4Transform(Vector4* out, const Vector4* v, const d3d9::Matrix* m);

} // namespace plat::d3dx
