// The OpenGL device's vertex input: vertex and index buffers, declarations and flexible formats,
// the streams and indices set, and the attribute arrays pointed at them at draw time.
#include "platform/d3d9/GlDevice.h"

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
struct AttributeFormat
{
    GLint size;
    GLenum type;
    GLboolean normalized;
};

bool DeclTypeFormat(uint8_t type, AttributeFormat& out)
{
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        out = {type + 1, GL_FLOAT, GL_FALSE};
        return true;
    case 4:
        out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
        return true;
    case 5:
        out = {4, GL_UNSIGNED_BYTE, GL_FALSE};
        return true;
    case 6:
        out = {2, GL_SHORT, GL_FALSE};
        return true;
    case 7:
        out = {4, GL_SHORT, GL_FALSE};
        return true;
    case 8:
        out = {4, GL_UNSIGNED_BYTE, GL_TRUE};
        return true;
    case 9:
        out = {2, GL_SHORT, GL_TRUE};
        return true;
    case 10:
        out = {4, GL_SHORT, GL_TRUE};
        return true;
    case 11:
        out = {2, GL_UNSIGNED_SHORT, GL_TRUE};
        return true;
    case 12:
        out = {4, GL_UNSIGNED_SHORT, GL_TRUE};
        return true;
    case 13:
        out = {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
        return true;
    case 14:
        out = {4, GL_INT_2_10_10_10_REV, GL_TRUE};
        return true;
    case 15:
        out = {2, GL_HALF_FLOAT, GL_FALSE};
        return true;
    case 16:
        out = {4, GL_HALF_FLOAT, GL_FALSE};
        return true;
    default:
        return false;
    }
}

bool SameElements(const std::vector<VertexElement>& a, const std::vector<VertexElement>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const VertexElement& x, const VertexElement& y)
                      {
                          return x.stream == y.stream && x.offset == y.offset && x.type == y.type &&
                                 x.method == y.method && x.usage == y.usage && x.usageIndex == y.usageIndex;
                      });
}

} // namespace

Result GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                    VertexBuffer** buffer)
{
    if (buffer == nullptr || length == 0)
    {
        return kErrorInvalidCall;
    }
    *buffer = new GlVertexBuffer(m_shared,
                                 BufferDesc{FMT_VERTEXDATA, RTYPE_VERTEXBUFFER, usage, pool, length, fvf});
    return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                   IndexBuffer** buffer)
{
    if (buffer == nullptr || length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32))
    {
        return kErrorInvalidCall;
    }
    *buffer = new GlIndexBuffer(m_shared, BufferDesc{format, RTYPE_INDEXBUFFER, usage, pool, length, 0});
    return kOk;
}

Result GlDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration)
{
    if (elements == nullptr || declaration == nullptr)
    {
        return kErrorInvalidCall;
    }
    std::vector<VertexElement> list;
    // A list longer than any device allows is refused rather than read without end.
    constexpr size_t kMaxElements = 64;
    for (size_t i = 0;; ++i)
    {
        if (i == kMaxElements)
        {
            return kErrorInvalidCall;
        }
        if (elements[i].stream == 0xFF)
        {
            break;
        }
        AttributeFormat format;
        if (elements[i].stream >= kMaxStreams || !DeclTypeFormat(elements[i].type, format) ||
            elements[i].usage > 13)
        {
            return kErrorInvalidCall;
        }
        list.push_back(elements[i]);
    }
    *declaration = new GlDeclaration(std::move(list));
    return kOk;
}

Result GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    // Geometry packed into one shared buffer sets the buffer already held at nearly every draw:
    // no type check and no reference traffic for that.
    if (stream < kMaxStreams && buffer != nullptr && buffer == m_streams[stream].buffer)
    {
        m_streams[stream].offset = offset;
        m_streams[stream].stride = stride;
        return kOk;
    }
    auto* vb = OwnObject<GlVertexBuffer>(buffer);
    if (stream >= kMaxStreams || (buffer != nullptr && vb == nullptr))
    {
        return kErrorInvalidCall;
    }
    Hold(m_streams[stream].buffer, vb);
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
    return kOk;
}

Result GlDevice::SetIndices(IndexBuffer* buffer)
{
    if (buffer != nullptr && buffer == m_indices)
    {
        return kOk;
    }
    auto* ib = OwnObject<GlIndexBuffer>(buffer);
    if (buffer != nullptr && ib == nullptr)
    {
        return kErrorInvalidCall;
    }
    Hold(m_indices, ib);
    return kOk;
}

Result GlDevice::SetFVF(uint32_t fvf)
{
    std::vector<VertexElement> elements = ElementsFromFvf(fvf);
    if (elements.empty() && fvf != 0)
    {
        return kErrorInvalidCall;
    }
    if (fvf != m_fvf || m_declaration != nullptr)
    {
        ProgramStatesChanged();
    }
    m_fvf = fvf;
    m_fvfElements = std::move(elements);
    // Setting a flexible format replaces the declaration, as Direct3D does.
    Hold<GlDeclaration>(m_declaration, nullptr);
    m_fixedDirty = true;
    return kOk;
}

Result GlDevice::SetVertexDeclaration(VertexDeclaration* declaration)
{
    // The declaration already held, set again by the next draw of the same layout.
    if (declaration != nullptr && declaration == m_declaration && m_fvf == 0)
    {
        return kOk;
    }
    auto* decl = OwnObject<GlDeclaration>(declaration);
    if (declaration != nullptr && decl == nullptr)
    {
        return kErrorInvalidCall;
    }
    // The program follows the elements, not the object: shapes of one layout often hold a
    // declaration each.
    const bool sameLayout = decl != nullptr && m_declaration != nullptr && m_fvf == 0 &&
                            SameElements(decl->GetList(), m_declaration->GetList());
    if ((decl != m_declaration || (decl != nullptr && m_fvf != 0)) && !sameLayout)
    {
        ProgramStatesChanged();
    }
    Hold(m_declaration, decl);
    if (decl != nullptr)
    {
        m_fvf = 0;
        m_fvfElements.clear();
    }
    return kOk;
}

const std::vector<VertexElement>& GlDevice::CurrentElements()
{
    static const std::vector<VertexElement> kNone;
    if (m_declaration != nullptr)
    {
        return m_declaration->GetList();
    }
    return m_fvf != 0 ? m_fvfElements : kNone;
}

bool GlDevice::VertexInputsAsSet(const GlProgram& program, const std::vector<VertexElement>& elements)
{
    const VertexInputsSet& set = m_vertexInputsSet;
    // Two programs of one vertex stage, alternating between draws, read the same inputs.
    const auto sameInputs = [&]
    {
        return set.program == &program ||
               (set.program != nullptr && set.program->inputs.size() == program.inputs.size() &&
                std::memcmp(set.program->inputs.data(), program.inputs.data(),
                            program.inputs.size() * sizeof(ProgramInput)) == 0);
    };
    if (!sameInputs() || set.elements.size() != elements.size() ||
        (!elements.empty() &&
         std::memcmp(set.elements.data(), elements.data(), elements.size() * sizeof(VertexElement)) != 0))
    {
        return false;
    }
    for (const BoundStream& bound : set.streams)
    {
        const Stream& stream = m_streams[bound.index];
        if (stream.buffer == nullptr)
        {
            return false;
        }
        GlBufferData& data = stream.buffer->GetData();
        const uint32_t current = data.NameIfCurrent();
        if (current == 0 || current != bound.name || data.GetSerial() != bound.buffer ||
            stream.offset != bound.offset || stream.stride != bound.stride)
        {
            return false;
        }
    }
    return true;
}

bool GlDevice::BindVertexInputs(const GlProgram& program, const std::vector<VertexElement>& elements,
                                uint32_t)
{
    // Each shape may bring a declaration of its own; one of the same elements over the same
    // streams needs nothing new.
    if (VertexInputsAsSet(program, elements))
    {
        return true;
    }
    GlCommandQueue::FlushThread();
    m_vertexInputsSet.program = nullptr;
    m_vertexInputsSet.streams.clear();
    uint32_t enabled = 0;
    for (const ProgramInput& input : program.inputs)
    {
        const VertexElement* match = nullptr;
        for (const VertexElement& e : elements)
        {
            const uint8_t usage = e.usage == kDeviceUsagePositionT ? kDeviceUsagePosition : e.usage;
            if (usage == input.usage && e.usageIndex == input.usageIndex)
            {
                match = &e;
                break;
            }
        }
        if (match == nullptr)
        {
            continue;
        }
        Stream& stream = m_streams[match->stream];
        if (stream.buffer == nullptr)
        {
            return false;
        }
        AttributeFormat format;
        DeclTypeFormat(match->type, format);
        GlBufferData& data = stream.buffer->GetData();
        const uintptr_t offset = static_cast<uintptr_t>(stream.offset) + match->offset;
        const bool integer = input.integer && format.size != GL_BGRA && format.normalized == GL_FALSE &&
                             format.type != GL_FLOAT && format.type != GL_HALF_FLOAT;
        BoundAttribute& bound = m_boundAttributes[input.location];
        const uint32_t current = data.NameIfCurrent();
        if (current == 0 || bound.buffer != data.GetSerial() || bound.name != current ||
            bound.stride != stream.stride || bound.offset != offset || bound.type != match->type ||
            bound.integer != integer)
        {
            const uint32_t name = data.Bind(GL_ARRAY_BUFFER);
            if (integer)
            {
                glVertexAttribIPointer(input.location, format.size, format.type,
                                       static_cast<GLsizei>(stream.stride),
                                       reinterpret_cast<const void*>(offset));
            }
            else
            {
                glVertexAttribPointer(input.location, format.size, format.type, format.normalized,
                                      static_cast<GLsizei>(stream.stride),
                                      reinterpret_cast<const void*>(offset));
            }
            bound = BoundAttribute{data.GetSerial(), name, stream.stride, offset, match->type, integer};
            ++m_stats.attributeSetups;
        }
        enabled |= 1u << input.location;
        const auto seen = [&](const BoundStream& known) { return known.index == match->stream; };
        if (std::none_of(m_vertexInputsSet.streams.begin(), m_vertexInputsSet.streams.end(), seen))
        {
            m_vertexInputsSet.streams.push_back(
                BoundStream{match->stream, data.GetSerial(), bound.name, stream.offset, stream.stride});
        }
    }
    for (uint32_t location = 0; location < 16; ++location)
    {
        const uint32_t bit = 1u << location;
        if ((enabled & bit) != 0)
        {
            if ((m_enabledAttributes & bit) == 0)
            {
                glEnableVertexAttribArray(location);
            }
            continue;
        }
        if ((m_enabledAttributes & bit) != 0)
        {
            glDisableVertexAttribArray(location);
        }
        // A disabled input reads the constant value, which draws from an array may have changed.
        if ((m_defaultedAttributes & bit) == 0)
        {
            glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
            m_defaultedAttributes |= bit;
        }
    }
    m_enabledAttributes = enabled;
    m_defaultedAttributes &= ~enabled;
    m_vertexInputsSet.program = &program;
    m_vertexInputsSet.elements = elements;
    return true;
}

} // namespace plat::d3d9
