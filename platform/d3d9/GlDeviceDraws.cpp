// The OpenGL device's draws: each draw realises the states it depends on (targets, program,
// uniforms, samplers, vertex input) and goes into the command queue.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"

#include <algorithm>
#include <cstring>

namespace plat::d3d9
{
namespace
{
bool PrimitiveVertices(PrimitiveType type, uint32_t primitives, GLenum& mode, GLsizei& count)
{
    switch (type)
    {
    case PT_POINTLIST:
        mode = GL_POINTS;
        count = static_cast<GLsizei>(primitives);
        return true;
    case PT_LINELIST:
        mode = GL_LINES;
        count = static_cast<GLsizei>(primitives * 2);
        return true;
    case PT_LINESTRIP:
        mode = GL_LINE_STRIP;
        count = static_cast<GLsizei>(primitives + 1);
        return true;
    case PT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        count = static_cast<GLsizei>(primitives * 3);
        return true;
    case PT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        count = static_cast<GLsizei>(primitives + 2);
        return true;
    case PT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        count = static_cast<GLsizei>(primitives + 2);
        return true;
    default:
        return false;
    }
}

} // namespace

GlProgram* GlDevice::RecentProgramFor(uint32_t vertexShader, uint32_t pixelShader) const
{
    for (const RecentProgram& recent : m_recentPrograms)
    {
        if (recent.states == m_programStates && recent.vertexShader == vertexShader &&
            recent.pixelShader == pixelShader && (pixelShader != 0 || recent.textureKinds == m_textureKinds))
        {
            return recent.program;
        }
    }
    return nullptr;
}

void GlDevice::BindUniformBuffer(uint32_t binding, uint32_t buffer)
{
    if (m_boundUniforms[binding] != buffer)
    {
        GlCommandQueue::FlushThread();
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
        m_boundUniforms[binding] = buffer;
    }
}

bool GlDevice::PrepareDraw(uint32_t baseVertex, uint32_t mode)
{
    // Draws keep the queue filling: only calls made outside it send it first.
    m_context->EnsureCurrent();
    m_shared->Drain();
    DropProgramsOfReleasedShaders();
    const bool triangles = mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
    const bool points = mode == GL_POINTS;
    const bool lines = mode == GL_LINES || mode == GL_LINE_STRIP;
    if (points != m_drawingPoints)
    {
        // Only sprites make the program depend on drawing points.
        m_drawingPoints = points;
        if (m_renderStates[RS_POINTSPRITEENABLE] != 0)
        {
            ProgramStatesChanged();
        }
    }
    if (triangles != m_drawingTriangles || lines != m_drawingLines)
    {
        // Only wrapping makes the program depend on the primitive.
        m_drawingTriangles = triangles;
        m_drawingLines = lines;
        for (uint32_t set = 0; set < 16; ++set)
        {
            if (m_renderStates[WrapState(set)] != 0)
            {
                ProgramStatesChanged();
                break;
            }
        }
    }
    const std::vector<VertexElement>& elements = CurrentElements();
    if (elements.empty())
    {
        return false;
    }
    if (!BindTargets())
    {
        return false;
    }
    // The program follows from the states, which draws often leave as they were.
    GlProgram* program = m_currentProgram;
    if (m_programDirty || program == nullptr)
    {
        ++m_stats.programSelections;
        // Shader ids are never reused, unlike a released shader's address.
        const uint32_t vertexShader = m_vertexShader != nullptr ? m_vertexShader->id : 0;
        const uint32_t pixelShader = m_pixelShader != nullptr ? m_pixelShader->id : 0;
        program = RecentProgramFor(vertexShader, pixelShader);
        if (program != nullptr)
        {
            ++m_stats.recentProgramHits;
        }
        else
        {
            GlCommandQueue::FlushThread();
            program = SelectProgram(elements);
            if (program == nullptr)
            {
                return false;
            }
            m_recentPrograms[m_nextRecentProgram] =
                RecentProgram{m_programStates, m_textureKinds, vertexShader, pixelShader, program};
            m_nextRecentProgram = (m_nextRecentProgram + 1) % kRecentPrograms;
        }
        m_programDirty = false;
    }
    else
    {
        ++m_stats.programCacheHits;
    }
    if (program != m_currentProgram)
    {
        GlCommandQueue::FlushThread();
        glUseProgram(program->GetName());
        m_currentProgram = program;
        // Generated vertex stages give each point its size, and so do translated ones with a PSIZE
        // output; other translated ones take the state's.
        const int8_t programSize = program->programPointSize ? 1 : 0;
        if (programSize != m_programPointSize)
        {
            if (programSize != 0)
            {
                glEnable(GL_PROGRAM_POINT_SIZE);
            }
            else
            {
                glDisable(GL_PROGRAM_POINT_SIZE);
            }
            m_programPointSize = programSize;
        }
    }
    if (m_rasterDirty)
    {
        ApplyRasterState();
    }
    if (program->GetFixupLocation() >= 0)
    {
        const float w = 1.0f / static_cast<float>(std::max(m_viewport.width, 1u));
        const float h = 1.0f / static_cast<float>(std::max(m_viewport.height, 1u));
        if (!program->fixupKnown || program->fixupSent[0] != w || program->fixupSent[1] != h)
        {
            GlCommandQueue::FlushThread();
            glUniform4f(program->GetFixupLocation(), w, h, 0.0f, 0.0f);
            program->fixupSent[0] = w;
            program->fixupSent[1] = h;
            program->fixupKnown = true;
        }
    }
    if (program->GetPointLimitsLocation() >= 0)
    {
        const float least = BitsFloat(m_renderStates[RS_POINTSIZE_MIN]);
        const float most = std::min(BitsFloat(m_renderStates[RS_POINTSIZE_MAX]), m_caps.maxPointSize);
        if (program->pointLimitsSent[0] != least || program->pointLimitsSent[1] != most)
        {
            GlCommandQueue::FlushThread();
            glUniform4f(program->GetPointLimitsLocation(), least, most, 0.0f, 0.0f);
            program->pointLimitsSent[0] = least;
            program->pointLimitsSent[1] = most;
        }
    }
    if (program->GetClipPlaneLocation() >= 0 && program->clipPlanesSent != m_clipPlaneSerial)
    {
        GlCommandQueue::FlushThread();
        float planes[kMaxClipPlanes][4] = {};
        const uint32_t active = ActiveClipPlanes();
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
        {
            if ((active >> i & 1u) != 0)
            {
                std::memcpy(planes[i], m_clipPlanes[i], sizeof(planes[i]));
            }
        }
        glUniform4fv(program->GetClipPlaneLocation(), static_cast<GLsizei>(kMaxClipPlanes), &planes[0][0]);
        program->clipPlanesSent = m_clipPlaneSerial;
    }
    if (program->UsesFixedBlock())
    {
        if (m_fixedDirty)
        {
            GlCommandQueue::FlushThread();
            FillFixedState(elements);
        }
        BindUniformBuffer(kFixedBlockBinding, m_fixedBuffer);
    }
    if (program->UsesPalette())
    {
        if (m_paletteDirty)
        {
            UploadPalette();
        }
        BindUniformBuffer(kPaletteBlockBinding, m_paletteBuffer);
    }
    UploadConstants(*program);
    ApplySamplers(*program);
    if (!m_vertexArrayBound)
    {
        GlCommandQueue::FlushThread();
        glBindVertexArray(m_vertexArray);
        m_vertexArrayBound = true;
    }
    return BindVertexInputs(*program, elements, baseVertex);
}

Result GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    GLenum mode = 0;
    GLsizei count = 0;
    if (!PrimitiveVertices(type, primitiveCount, mode, count) || !m_inScene)
    {
        return kErrorInvalidCall;
    }
    if (IsLost() || primitiveCount == 0)
    {
        return kOk;
    }
    if (!PrepareDraw(0, mode))
    {
        return kErrorInvalidCall;
    }
    m_queue.DrawArrays(mode, static_cast<GLint>(startVertex), count);
    MarkTargetsRendered();
    ++m_stats.draws;
    // Held draws report their errors through the debug messages as they are sent.
    if (m_queue.IsEmpty())
    {
        m_context->CheckErrors("DrawPrimitive");
    }
    return kOk;
}

Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t, uint32_t,
                                      uint32_t startIndex, uint32_t primitiveCount)
{
    GLenum mode = 0;
    GLsizei count = 0;
    if (!PrimitiveVertices(type, primitiveCount, mode, count) || !m_inScene || m_indices == nullptr)
    {
        return kErrorInvalidCall;
    }
    if (IsLost() || primitiveCount == 0)
    {
        return kOk;
    }
    GlBufferData& indices = m_indices->GetData();
    const uint32_t indexSize = indices.GetDesc().format == FMT_INDEX32 ? 4 : 2;
    if ((static_cast<uint64_t>(startIndex) + static_cast<uint64_t>(count)) * indexSize >
        indices.GetDesc().size)
    {
        return kErrorInvalidCall;
    }
    if (!PrepareDraw(static_cast<uint32_t>(baseVertex), mode))
    {
        return kErrorInvalidCall;
    }
    // The element buffer is the device's vertex array's state. Another buffer object is bound
    // whatever its name (a deleted buffer's name may come back); the same one again only when the
    // contents changed since. Small index buffers are ranges of a shared buffer object, which
    // draws of other shapes then find bound.
    const uint32_t current = indices.NameIfCurrent();
    if (current == 0)
    {
        GlCommandQueue::FlushThread();
        m_boundIndexName = indices.Prepare(GL_ELEMENT_ARRAY_BUFFER);
        m_boundIndices = indices.GetBindSerial();
        ++m_stats.elementBufferBinds;
    }
    else if (indices.GetBindSerial() != m_boundIndices || current != m_boundIndexName)
    {
        GlCommandQueue::FlushThread();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, current);
        m_boundIndexName = current;
        m_boundIndices = indices.GetBindSerial();
        ++m_stats.elementBufferBinds;
    }
    const uintptr_t first = indices.GetOffset() + static_cast<uintptr_t>(startIndex) * indexSize;
    m_queue.DrawElements(mode, count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, first,
                         baseVertex);
    MarkTargetsRendered();
    ++m_stats.draws;
    // Held draws report their errors through the debug messages as they are sent.
    if (m_queue.IsEmpty())
    {
        m_context->CheckErrors("DrawIndexedPrimitive");
    }
    return kOk;
}

} // namespace plat::d3d9
