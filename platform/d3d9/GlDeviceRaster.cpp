// The OpenGL device's raster and blend state, realised at draw time: only the values the context
// does not hold already are sent.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlFormats.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlResources.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace plat::d3d9
{
namespace
{
GLenum BlendFactor(uint32_t blend, bool targetHasAlpha)
{
    switch (blend)
    {
    case 1:
        return GL_ZERO;
    case 2:
        return GL_ONE;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    case 5:
    case 12:
        return GL_SRC_ALPHA;
    case 6:
    case 13:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return targetHasAlpha ? GL_DST_ALPHA : GL_ONE;
    case 8:
        return targetHasAlpha ? GL_ONE_MINUS_DST_ALPHA : GL_ZERO;
    case 9:
        return GL_DST_COLOR;
    case 10:
        return GL_ONE_MINUS_DST_COLOR;
    case 11:
        return GL_SRC_ALPHA_SATURATE;
    case 14:
        return GL_CONSTANT_COLOR;
    case 15:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(uint32_t op)
{
    switch (op)
    {
    case 2:
        return GL_FUNC_SUBTRACT;
    case 3:
        return GL_FUNC_REVERSE_SUBTRACT;
    case 4:
        return GL_MIN;
    case 5:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum Compare(uint32_t func)
{
    return func >= 1 && func <= 8 ? GL_NEVER + (func - 1) : GL_ALWAYS;
}

GLenum StencilOp(uint32_t op)
{
    switch (op)
    {
    case 2:
        return GL_ZERO;
    case 3:
        return GL_REPLACE;
    case 4:
        return GL_INCR;
    case 5:
        return GL_DECR;
    case 6:
        return GL_INVERT;
    case 7:
        return GL_INCR_WRAP;
    case 8:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

bool TargetHasAlpha(Format format)
{
    return format != FMT_X8R8G8B8 && format != FMT_X1R5G5B5 && format != FMT_R5G6B5 &&
           format != FMT_X4R4G4B4 && format != FMT_R16F && format != FMT_R32F && format != FMT_G16R16F &&
           format != FMT_G32R32F && format != FMT_G16R16;
}

} // namespace

void GlDevice::ApplyRasterState()
{
    const uint32_t* rs = m_renderStates;
    RasterSent& sent = m_rasterSent;
    const bool all = !m_rasterKnown;
    if (all)
    {
        std::memset(&sent, 0xFF, sizeof(sent));
    }
    uint32_t calls = 0;
    // Sends a value when the context may hold another, and remembers it. Values sent directly
    // send the queue first; switches of capabilities go into it.
    const auto differs = [&calls](auto& held, const auto& wanted)
    {
        static_assert(sizeof(held) == sizeof(wanted));
        if (std::memcmp(&held, &wanted, sizeof(held)) == 0)
        {
            return false;
        }
        std::memcpy(&held, &wanted, sizeof(held));
        ++calls;
        return true;
    };
    const auto changed = [&differs](auto& held, const auto& wanted)
    {
        if (!differs(held, wanted))
        {
            return false;
        }
        GlCommandQueue::FlushThread();
        return true;
    };
    const auto capability = [this, &differs](GLenum cap, uint8_t& held, bool on)
    {
        if (differs(held, static_cast<uint8_t>(on ? 1 : 0)))
        {
            m_queue.SetCapability(cap, on);
        }
    };

    const int32_t viewport[4] = {static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
                                 static_cast<int32_t>(m_viewport.width),
                                 static_cast<int32_t>(m_viewport.height)};
    if (changed(sent.viewport, viewport))
    {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    const float depthRange[2] = {m_viewport.minZ, m_viewport.maxZ};
    if (changed(sent.depthRange, depthRange))
    {
        glDepthRange(depthRange[0], depthRange[1]);
    }
    capability(GL_SCISSOR_TEST, sent.scissorTest, rs[RS_SCISSORTESTENABLE] != 0);
    if (rs[RS_SCISSORTESTENABLE] != 0)
    {
        // Rows are top-down, as for clears: the scissor's y is the rectangle's top.
        const int32_t scissor[4] = {m_scissor.left, m_scissor.top, m_scissor.right - m_scissor.left,
                                    m_scissor.bottom - m_scissor.top};
        if (changed(sent.scissor, scissor))
        {
            glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        }
    }

    const bool depth = rs[RS_ZENABLE] != 0 && m_depthStencil != nullptr;
    capability(GL_DEPTH_TEST, sent.depthTest, depth);
    if (depth)
    {
        const uint32_t function = Compare(rs[RS_ZFUNC]);
        if (changed(sent.depthFunc, function))
        {
            glDepthFunc(function);
        }
    }
    const uint8_t depthMask = depth && rs[RS_ZWRITEENABLE] != 0 ? 1 : 0;
    if (changed(sent.depthMask, depthMask))
    {
        glDepthMask(depthMask != 0 ? GL_TRUE : GL_FALSE);
    }

    // Clockwise on screen is OpenGL's front faces once y is negated.
    const uint32_t cull = rs[RS_CULLMODE] == 2 ? GL_FRONT : (rs[RS_CULLMODE] == 3 ? GL_BACK : 0u);
    capability(GL_CULL_FACE, sent.culling, cull != 0);
    if (cull != 0 && changed(sent.cullFace, cull))
    {
        glCullFace(cull);
    }
    const uint32_t polygonMode = rs[RS_FILLMODE] == 1 ? GL_POINT : (rs[RS_FILLMODE] == 2 ? GL_LINE : GL_FILL);
    if (changed(sent.polygonMode, polygonMode))
    {
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    }

    capability(GL_BLEND, sent.blend, rs[RS_ALPHABLENDENABLE] != 0);
    if (rs[RS_ALPHABLENDENABLE] != 0)
    {
        const Format target0 =
            m_renderTargets[0] != nullptr ? m_renderTargets[0]->GetStore().GetFormat() : FMT_UNKNOWN;
        const bool alpha = TargetHasAlpha(target0);
        uint32_t src = rs[RS_SRCBLEND];
        uint32_t dst = rs[RS_DESTBLEND];
        if (src == 12 || src == 13)
        {
            dst = src == 12 ? 6 : 5;
        }
        uint32_t srcAlpha = src;
        uint32_t dstAlpha = dst;
        GLenum opAlpha = BlendEquation(rs[RS_BLENDOP]);
        if (rs[RS_SEPARATEALPHABLENDENABLE] != 0)
        {
            srcAlpha = rs[RS_SRCBLENDALPHA];
            dstAlpha = rs[RS_DESTBLENDALPHA];
            opAlpha = BlendEquation(rs[RS_BLENDOPALPHA]);
        }
        const uint32_t factors[4] = {BlendFactor(src, alpha), BlendFactor(dst, alpha),
                                     BlendFactor(srcAlpha, alpha), BlendFactor(dstAlpha, alpha)};
        if (changed(sent.blendFactors, factors))
        {
            glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
        }
        const uint32_t equations[2] = {BlendEquation(rs[RS_BLENDOP]), opAlpha};
        if (changed(sent.blendEquations, equations))
        {
            glBlendEquationSeparate(equations[0], equations[1]);
        }
        float factor[4];
        ColorToFloats(rs[RS_BLENDFACTOR], factor);
        if (changed(sent.blendColor, factor))
        {
            glBlendColor(factor[0], factor[1], factor[2], factor[3]);
        }
    }

    const bool stencil = rs[RS_STENCILENABLE] != 0 && m_depthStencil != nullptr &&
                         m_depthStencil->GetStore().GetGlFormat()->stencil;
    capability(GL_STENCIL_TEST, sent.stencilTest, stencil);
    if (stencil)
    {
        const uint32_t ref = rs[RS_STENCILREF] & 0xFF;
        const uint32_t mask = rs[RS_STENCILMASK] & 0xFF;
        // Direct3D's counter-clockwise faces are OpenGL's back faces once y is negated.
        const bool twoSided = rs[RS_TWOSIDEDSTENCILMODE] != 0;
        const uint32_t faces[2][6] = {{Compare(rs[RS_STENCILFUNC]), ref, mask, StencilOp(rs[RS_STENCILFAIL]),
                                       StencilOp(rs[RS_STENCILZFAIL]), StencilOp(rs[RS_STENCILPASS])},
                                      {Compare(rs[twoSided ? RS_CCW_STENCILFUNC : RS_STENCILFUNC]), ref, mask,
                                       StencilOp(rs[twoSided ? RS_CCW_STENCILFAIL : RS_STENCILFAIL]),
                                       StencilOp(rs[twoSided ? RS_CCW_STENCILZFAIL : RS_STENCILZFAIL]),
                                       StencilOp(rs[twoSided ? RS_CCW_STENCILPASS : RS_STENCILPASS])}};
        const GLenum faceNames[2] = {GL_FRONT, GL_BACK};
        for (uint32_t f = 0; f < 2; ++f)
        {
            if (changed(sent.stencil[f], faces[f]))
            {
                glStencilFuncSeparate(faceNames[f], faces[f][0], static_cast<GLint>(faces[f][1]),
                                      faces[f][2]);
                glStencilOpSeparate(faceNames[f], faces[f][3], faces[f][4], faces[f][5]);
            }
        }
        const uint32_t writeMask = rs[RS_STENCILWRITEMASK] & 0xFF;
        if (changed(sent.stencilWriteMask, writeMask))
        {
            glStencilMask(writeMask);
        }
    }

    const uint32_t writes[4] = {rs[RS_COLORWRITEENABLE], rs[RS_COLORWRITEENABLE1],
                                rs[RS_COLORWRITEENABLE1 + 1], rs[RS_COLORWRITEENABLE1 + 2]};
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i)
    {
        const uint32_t write = writes[i] & 0xF;
        if (changed(sent.colorMasks[i], write))
        {
            glColorMaski(i, (write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);
        }
    }
    const float offset[2] = {BitsFloat(rs[RS_SLOPESCALEDEPTHBIAS]), BitsFloat(rs[RS_DEPTHBIAS])};
    const bool offsetting = offset[0] != 0.0f || offset[1] != 0.0f;
    capability(GL_POLYGON_OFFSET_FILL, sent.polygonOffset, offsetting);
    if (offsetting && changed(sent.offset, offset))
    {
        glPolygonOffset(offset[0], offset[1] * 16777215.0f);
    }
    // OpenGL dithers by default, Direct3D does not; whether it shows is the driver's choice.
    capability(GL_DITHER, sent.dither, rs[RS_DITHERENABLE] != 0);
    if (all)
    {
        GlCommandQueue::FlushThread();
        // Targets are stored linear; programs encode sRGB themselves (see SrgbWritable in
        // GlDeviceProgramKeys.cpp).
        glDisable(GL_FRAMEBUFFER_SRGB);
        // Sprite coordinates start at the point's top, which is OpenGL's lower edge in our targets.
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
        calls += 2;
    }
    // The state's size, for translated vertex programs without a PSIZE output, within the limits
    // as every other size is.
    const float stateSize = std::min(std::max(BitsFloat(rs[RS_POINTSIZE]), BitsFloat(rs[RS_POINTSIZE_MIN])),
                                     BitsFloat(rs[RS_POINTSIZE_MAX]));
    const float pointSize = std::clamp(stateSize, 1.0f, std::max(m_caps.maxPointSize, 1.0f));
    if (changed(sent.pointSize, pointSize))
    {
        glPointSize(pointSize);
    }
    // Every vertex program writes all plane distances, zero for the planes that are off: the
    // software rasteriser keeps cutting by written distances after their enables go.
    const uint32_t planes = ActiveClipPlanes();
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
    {
        const uint32_t bit = 1u << i;
        if (all || ((planes ^ sent.clipDistances) & bit) != 0)
        {
            m_queue.SetCapability(GL_CLIP_DISTANCE0 + i, (planes & bit) != 0);
            ++calls;
        }
    }
    sent.clipDistances = planes;
    m_rasterKnown = true;
    m_stats.rasterCalls += calls;
    m_rasterDirty = false;
    ++m_stats.rasterApplies;
}

} // namespace plat::d3d9
