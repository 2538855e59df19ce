// Matrix helpers: products through a temporary (outputs may alias inputs), the inverse by the
// adjugate over the determinant from 2x2 sub-determinants.
#include "platform/d3dx/D3DXMath.h"

namespace plat::d3dx
{

d3d9::Matrix* D3DXMatrixMultiply(d3d9::Matrix* out, const d3d9::Matrix* a, const d3d9::Matrix* b)
{
    if (out == nullptr || a == nullptr || b == nullptr)
    {
        return nullptr;
    }
    d3d9::Matrix result;
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            result.m[row][col] = a->m[row][0] * b->m[0][col] + a->m[row][1] * b->m[1][col] +
                                 a->m[row][2] * b->m[2][col] + a->m[row][3] * b->m[3][col];
        }
    }
    *out = result;
    return out;
}

d3d9::Matrix* D3DXMatrixInverse(d3d9::Matrix* out, float* determinant, const d3d9::Matrix* m)
{
    if (out == nullptr || m == nullptr)
    {
        return nullptr;
    }
    const float(&a)[4][4] = m->m;
    // 2x2 determinants of the top two rows and of the bottom two rows.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant != nullptr)
    {
        *determinant = det;
    }
    if (det == 0.0f)
    {
        return nullptr;
    }
    const float inv = 1.0f / det;
    d3d9::Matrix r;
    r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
    r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
    r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
    r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
    r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
    r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
    r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
    r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
    r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
    r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
    r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
    r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
    r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
    r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
    r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
    r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
    *out = r;
    return out;
}

d3d9::Matrix* D3DXMatrixTranspose(d3d9::Matrix* out, const d3d9::Matrix* m)
{
    if (out == nullptr || m == nullptr)
    {
        return nullptr;
    }
    d3d9::Matrix result;
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            result.m[row][col] = m->m[col][row];
        }
    }
    *out = result;
    return out;
}

Vector4* D3DXVec4Transform(Vector4* out, const Vector4* v, const d3d9::Matrix* m)
{
    if (out == nullptr || v == nullptr || m == nullptr)
    {
        return nullptr;
    }
    const Vector4 in = *v;
    Vector4 result;
    result.x = in.x * m->m[0][0] + in.y * m->m[1][0] + in.z * m->m[2][0] + in.w * m->m[3][0];
    result.y = in.x * m->m[0][1] + in.y * m->m[1][1] + in.z * m->m[2][1] + in.w * m->m[3][1];
    result.z = in.x * m->m[0][2] + in.y * m->m[1][2] + in.z * m->m[2][2] + in.w * m->m[3][2];
    result.w = in.x * m->m[0][3] + in.y * m->m[1][3] + in.z * m->m[2][3] + in.w * m->m[3][3];
    *out = result;
    return out;
}

} // namespace plat::d3dx
