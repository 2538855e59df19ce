// The uniform blocks of the OpenGL device's fixed-function programs: transforms, lights,
// material, fog, texture stages and points, and the matrix palette of indexed vertex blending.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlHeaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace plat::d3d9
{
namespace
{
void ColorValueToFloats(const ColorValue& color, float out[4])
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    return r;
}

// The row-vector normal matrix of a transform: the inverse transpose of its 3x3 part.
Matrix NormalMatrix(const Matrix& m)
{
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Matrix r;
    if (std::fabs(det) < 1e-20f)
    {
        r = m;
        r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
        return r;
    }
    const float s = 1.0f / det;
    // Cofactor matrix divided by the determinant is the inverse transpose.
    r.m[0][0] = (e * i - f * h) * s;
    r.m[0][1] = -(d * i - f * g) * s;
    r.m[0][2] = (d * h - e * g) * s;
    r.m[1][0] = -(b * i - c * h) * s;
    r.m[1][1] = (a * i - c * g) * s;
    r.m[1][2] = -(a * h - b * g) * s;
    r.m[2][0] = (b * f - c * e) * s;
    r.m[2][1] = -(a * f - c * d) * s;
    r.m[2][2] = (a * e - b * d) * s;
    r.m[3][3] = 1.0f;
    return r;
}

// The full inverse by Gauss-Jordan elimination with partial pivoting; a singular matrix gives the
// identity (nothing sensible can be made of it).
Matrix Inverse(const Matrix& m)
{
    double a[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = m.m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    Matrix result;
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
        {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
            {
                pivot = r;
            }
        }
        if (std::fabs(a[pivot][col]) < 1e-20)
        {
            for (int i = 0; i < 4; ++i)
            {
                result.m[i][i] = 1.0f;
            }
            return result;
        }
        std::swap(a[pivot], a[col]);
        const double scale = 1.0 / a[col][col];
        for (double& value : a[col])
        {
            value *= scale;
        }
        for (int r = 0; r < 4; ++r)
        {
            if (r != col && a[r][col] != 0.0)
            {
                const double factor = a[r][col];
                for (int c = 0; c < 8; ++c)
                {
                    a[r][c] -= factor * a[col][c];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            result.m[r][c] = static_cast<float>(a[r][c + 4]);
        }
    }
    return result;
}

void StoreMatrix(const Matrix& m, float out[16])
{
    std::memcpy(out, m.m, sizeof(float) * 16);
}

} // namespace

void GlDevice::FillFixedState(const std::vector<VertexElement>&)
{
    FixedState& state = *m_fixedFilling;
    state = FixedState{};
    const Matrix& view = m_transforms[TS_VIEW];
    for (uint32_t i = 0; i < kFixedBlendMatrices; ++i)
    {
        const Matrix worldView = Multiply(m_transforms[TS_WORLD + i], view);
        StoreMatrix(worldView, state.worldView[i]);
        StoreMatrix(NormalMatrix(worldView), state.normalMatrix[i]);
    }
    StoreMatrix(m_transforms[TS_PROJECTION], state.projection);
    // World-space planes moved into eye space, where the generated program has its positions: a
    // plane p meets a point x v in eye space as inverse(v) p.
    const uint32_t planes = ActiveClipPlanes();
    if (planes != 0)
    {
        const Matrix inverse = Inverse(view);
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
        {
            if ((planes >> i & 1u) == 0)
            {
                continue;
            }
            for (int r = 0; r < 4; ++r)
            {
                float sum = 0.0f;
                for (int c = 0; c < 4; ++c)
                {
                    sum += inverse.m[r][c] * m_clipPlanes[i][c];
                }
                state.eyeClipPlane[i][r] = sum;
            }
        }
    }
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
    {
        StoreMatrix(m_transforms[TS_TEXTURE0 + stage], state.textureMatrix[stage]);
        ColorToFloats(m_stageStates[stage][TSS_CONSTANT], state.stageConstant[stage]);
        for (uint32_t i = 0; i < 4; ++i)
        {
            state.bumpMatrix[stage][i] = BitsFloat(m_stageStates[stage][TSS_BUMPENVMAT00 + i]);
        }
        state.bumpLuminance[stage][0] = BitsFloat(m_stageStates[stage][TSS_BUMPENVLSCALE]);
        state.bumpLuminance[stage][1] = BitsFloat(m_stageStates[stage][TSS_BUMPENVLOFFSET]);
    }
    uint32_t slot = 0;
    for (const auto& [index, light] : m_lights)
    {
        if (!light.enabled || slot == kFixedLights)
        {
            continue;
        }
        const Light& l = light.light;
        ColorValueToFloats(l.diffuse, state.lightDiffuse[slot]);
        ColorValueToFloats(l.specular, state.lightSpecular[slot]);
        ColorValueToFloats(l.ambient, state.lightAmbient[slot]);
        const float p[3] = {l.position.x, l.position.y, l.position.z};
        const float d[3] = {l.direction.x, l.direction.y, l.direction.z};
        float dir[3];
        for (int c = 0; c < 3; ++c)
        {
            state.lightPosition[slot][c] =
                p[0] * view.m[0][c] + p[1] * view.m[1][c] + p[2] * view.m[2][c] + view.m[3][c];
            dir[c] = d[0] * view.m[0][c] + d[1] * view.m[1][c] + d[2] * view.m[2][c];
        }
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (int c = 0; c < 3; ++c)
        {
            state.lightDirection[slot][c] = length > 0.0f ? dir[c] / length : 0.0f;
        }
        state.lightAttenuation[slot][0] = l.attenuation0;
        state.lightAttenuation[slot][1] = l.attenuation1;
        state.lightAttenuation[slot][2] = l.attenuation2;
        state.lightAttenuation[slot][3] = l.range;
        state.lightSpot[slot][0] = std::cos(l.theta * 0.5f);
        state.lightSpot[slot][1] = std::cos(l.phi * 0.5f);
        state.lightSpot[slot][2] = l.falloff;
        ++slot;
    }
    ColorValueToFloats(m_material.diffuse, state.materialDiffuse);
    ColorValueToFloats(m_material.ambient, state.materialAmbient);
    ColorValueToFloats(m_material.specular, state.materialSpecular);
    ColorValueToFloats(m_material.emissive, state.materialEmissive);
    ColorToFloats(m_renderStates[RS_AMBIENT], state.globalAmbient);
    ColorToFloats(m_renderStates[RS_FOGCOLOR], state.fogColor);
    state.fogParams[0] = BitsFloat(m_renderStates[RS_FOGSTART]);
    state.fogParams[1] = BitsFloat(m_renderStates[RS_FOGEND]);
    state.fogParams[2] = BitsFloat(m_renderStates[RS_FOGDENSITY]);
    ColorToFloats(m_renderStates[RS_TEXTUREFACTOR], state.textureFactor);
    state.viewport[0] = static_cast<float>(m_viewport.x);
    state.viewport[1] = static_cast<float>(m_viewport.y);
    state.viewport[2] = static_cast<float>(std::max(m_viewport.width, 1u));
    state.viewport[3] = static_cast<float>(std::max(m_viewport.height, 1u));
    state.pointParams[0] = BitsFloat(m_renderStates[RS_POINTSIZE]);
    state.pointParams[1] = BitsFloat(m_renderStates[RS_POINTSIZE_MIN]);
    state.pointParams[2] = std::min(BitsFloat(m_renderStates[RS_POINTSIZE_MAX]), m_caps.maxPointSize);
    state.pointScale[0] = BitsFloat(m_renderStates[RS_POINTSCALE_A]);
    state.pointScale[1] = BitsFloat(m_renderStates[RS_POINTSCALE_B]);
    state.pointScale[2] = BitsFloat(m_renderStates[RS_POINTSCALE_C]);
    state.pointScale[3] = static_cast<float>(m_viewport.height);
    state.misc[0] = m_material.power;
    state.misc[1] = static_cast<float>(m_renderStates[RS_ALPHAREF] & 0xFF);
    m_fixedDirty = false;
    ++m_stats.fixedFills;
    // States set back and forth between draws often leave the block as the buffer holds it; a new
    // buffer store would make the driver copy the constants of both stages again.
    if (m_fixedUploadedValid && std::memcmp(&state, m_fixedUploaded.get(), sizeof(FixedState)) == 0)
    {
        return;
    }
    glBindBuffer(GL_UNIFORM_BUFFER, m_fixedBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedState), &state, GL_STREAM_DRAW);
    std::swap(m_fixedUploaded, m_fixedFilling);
    m_fixedUploadedValid = true;
    ++m_stats.fixedUploads;
}

void GlDevice::UploadPalette()
{
    auto palette = std::make_unique<FixedPalette>();
    const Matrix& view = m_transforms[TS_VIEW];
    for (uint32_t i = 0; i < kFixedPaletteMatrices; ++i)
    {
        const Matrix worldView = Multiply(m_transforms[TS_WORLD + i], view);
        StoreMatrix(worldView, palette->worldView[i]);
        StoreMatrix(NormalMatrix(worldView), palette->normalMatrix[i]);
    }
    GlCommandQueue::FlushThread();
    glBindBuffer(GL_UNIFORM_BUFFER, m_paletteBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedPalette), palette.get(), GL_STREAM_DRAW);
    m_paletteDirty = false;
    ++m_stats.fixedUploads;
}

} // namespace plat::d3d9
