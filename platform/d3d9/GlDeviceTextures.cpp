// The OpenGL device's textures: creation, updates from system memory, the textures set on the
// stages, and their binds and sampler objects at draw time.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlFormats.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"

#include <algorithm>
#include <bit>
#include <typeinfo>

namespace plat::d3d9
{
namespace
{
constexpr uint32_t kFilterAnisotropic = 3;

GlImageStore* StoreOf(BaseTexture* texture)
{
    if (texture == nullptr)
    {
        return nullptr;
    }
    const std::type_info& type = typeid(*texture);
    if (type == typeid(GlTexture))
    {
        return &static_cast<GlTexture*>(texture)->GetStore();
    }
    if (type == typeid(GlCubeTexture))
    {
        return &static_cast<GlCubeTexture*>(texture)->GetStore();
    }
    if (type == typeid(GlVolumeTexture))
    {
        return &static_cast<GlVolumeTexture*>(texture)->GetStore();
    }
    auto* base = dynamic_cast<GlTextureBase*>(texture);
    return base != nullptr ? &base->GetStore() : nullptr;
}

GLenum AddressMode(uint32_t mode)
{
    switch (mode)
    {
    case 2:
        return GL_MIRRORED_REPEAT;
    case 3:
    case 5:
        return GL_CLAMP_TO_EDGE;
    case 4:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

} // namespace

Result GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                               Format format, Pool pool, Texture** texture)
{
    const GlFormat* gl = FindGlFormat(format);
    if (texture == nullptr || width == 0 || height == 0 || gl == nullptr || gl->depth ||
        width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight)
    {
        return kErrorInvalidCall;
    }
    if ((usage & USAGE_RENDERTARGET) != 0 && (!gl->renderTarget || pool != POOL_DEFAULT))
    {
        return kErrorInvalidCall;
    }
    if ((usage & USAGE_DYNAMIC) != 0 && pool == POOL_MANAGED)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_TEXTURE, format, width, height, 1, levels,
                                                usage, pool);
    *texture = new GlTexture(m_shared, std::move(store));
    return kOk;
}

Result GlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                   CubeTexture** texture)
{
    const GlFormat* gl = FindGlFormat(format);
    if (texture == nullptr || edge == 0 || gl == nullptr || gl->depth || edge > m_caps.maxTextureWidth)
    {
        return kErrorInvalidCall;
    }
    if ((usage & USAGE_RENDERTARGET) != 0 && (!gl->renderTarget || pool != POOL_DEFAULT))
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_CUBETEXTURE, format, edge, edge, 1, levels,
                                                usage, pool);
    *texture = new GlCubeTexture(m_shared, std::move(store));
    return kOk;
}

Result GlDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                     uint32_t usage, Format format, Pool pool, VolumeTexture** texture)
{
    // Compressed volumes are decompressed at upload.
    const GlFormat* gl = FindGlVolumeFormat(format);
    if (texture == nullptr || width == 0 || height == 0 || depth == 0 || gl == nullptr || gl->depth ||
        (usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) != 0 || width > m_caps.maxTextureWidth ||
        height > m_caps.maxTextureHeight || depth > m_caps.maxTextureWidth)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_VOLUMETEXTURE, format, width, height, depth,
                                                levels, usage, pool);
    *texture = new GlVolumeTexture(m_shared, std::move(store));
    return kOk;
}

Result GlDevice::UpdateTexture(BaseTexture* source, BaseTexture* destination)
{
    GlImageStore* from = StoreOf(source);
    GlImageStore* to = StoreOf(destination);
    if (from == nullptr || to == nullptr || from->GetPool() != POOL_SYSTEMMEM ||
        to->GetPool() != POOL_DEFAULT || from->GetKind() != to->GetKind())
    {
        return kErrorInvalidCall;
    }
    return to->CopyFrom(*from) ? kOk : kErrorInvalidCall;
}

Result GlDevice::SetTexture(uint32_t stage, BaseTexture* texture)
{
    const uint32_t slot = SamplerSlot(stage);
    if (slot >= kMaxSamplerUnits)
    {
        return kErrorInvalidCall;
    }
    // The texture held was checked when it was set.
    if (m_textures[slot] == texture)
    {
        return kOk;
    }
    GlImageStore* store = StoreOf(texture);
    if (texture != nullptr && store == nullptr)
    {
        return kErrorInvalidCall;
    }
    // The programs differ by the kind of texture each stage samples, not by the texture.
    if (KindOf(m_textureStores[slot]) != KindOf(store))
    {
        m_programDirty = true;
        ++m_textureKinds;
    }
    Hold(m_textures[slot], texture);
    m_textureStores[slot] = store;
    return kOk;
}

void GlDevice::ApplySamplers(const GlProgram& program)
{
    // Image code (targets, presents, read-backs) binds on the active unit: what the device bound
    // there is gone once it has. Switching units back and forth instead would make the driver
    // revalidate every draw's textures.
    if (m_activeUnit < kMaxSamplerUnits &&
        m_shared->textureBindings.load(std::memory_order_relaxed) != m_textureBindingsSeen)
    {
        m_boundTextures[m_activeUnit] = BoundTexture{};
    }
    for (uint32_t units = program.sampledUnits; units != 0; units &= units - 1)
    {
        const auto unit = static_cast<uint32_t>(std::countr_zero(units));
        const TextureKind wanted = program.units[unit];
        GlImageStore* store = m_textureStores[unit];
        const GLenum target = wanted == TextureKind::Cube
                                  ? GL_TEXTURE_CUBE_MAP
                                  : (wanted == TextureKind::Volume ? GL_TEXTURE_3D : GL_TEXTURE_2D);
        const bool usable = store != nullptr && KindOf(store) == wanted;
        const uint64_t serial = usable ? store->GetSerial() : 0;
        const uint32_t current = usable ? store->NameIfCurrent() : 0;
        BoundTexture& bound = m_boundTextures[unit];
        const bool held = bound.target == target && bound.store == serial &&
                          (usable ? current != 0 && bound.name == current : bound.name == 0);
        if (!held)
        {
            if (m_activeUnit != unit)
            {
                GlCommandQueue::FlushThread();
                glActiveTexture(GL_TEXTURE0 + unit);
                m_activeUnit = unit;
            }
            uint32_t name = 0;
            if (usable)
            {
                name = store->Bind(m_queue);
            }
            else
            {
                m_queue.BindTexture(target, 0);
            }
            bound = BoundTexture{serial, name, target};
            ++m_stats.textureBinds;
        }
        if (m_samplersDirty[unit])
        {
            GlCommandQueue::FlushThread();
            const uint32_t* ss = m_samplerStates[unit];
            const GLuint sampler = m_samplers[unit];
            const uint32_t minFilter = ss[SAMP_MINFILTER];
            const uint32_t mipFilter = ss[SAMP_MIPFILTER];
            const bool minLinear = minFilter >= 2;
            GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
            if (mipFilter == 1)
            {
                min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            }
            else if (mipFilter >= 2)
            {
                min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            }
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                                ss[SAMP_MAGFILTER] >= 2 ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                                static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSU])));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                                static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSV])));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                                static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSW])));
            float border[4];
            ColorToFloats(ss[SAMP_BORDERCOLOR], border);
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(ss[SAMP_MIPMAPLODBIAS]));
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[SAMP_MAXMIPLEVEL]));
            if (m_caps.maxAnisotropy > 1)
            {
                // Either filter set to anisotropic turns it on, up to the sampler's limit.
                const bool anisotropic =
                    minFilter == kFilterAnisotropic || ss[SAMP_MAGFILTER] == kFilterAnisotropic;
                const uint32_t degree =
                    anisotropic ? std::clamp<uint32_t>(ss[SAMP_MAXANISOTROPY], 1u, m_caps.maxAnisotropy) : 1u;
                glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(degree));
            }
            m_samplersDirty[unit] = false;
        }
    }
    m_textureBindingsSeen = m_shared->textureBindings.load(std::memory_order_relaxed);
}

} // namespace plat::d3d9
