// The recording back-end: resources with CPU storage, shadowed device state, the reset rule for
// default-pool resources, and one log line per call.
#include "platform/d3d9/RecordingDevice.h"

#include "platform/d3dx/ShaderBlob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat::d3d9
{

struct RecordingState
{
    uint32_t nextId = 1;
    uint32_t liveDefaultPool = 0;
    std::shared_ptr<CallLog> log;
};

namespace
{

// Gives every recorded object a number for the log, and counts default-pool objects.
class Recorded
{
public:
    Recorded(const std::shared_ptr<RecordingState>& state, bool countsAsDefaultPool)
        : m_state(state), m_id(state->nextId++), m_countsAsDefaultPool(countsAsDefaultPool)
    {
        if (m_countsAsDefaultPool)
        {
            ++m_state->liveDefaultPool;
        }
    }
    virtual ~Recorded()
    {
        if (m_countsAsDefaultPool)
        {
            --m_state->liveDefaultPool;
        }
    }
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;

    uint32_t GetId() const { return m_id; }

protected:
    // The object's own "#<id>", without the cast Ref needs to find its Recorded half.
    std::string Self() const { return "#" + std::to_string(m_id); }

    void Log(const char* name, std::string arguments) const
    {
        if (m_state->log != nullptr)
        {
            m_state->log->Add(name, std::move(arguments));
        }
    }

private:
    std::shared_ptr<RecordingState> m_state;
    uint32_t m_id;
    bool m_countsAsDefaultPool;
};

std::string Ref(const Unknown* object)
{
    if (object == nullptr)
    {
        return "null";
    }
    // Every object the recording device hands out derives from Recorded next to its interface.
    const auto* recorded = dynamic_cast<const Recorded*>(object);
    return recorded != nullptr ? "#" + std::to_string(recorded->GetId()) : "?";
}

std::string Num(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// "0x" and upper-case digits without leading zeros, as printf's "0x%X" writes them; made by hand
// because every lock logs its flags this way.
std::string Hex(uint32_t value)
{
    char digits[8];
    int count = 0;
    do
    {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string text(static_cast<size_t>(count) + 2, '0');
    text[1] = 'x';
    for (int i = 0; i < count; ++i)
    {
        text[static_cast<size_t>(2 + i)] = digits[count - 1 - i];
    }
    return text;
}

std::string RectText(const Rect* rect)
{
    if (rect == nullptr)
    {
        return "null";
    }
    return "{" + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
           std::to_string(rect->right) + " " + std::to_string(rect->bottom) + "}";
}

std::string MatrixText(const Matrix& matrix)
{
    std::string text = "[";
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            text += Num(matrix.m[row][col]);
            text += (row == 3 && col == 3) ? "]" : " ";
        }
    }
    return text;
}

template <class... Parts> std::string Args(const Parts&... parts)
{
    std::string text;
    text.reserve((std::string_view(parts).size() + ...) + 2 * sizeof...(parts));
    ((text += (text.empty() ? "" : ", "), text += parts), ...);
    return text;
}

std::string U(uint32_t value)
{
    return std::to_string(value);
}

uint32_t RecordingLevelSize(uint32_t size, uint32_t level)
{
    return std::max(1u, size >> level);
}

uint32_t FullChainLength(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

// One two-dimensional image with CPU storage.
class RecordingSurface : public Surface, public Recorded
{
public:
    RecordingSurface(const std::shared_ptr<RecordingState>& state, const SurfaceDesc& desc,
                     bool countsAsDefaultPool)
        : Recorded(state, countsAsDefaultPool), m_desc(desc)
    {
        // Compressed levels are rows of 4x4 blocks, as Direct3D locks them; even a 1x1 level holds
        // a whole block.
        uint32_t rows = desc.height;
        if (IsCompressedFormat(desc.format))
        {
            m_pitch = (desc.width + 3) / 4 * (desc.format == FMT_DXT1 ? 8u : 16u);
            rows = (desc.height + 3) / 4;
        }
        else
        {
            const uint32_t bits = std::max(8u, GetBitsPerPixel(desc.format));
            m_pitch = (desc.width * bits + 7) / 8;
        }
        m_bytes.assign(static_cast<size_t>(m_pitch) * rows, 0);
    }

    Result GetDesc(SurfaceDesc& desc) const override
    {
        desc = m_desc;
        return kOk;
    }

    Result LockRect(LockedRect& locked, const Rect* rect, uint32_t flags) override
    {
        Log("Surface::LockRect", Args(Self(), RectText(rect), Hex(flags)));
        return Lock(locked, rect);
    }

    Result UnlockRect() override
    {
        Log("Surface::UnlockRect", Self());
        return Unlock();
    }

    // The lock without a log line, for the textures that own this level.
    Result Lock(LockedRect& locked, const Rect* rect)
    {
        if (m_locked)
        {
            return kErrorInvalidCall;
        }
        size_t offset = 0;
        if (rect != nullptr)
        {
            if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(m_desc.width) ||
                rect->bottom > static_cast<int32_t>(m_desc.height) || rect->left > rect->right ||
                rect->top > rect->bottom)
            {
                return kErrorInvalidCall;
            }
            if (IsCompressedFormat(m_desc.format))
            {
                // A compressed rectangle starts on a block.
                if (rect->left % 4 != 0 || rect->top % 4 != 0)
                {
                    return kErrorInvalidCall;
                }
                offset = static_cast<size_t>(rect->top / 4) * m_pitch +
                         static_cast<size_t>(rect->left / 4) * (m_desc.format == FMT_DXT1 ? 8u : 16u);
            }
            else
            {
                const uint32_t bits = std::max(8u, GetBitsPerPixel(m_desc.format));
                offset =
                    static_cast<size_t>(rect->top) * m_pitch + static_cast<size_t>(rect->left) * bits / 8;
            }
        }
        m_locked = true;
        locked.pitch = static_cast<int32_t>(m_pitch);
        locked.bits = m_bytes.data() + offset;
        return kOk;
    }

    Result Unlock()
    {
        if (!m_locked)
        {
            return kErrorInvalidCall;
        }
        m_locked = false;
        return kOk;
    }

private:
    SurfaceDesc m_desc;
    uint32_t m_pitch = 0;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

class RecordingTexture : public Texture, public Recorded
{
public:
    RecordingTexture(const std::shared_ptr<RecordingState>& state, uint32_t width, uint32_t height,
                     uint32_t levels, uint32_t usage, Format format, Pool pool)
        : Recorded(state, pool == POOL_DEFAULT)
    {
        const uint32_t chain = FullChainLength(width, height);
        const uint32_t count = levels == 0 ? chain : std::min(levels, chain);
        for (uint32_t level = 0; level < count; ++level)
        {
            SurfaceDesc desc;
            desc.format = format;
            desc.usage = usage;
            desc.pool = pool;
            desc.width = RecordingLevelSize(width, level);
            desc.height = RecordingLevelSize(height, level);
            m_levels.push_back(new RecordingSurface(state, desc, false));
        }
    }

    ResourceType GetType() const override { return RTYPE_TEXTURE; }
    uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_levels.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override
    {
        return level < m_levels.size() ? m_levels[level]->GetDesc(desc) : kErrorInvalidCall;
    }
    Result GetSurfaceLevel(uint32_t level, Surface** surface) override
    {
        if (surface == nullptr || level >= m_levels.size())
        {
            return kErrorInvalidCall;
        }
        m_levels[level]->AddRef();
        *surface = m_levels[level];
        return kOk;
    }
    Result LockRect(uint32_t level, LockedRect& locked, const Rect* rect, uint32_t flags) override
    {
        Log("Texture::LockRect", Args(Self(), U(level), RectText(rect), Hex(flags)));
        return level < m_levels.size() ? m_levels[level]->Lock(locked, rect) : kErrorInvalidCall;
    }
    Result UnlockRect(uint32_t level) override
    {
        Log("Texture::UnlockRect", Args(Self(), U(level)));
        return level < m_levels.size() ? m_levels[level]->Unlock() : kErrorInvalidCall;
    }

protected:
    ~RecordingTexture() override
    {
        for (RecordingSurface* level : m_levels)
        {
            level->Release();
        }
    }

private:
    std::vector<RecordingSurface*> m_levels;
};

class RecordingCubeTexture : public CubeTexture, public Recorded
{
public:
    RecordingCubeTexture(const std::shared_ptr<RecordingState>& state, uint32_t edge, uint32_t levels,
                         uint32_t usage, Format format, Pool pool)
        : Recorded(state, pool == POOL_DEFAULT)
    {
        const uint32_t chain = FullChainLength(edge, edge);
        m_levelCount = levels == 0 ? chain : std::min(levels, chain);
        for (uint32_t face = 0; face < 6; ++face)
        {
            for (uint32_t level = 0; level < m_levelCount; ++level)
            {
                SurfaceDesc desc;
                desc.format = format;
                desc.usage = usage;
                desc.pool = pool;
                desc.width = RecordingLevelSize(edge, level);
                desc.height = desc.width;
                m_surfaces.push_back(new RecordingSurface(state, desc, false));
            }
        }
    }

    ResourceType GetType() const override { return RTYPE_CUBETEXTURE; }
    uint32_t GetLevelCount() const override { return m_levelCount; }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override
    {
        return level < m_levelCount ? m_surfaces[level]->GetDesc(desc) : kErrorInvalidCall;
    }
    Result GetCubeMapSurface(CubeMapFace face, uint32_t level, Surface** surface) override
    {
        RecordingSurface* found = Find(face, level);
        if (surface == nullptr || found == nullptr)
        {
            return kErrorInvalidCall;
        }
        found->AddRef();
        *surface = found;
        return kOk;
    }
    Result LockRect(CubeMapFace face, uint32_t level, LockedRect& locked, const Rect* rect,
                    uint32_t flags) override
    {
        RecordingSurface* found = Find(face, level);
        return found != nullptr ? found->LockRect(locked, rect, flags) : kErrorInvalidCall;
    }
    Result UnlockRect(CubeMapFace face, uint32_t level) override
    {
        RecordingSurface* found = Find(face, level);
        return found != nullptr ? found->UnlockRect() : kErrorInvalidCall;
    }

protected:
    ~RecordingCubeTexture() override
    {
        for (RecordingSurface* surface : m_surfaces)
        {
            surface->Release();
        }
    }

private:
    RecordingSurface* Find(CubeMapFace face, uint32_t level) const
    {
        if (static_cast<uint32_t>(face) >= 6 || level >= m_levelCount)
        {
            return nullptr;
        }
        return m_surfaces[face * m_levelCount + level];
    }

    uint32_t m_levelCount = 0;
    std::vector<RecordingSurface*> m_surfaces;
};

// One level of a volume texture with CPU storage. Compressed formats are stored as rows of 4x4
// blocks, as Direct3D locks them.
class RecordingVolume : public Volume, public Recorded
{
public:
    RecordingVolume(const std::shared_ptr<RecordingState>& state, const VolumeDesc& desc)
        : Recorded(state, false), m_desc(desc)
    {
        if (IsCompressedFormat(desc.format))
        {
            const uint32_t blockBytes = desc.format == FMT_DXT1 ? 8 : 16;
            m_rowPitch = (desc.width + 3) / 4 * blockBytes;
            m_rows = (desc.height + 3) / 4;
        }
        else
        {
            m_rowPitch = (desc.width * std::max(8u, GetBitsPerPixel(desc.format)) + 7) / 8;
            m_rows = desc.height;
        }
        m_bytes.assign(static_cast<size_t>(m_rowPitch) * m_rows * desc.depth, 0);
    }

    Result GetDesc(VolumeDesc& desc) const override
    {
        desc = m_desc;
        return kOk;
    }
    Result LockBox(LockedBox& locked, const Box* box, uint32_t flags) override
    {
        Log("Volume::LockBox", Args(Self(), BoxText(box), Hex(flags)));
        return Lock(locked, box);
    }
    Result UnlockBox() override
    {
        Log("Volume::UnlockBox", Self());
        return Unlock();
    }

    Result Lock(LockedBox& locked, const Box* box)
    {
        if (m_locked)
        {
            return kErrorInvalidCall;
        }
        size_t offset = 0;
        if (box != nullptr)
        {
            if (box->left >= box->right || box->top >= box->bottom || box->front >= box->back ||
                box->right > m_desc.width || box->bottom > m_desc.height || box->back > m_desc.depth)
            {
                return kErrorInvalidCall;
            }
            const size_t slice = static_cast<size_t>(m_rowPitch) * m_rows;
            if (IsCompressedFormat(m_desc.format))
            {
                // A compressed box starts on a block.
                if (box->left % 4 != 0 || box->top % 4 != 0)
                {
                    return kErrorInvalidCall;
                }
                const uint32_t blockBytes = m_desc.format == FMT_DXT1 ? 8 : 16;
                offset = box->front * slice + static_cast<size_t>(box->top / 4) * m_rowPitch +
                         static_cast<size_t>(box->left / 4) * blockBytes;
            }
            else
            {
                const uint32_t bits = std::max(8u, GetBitsPerPixel(m_desc.format));
                offset = box->front * slice + static_cast<size_t>(box->top) * m_rowPitch +
                         static_cast<size_t>(box->left) * bits / 8;
            }
        }
        m_locked = true;
        locked.rowPitch = static_cast<int32_t>(m_rowPitch);
        locked.slicePitch = static_cast<int32_t>(m_rowPitch * m_rows);
        locked.bits = m_bytes.data() + offset;
        return kOk;
    }
    Result Unlock()
    {
        if (!m_locked)
        {
            return kErrorInvalidCall;
        }
        m_locked = false;
        return kOk;
    }

private:
    static std::string BoxText(const Box* box)
    {
        if (box == nullptr)
        {
            return "null";
        }
        return "{" + U(box->left) + " " + U(box->top) + " " + U(box->right) + " " + U(box->bottom) + " " +
               U(box->front) + " " + U(box->back) + "}";
    }

    VolumeDesc m_desc;
    uint32_t m_rowPitch = 0;
    uint32_t m_rows = 0;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

class RecordingVolumeTexture : public VolumeTexture, public Recorded
{
public:
    RecordingVolumeTexture(const std::shared_ptr<RecordingState>& state, uint32_t width, uint32_t height,
                           uint32_t depth, uint32_t levels, uint32_t usage, Format format, Pool pool)
        : Recorded(state, pool == POOL_DEFAULT)
    {
        uint32_t chain = FullChainLength(width, height);
        chain = std::max(chain, FullChainLength(depth, 1));
        const uint32_t count = levels == 0 ? chain : std::min(levels, chain);
        for (uint32_t level = 0; level < count; ++level)
        {
            VolumeDesc desc;
            desc.format = format;
            desc.usage = usage;
            desc.pool = pool;
            desc.width = RecordingLevelSize(width, level);
            desc.height = RecordingLevelSize(height, level);
            desc.depth = RecordingLevelSize(depth, level);
            m_levels.push_back(new RecordingVolume(state, desc));
        }
    }

    ResourceType GetType() const override { return RTYPE_VOLUMETEXTURE; }
    uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_levels.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override
    {
        VolumeDesc volume;
        if (GetLevelDesc(level, volume) != kOk)
        {
            return kErrorInvalidCall;
        }
        desc = SurfaceDesc{};
        desc.format = volume.format;
        desc.type = RTYPE_VOLUME;
        desc.usage = volume.usage;
        desc.pool = volume.pool;
        desc.width = volume.width;
        desc.height = volume.height;
        return kOk;
    }
    Result GetLevelDesc(uint32_t level, VolumeDesc& desc) const override
    {
        return level < m_levels.size() ? m_levels[level]->GetDesc(desc) : kErrorInvalidCall;
    }
    Result GetVolumeLevel(uint32_t level, Volume** volume) override
    {
        if (volume == nullptr || level >= m_levels.size())
        {
            return kErrorInvalidCall;
        }
        m_levels[level]->AddRef();
        *volume = m_levels[level];
        return kOk;
    }
    Result LockBox(uint32_t level, LockedBox& locked, const Box* box, uint32_t flags) override
    {
        Log("VolumeTexture::LockBox", Args(Self(), U(level), Hex(flags)));
        return level < m_levels.size() ? m_levels[level]->Lock(locked, box) : kErrorInvalidCall;
    }
    Result UnlockBox(uint32_t level) override
    {
        Log("VolumeTexture::UnlockBox", Args(Self(), U(level)));
        return level < m_levels.size() ? m_levels[level]->Unlock() : kErrorInvalidCall;
    }

protected:
    ~RecordingVolumeTexture() override
    {
        for (RecordingVolume* level : m_levels)
        {
            level->Release();
        }
    }

private:
    std::vector<RecordingVolume*> m_levels;
};

// Vertex and index buffers share their storage rules.
template <class Interface> class RecordingBuffer : public Interface, public Recorded
{
public:
    RecordingBuffer(const std::shared_ptr<RecordingState>& state, const BufferDesc& desc)
        : Recorded(state, desc.pool == POOL_DEFAULT), m_desc(desc), m_bytes(desc.size, 0)
    {
    }

    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        Log(m_desc.type == RTYPE_VERTEXBUFFER ? "VertexBuffer::Lock" : "IndexBuffer::Lock",
            Args(Self(), U(offset), U(size), Hex(flags)));
        // Size 0 locks the whole buffer from the offset.
        if (data == nullptr || m_locked || offset > m_desc.size || size > m_desc.size - offset)
        {
            return kErrorInvalidCall;
        }
        m_locked = true;
        *data = m_bytes.data() + offset;
        return kOk;
    }
    Result Unlock() override
    {
        Log(m_desc.type == RTYPE_VERTEXBUFFER ? "VertexBuffer::Unlock" : "IndexBuffer::Unlock", Self());
        if (!m_locked)
        {
            return kErrorInvalidCall;
        }
        m_locked = false;
        return kOk;
    }
    Result GetDesc(BufferDesc& desc) const override
    {
        desc = m_desc;
        return kOk;
    }

private:
    BufferDesc m_desc;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

class RecordingDeclaration : public VertexDeclaration, public Recorded
{
public:
    RecordingDeclaration(const std::shared_ptr<RecordingState>& state, std::vector<VertexElement> elements)
        : Recorded(state, false), m_elements(std::move(elements))
    {
    }
    uint32_t GetElements(VertexElement* elements, uint32_t capacity) const override
    {
        const auto count = static_cast<uint32_t>(m_elements.size());
        if (elements != nullptr)
        {
            std::copy_n(m_elements.begin(), std::min(count, capacity), elements);
        }
        return count;
    }

private:
    std::vector<VertexElement> m_elements;
};

template <class Interface> class RecordingShader : public Interface, public Recorded
{
public:
    RecordingShader(const std::shared_ptr<RecordingState>& state, const uint32_t* function, uint32_t size)
        : Recorded(state, false), m_function(function, function + size)
    {
    }
    uint32_t GetFunctionSize() const override { return static_cast<uint32_t>(m_function.size()); }

private:
    std::vector<uint32_t> m_function;
};

class RecordingSwapChain : public SwapChain, public Recorded
{
public:
    RecordingSwapChain(const std::shared_ptr<RecordingState>& state, std::shared_ptr<CallLog> log,
                       const PresentParameters& parameters)
        : Recorded(state, true), m_log(std::move(log)), m_parameters(parameters)
    {
        SurfaceDesc desc;
        desc.format = parameters.backBufferFormat;
        desc.usage = USAGE_RENDERTARGET;
        desc.width = parameters.backBufferWidth;
        desc.height = parameters.backBufferHeight;
        desc.multiSampleType = parameters.multiSampleType;
        m_backBuffer = new RecordingSurface(state, desc, false);
    }

    Result Present(const Rect* source, const Rect* destination, void*, uint32_t flags) override
    {
        m_log->Add("SwapChain::Present", Args(Self(), RectText(source), RectText(destination), Hex(flags)));
        return kOk;
    }
    Result GetBackBuffer(uint32_t index, Surface** surface) override
    {
        if (surface == nullptr || index != 0)
        {
            return kErrorInvalidCall;
        }
        m_backBuffer->AddRef();
        *surface = m_backBuffer;
        return kOk;
    }
    Result GetPresentParameters(PresentParameters& parameters) const override
    {
        parameters = m_parameters;
        return kOk;
    }

protected:
    ~RecordingSwapChain() override { m_backBuffer->Release(); }

private:
    std::shared_ptr<CallLog> m_log;
    PresentParameters m_parameters;
    RecordingSurface* m_backBuffer = nullptr;
};

// Code a device takes: Direct3D 9 bytecode of the stage, or a shader blob of the stage that the
// blob reader accepts whole. `size` counts 32-bit words.
bool IsShaderCode(const uint32_t* function, uint32_t size, bool pixel)
{
    const size_t bytes = static_cast<size_t>(size) * 4;
    if (plat::d3dx::IsDirect3DShaderBytecode(function, bytes))
    {
        return (function[0] >> 16) == (pixel ? 0xFFFFu : 0xFFFEu);
    }
    plat::d3dx::ShaderBlob blob;
    return plat::d3dx::ReadShaderBlob(function, bytes, blob) &&
           blob.stage == (pixel ? plat::d3dx::ShaderStage::Pixel : plat::d3dx::ShaderStage::Vertex);
}

template <class T> void Assign(T*& slot, T* value)
{
    if (value != nullptr)
    {
        value->AddRef();
    }
    if (slot != nullptr)
    {
        slot->Release();
    }
    slot = value;
}

} // namespace

uint32_t GetBitsPerPixel(Format format)
{
    switch (format)
    {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_A8B8G8R8:
    case FMT_G16R16:
    case FMT_X8L8V8U8:
    case FMT_Q8W8V8U8:
    case FMT_D32:
    case FMT_D24S8:
    case FMT_D24X8:
    case FMT_D24X4S4:
    case FMT_D24FS8:
    case FMT_INDEX32:
    case FMT_R32F:
    case FMT_G16R16F:
        return 32;
    case FMT_R8G8B8:
        return 24;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4:
    case FMT_A8L8:
    case FMT_V8U8:
    case FMT_L6V5U5:
    case FMT_D16_LOCKABLE:
    case FMT_D15S1:
    case FMT_D16:
    case FMT_INDEX16:
    case FMT_R16F:
        return 16;
    case FMT_A8:
    case FMT_P8:
    case FMT_L8:
    case FMT_DXT3:
    case FMT_DXT5:
        return 8;
    case FMT_DXT1:
        return 4;
    case FMT_A16B16G16R16:
    case FMT_A16B16G16R16F:
    case FMT_G32R32F:
        return 64;
    case FMT_A32B32G32R32F:
        return 128;
    default:
        return 0;
    }
}

bool IsDepthFormat(Format format)
{
    switch (format)
    {
    case FMT_D16_LOCKABLE:
    case FMT_D32:
    case FMT_D15S1:
    case FMT_D24S8:
    case FMT_D24X8:
    case FMT_D24X4S4:
    case FMT_D16:
    case FMT_D24FS8:
        return true;
    default:
        return false;
    }
}

bool IsCompressedFormat(Format format)
{
    return format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5;
}

void CallLog::Add(const char* name, std::string arguments)
{
    m_calls.push_back({name, std::move(arguments)});
}

size_t CallLog::Count(const std::string& name) const
{
    return static_cast<size_t>(std::count_if(
        m_calls.begin(), m_calls.end(), [&name](const RecordedCall& call) { return call.name == name; }));
}

std::vector<std::string> CallLog::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_calls.size());
    for (const RecordedCall& call : m_calls)
    {
        names.push_back(call.name);
    }
    return names;
}

std::vector<std::string> CallLog::Find(const std::string& name) const
{
    std::vector<std::string> lines;
    for (const RecordedCall& call : m_calls)
    {
        if (call.name == name)
        {
            lines.push_back(call.ToString());
        }
    }
    return lines;
}

AdapterProfile AdapterProfile::MakeDefault()
{
    AdapterProfile profile;
    std::snprintf(profile.identifier.description, sizeof(profile.identifier.description), "%s",
                  "Substitute Adapter");
    std::snprintf(profile.identifier.driver, sizeof(profile.identifier.driver), "%s", "recording");
    profile.desktopMode = {1024, 768, 60, FMT_X8R8G8B8};
    const uint32_t sizes[][2] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1920, 1080}};
    for (const Format format : {FMT_X8R8G8B8, FMT_R5G6B5})
    {
        for (const auto& size : sizes)
        {
            profile.modes.push_back({size[0], size[1], 60, format});
        }
    }
    Caps& caps = profile.caps;
    caps.deviceType = DEVTYPE_HAL;
    caps.caps2 = CAPS2_DYNAMICTEXTURES;
    caps.presentationIntervals = PRESENT_INTERVAL_ONE | PRESENT_INTERVAL_IMMEDIATE;
    caps.primitiveMiscCaps = 0x8000 | 0x20000 | 0x80000;
    caps.rasterCaps =
        PRASTERCAPS_FOGTABLE | PRASTERCAPS_WFOG | PRASTERCAPS_SCISSORTEST | PRASTERCAPS_ANISOTROPY;
    caps.textureCaps = PTEXTURECAPS_MIPCUBEMAP | PTEXTURECAPS_PROJECTED;
    caps.textureOpCaps = 0x1000 | 0x200000 | 0x400000;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    caps.maxTextureBlendStages = 8;
    caps.maxSimultaneousTextures = 8;
    caps.maxVertexBlendMatrices = 4;
    caps.maxStreams = 16;
    caps.vertexShaderVersion = 0xFFFE0300u;
    caps.maxVertexShaderConst = 256;
    caps.pixelShaderVersion = 0xFFFF0300u;
    caps.numSimultaneousRTs = 4;
    caps.maxUserClipPlanes = 6;
    caps.maxAnisotropy = 16;
    caps.maxPointSize = 64.0f;
    caps.maxVertexBlendMatrixIndex = 63;
    caps.vs20Caps = {1, 24, 32, 0};
    caps.ps20Caps = {0x1F, 24, 32, 512};
    profile.depthStencilFormats = {FMT_D24S8, FMT_D24X8, FMT_D16, FMT_D32};
    profile.textureFormats = {FMT_A8R8G8B8,      FMT_X8R8G8B8,     FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5,
                              FMT_A4R4G4B4,      FMT_A8,           FMT_L8,     FMT_A8L8,     FMT_V8U8,
                              FMT_DXT1,          FMT_DXT3,         FMT_DXT5,   FMT_R16F,     FMT_R32F,
                              FMT_A16B16G16R16F, FMT_A32B32G32R32F};
    profile.renderTargetFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5, FMT_A16B16G16R16F, FMT_R32F};
    profile.multiSampleTypes = {MULTISAMPLE_NONE};
    return profile;
}

RecordingDevice::RecordingDevice(std::shared_ptr<CallLog> log, const AdapterProfile& profile,
                                 const PresentParameters& parameters)
    : m_log(std::move(log)), m_state(std::make_shared<RecordingState>()), m_profile(profile),
      m_parameters(parameters)
{
    m_state->log = m_log;
    for (Matrix& matrix : m_transforms)
    {
        for (int i = 0; i < 4; ++i)
        {
            matrix.m[i][i] = 1.0f;
        }
    }
    CreateImplicitSurfaces();
}

RecordingDevice::~RecordingDevice()
{
    for (Surface*& target : m_renderTargets)
    {
        Assign<Surface>(target, nullptr);
    }
    Assign<Surface>(m_depthStencil, nullptr);
    ReleaseImplicitSurfaces();
}

void RecordingDevice::CreateImplicitSurfaces()
{
    SurfaceDesc desc;
    desc.format = m_parameters.backBufferFormat == FMT_UNKNOWN ? m_profile.desktopMode.format
                                                               : m_parameters.backBufferFormat;
    desc.usage = USAGE_RENDERTARGET;
    desc.width = m_parameters.backBufferWidth;
    desc.height = m_parameters.backBufferHeight;
    desc.multiSampleType = m_parameters.multiSampleType;
    m_backBuffer = new RecordingSurface(m_state, desc, false);
    Assign<Surface>(m_renderTargets[0], m_backBuffer);
    if (m_parameters.enableAutoDepthStencil)
    {
        SurfaceDesc depth = desc;
        depth.format = m_parameters.autoDepthStencilFormat;
        depth.usage = USAGE_DEPTHSTENCIL;
        m_autoDepthStencil = new RecordingSurface(m_state, depth, false);
        Assign<Surface>(m_depthStencil, m_autoDepthStencil);
    }
    m_viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
}

void RecordingDevice::ReleaseImplicitSurfaces()
{
    if (m_backBuffer != nullptr)
    {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (m_autoDepthStencil != nullptr)
    {
        m_autoDepthStencil->Release();
        m_autoDepthStencil = nullptr;
    }
}

uint32_t RecordingDevice::GetLiveDefaultPoolResources() const
{
    return m_state->liveDefaultPool;
}

Result RecordingDevice::TestCooperativeLevel()
{
    m_log->Add("TestCooperativeLevel", "");
    return m_cooperativeLevel;
}

Result RecordingDevice::Reset(PresentParameters& parameters)
{
    m_log->Add("Reset",
               Args(U(parameters.backBufferWidth), U(parameters.backBufferHeight),
                    U(parameters.backBufferFormat), parameters.windowed ? "windowed" : "fullscreen"));
    if (m_state->liveDefaultPool != 0 || m_cooperativeLevel == kErrorDeviceLost)
    {
        return kErrorInvalidCall;
    }
    for (Surface*& target : m_renderTargets)
    {
        Assign<Surface>(target, nullptr);
    }
    Assign<Surface>(m_depthStencil, nullptr);
    ReleaseImplicitSurfaces();
    m_parameters = parameters;
    CreateImplicitSurfaces();
    m_cooperativeLevel = kOk;
    m_inScene = false;
    return kOk;
}

Result RecordingDevice::GetDeviceCaps(Caps& caps) const
{
    m_log->Add("GetDeviceCaps", "");
    caps = m_profile.caps;
    return kOk;
}

Result RecordingDevice::SetSoftwareVertexProcessing(bool software)
{
    m_log->Add("SetSoftwareVertexProcessing", software ? "true" : "false");
    return kOk;
}

Result RecordingDevice::BeginScene()
{
    m_log->Add("BeginScene", "");
    if (m_inScene)
    {
        return kErrorInvalidCall;
    }
    m_inScene = true;
    return kOk;
}

Result RecordingDevice::EndScene()
{
    m_log->Add("EndScene", "");
    if (!m_inScene)
    {
        return kErrorInvalidCall;
    }
    m_inScene = false;
    return kOk;
}

Result RecordingDevice::Present(const Rect* source, const Rect* destination, void*)
{
    m_log->Add("Present", Args(RectText(source), RectText(destination)));
    if (IsLost())
    {
        return kErrorDeviceLost;
    }
    ++m_presentCount;
    return kOk;
}

Result RecordingDevice::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                              uint32_t stencil)
{
    std::string rectText = rectCount == 0 || rects == nullptr ? "null" : "";
    for (uint32_t i = 0; rects != nullptr && i < rectCount; ++i)
    {
        rectText += RectText(&rects[i]);
    }
    m_log->Add("Clear", Args(U(rectCount), rectText, Hex(flags), Hex(color), Num(z), U(stencil)));
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)
    {
        return kErrorInvalidCall;
    }
    return kOk;
}

Result RecordingDevice::SetViewport(const Viewport& viewport)
{
    m_log->Add("SetViewport", Args(U(viewport.x), U(viewport.y), U(viewport.width), U(viewport.height),
                                   Num(viewport.minZ), Num(viewport.maxZ)));
    m_viewport = viewport;
    return kOk;
}

Result RecordingDevice::GetViewport(Viewport& viewport) const
{
    m_log->Add("GetViewport", "");
    viewport = m_viewport;
    return kOk;
}

Result RecordingDevice::SetScissorRect(const Rect& rect)
{
    m_log->Add("SetScissorRect", Args(std::to_string(rect.left), std::to_string(rect.top),
                                      std::to_string(rect.right), std::to_string(rect.bottom)));
    if (rect.left > rect.right || rect.top > rect.bottom)
    {
        return kErrorInvalidCall;
    }
    m_scissor = rect;
    return kOk;
}

Result RecordingDevice::GetScissorRect(Rect& rect) const
{
    m_log->Add("GetScissorRect", "");
    rect = m_scissor;
    return kOk;
}

Result RecordingDevice::SetClipPlane(uint32_t index, const float* plane)
{
    if (plane == nullptr)
    {
        m_log->Add("SetClipPlane", Args(U(index), "null"));
        return kErrorInvalidCall;
    }
    m_log->Add("SetClipPlane", Args(U(index), Num(plane[0]), Num(plane[1]), Num(plane[2]), Num(plane[3])));
    if (index >= kMaxClipPlanes || index >= m_profile.caps.maxUserClipPlanes)
    {
        return kErrorInvalidCall;
    }
    std::memcpy(m_clipPlanes[index], plane, sizeof(m_clipPlanes[index]));
    return kOk;
}

Result RecordingDevice::GetClipPlane(uint32_t index, float* plane) const
{
    m_log->Add("GetClipPlane", U(index));
    if (plane == nullptr || index >= kMaxClipPlanes || index >= m_profile.caps.maxUserClipPlanes)
    {
        return kErrorInvalidCall;
    }
    std::memcpy(plane, m_clipPlanes[index], sizeof(m_clipPlanes[index]));
    return kOk;
}

Result RecordingDevice::SetTransform(uint32_t state, const Matrix& matrix)
{
    m_log->Add("SetTransform", Args(U(state), MatrixText(matrix)));
    if (state >= std::size(m_transforms))
    {
        return kErrorInvalidCall;
    }
    m_transforms[state] = matrix;
    return kOk;
}

Result RecordingDevice::GetTransform(uint32_t state, Matrix& matrix) const
{
    m_log->Add("GetTransform", U(state));
    if (state >= std::size(m_transforms))
    {
        return kErrorInvalidCall;
    }
    matrix = m_transforms[state];
    return kOk;
}

Result RecordingDevice::SetRenderTarget(uint32_t index, Surface* surface)
{
    m_log->Add("SetRenderTarget", Args(U(index), Ref(surface)));
    if (index >= kMaxRenderTargets || index >= m_profile.caps.numSimultaneousRTs ||
        (index == 0 && surface == nullptr))
    {
        return kErrorInvalidCall;
    }
    Assign(m_renderTargets[index], surface);
    if (index == 0)
    {
        // Setting target 0 resets the viewport and the scissor to the whole target, as the real
        // device does.
        SurfaceDesc desc;
        surface->GetDesc(desc);
        m_viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
        m_scissor = {0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    }
    return kOk;
}

Result RecordingDevice::GetRenderTarget(uint32_t index, Surface** surface)
{
    m_log->Add("GetRenderTarget", U(index));
    if (surface == nullptr || index >= kMaxRenderTargets || m_renderTargets[index] == nullptr)
    {
        return kErrorNotAvailable;
    }
    m_renderTargets[index]->AddRef();
    *surface = m_renderTargets[index];
    return kOk;
}

Result RecordingDevice::SetDepthStencilSurface(Surface* surface)
{
    m_log->Add("SetDepthStencilSurface", Ref(surface));
    Assign(m_depthStencil, surface);
    return kOk;
}

Result RecordingDevice::GetDepthStencilSurface(Surface** surface)
{
    m_log->Add("GetDepthStencilSurface", "");
    if (surface == nullptr || m_depthStencil == nullptr)
    {
        return kErrorNotAvailable;
    }
    m_depthStencil->AddRef();
    *surface = m_depthStencil;
    return kOk;
}

Result RecordingDevice::CreateAdditionalSwapChain(PresentParameters& parameters, SwapChain** swapChain)
{
    if (swapChain == nullptr)
    {
        return kErrorInvalidCall;
    }
    // A swap chain with no size takes its window's, which is the desktop's here.
    if (parameters.backBufferWidth == 0)
    {
        parameters.backBufferWidth = m_profile.desktopMode.width;
    }
    if (parameters.backBufferHeight == 0)
    {
        parameters.backBufferHeight = m_profile.desktopMode.height;
    }
    if (parameters.backBufferFormat == FMT_UNKNOWN)
    {
        parameters.backBufferFormat = m_profile.desktopMode.format;
    }
    *swapChain = new RecordingSwapChain(m_state, m_log, parameters);
    m_log->Add("CreateAdditionalSwapChain",
               Args(U(parameters.backBufferWidth), U(parameters.backBufferHeight), Ref(*swapChain)));
    return kOk;
}

Result RecordingDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface)
{
    m_log->Add("GetBackBuffer", Args(U(swapChain), U(index)));
    if (surface == nullptr || swapChain != 0 || index != 0 || m_backBuffer == nullptr)
    {
        return kErrorInvalidCall;
    }
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return kOk;
}

Result RecordingDevice::CreateRenderTarget(uint32_t width, uint32_t height, Format format,
                                           MultiSampleType multiSample, uint32_t quality, bool,
                                           Surface** surface)
{
    if (surface == nullptr || width == 0 || height == 0)
    {
        return kErrorInvalidCall;
    }
    SurfaceDesc desc;
    desc.format = format;
    desc.usage = USAGE_RENDERTARGET;
    desc.width = width;
    desc.height = height;
    desc.multiSampleType = multiSample;
    desc.multiSampleQuality = quality;
    *surface = new RecordingSurface(m_state, desc, true);
    m_log->Add("CreateRenderTarget", Args(U(width), U(height), U(format), U(multiSample), Ref(*surface)));
    return kOk;
}

Result RecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                                  MultiSampleType multiSample, uint32_t quality, bool,
                                                  Surface** surface)
{
    if (surface == nullptr || width == 0 || height == 0 || !IsDepthFormat(format))
    {
        return kErrorInvalidCall;
    }
    SurfaceDesc desc;
    desc.format = format;
    desc.usage = USAGE_DEPTHSTENCIL;
    desc.width = width;
    desc.height = height;
    desc.multiSampleType = multiSample;
    desc.multiSampleQuality = quality;
    *surface = new RecordingSurface(m_state, desc, true);
    m_log->Add("CreateDepthStencilSurface",
               Args(U(width), U(height), U(format), U(multiSample), Ref(*surface)));
    return kOk;
}

Result RecordingDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                                    const Rect* destinationRect, TextureFilter filter)
{
    m_log->Add("StretchRect", Args(Ref(source), RectText(sourceRect), Ref(destination),
                                   RectText(destinationRect), U(filter)));
    return source != nullptr && destination != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                      Format format, Pool pool, Texture** texture)
{
    if (texture == nullptr || width == 0 || height == 0 || GetBitsPerPixel(format) == 0)
    {
        m_log->Add("CreateTexture",
                   Args(U(width), U(height), U(levels), Hex(usage), U(format), U(pool), "null"));
        return kErrorInvalidCall;
    }
    *texture = new RecordingTexture(m_state, width, height, levels, usage, format, pool);
    m_log->Add("CreateTexture",
               Args(U(width), U(height), U(levels), Hex(usage), U(format), U(pool), Ref(*texture)));
    return kOk;
}

Result RecordingDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                                          Pool pool, CubeTexture** texture)
{
    if (texture == nullptr || edge == 0 || GetBitsPerPixel(format) == 0)
    {
        m_log->Add("CreateCubeTexture", Args(U(edge), U(levels), Hex(usage), U(format), U(pool), "null"));
        return kErrorInvalidCall;
    }
    *texture = new RecordingCubeTexture(m_state, edge, levels, usage, format, pool);
    m_log->Add("CreateCubeTexture", Args(U(edge), U(levels), Hex(usage), U(format), U(pool), Ref(*texture)));
    return kOk;
}

Result RecordingDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                            uint32_t usage, Format format, Pool pool, VolumeTexture** texture)
{
    // Volumes cannot be render targets or depth buffers.
    if (texture == nullptr || width == 0 || height == 0 || depth == 0 || GetBitsPerPixel(format) == 0 ||
        IsDepthFormat(format) || (usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) != 0)
    {
        m_log->Add("CreateVolumeTexture",
                   Args(U(width), U(height), U(depth), U(levels), Hex(usage), U(format), U(pool), "null"));
        return kErrorInvalidCall;
    }
    *texture = new RecordingVolumeTexture(m_state, width, height, depth, levels, usage, format, pool);
    m_log->Add("CreateVolumeTexture",
               Args(U(width), U(height), U(depth), U(levels), Hex(usage), U(format), U(pool), Ref(*texture)));
    return kOk;
}

Result RecordingDevice::UpdateTexture(BaseTexture* source, BaseTexture* destination)
{
    m_log->Add("UpdateTexture", Args(Ref(source), Ref(destination)));
    return source != nullptr && destination != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                           VertexBuffer** buffer)
{
    if (buffer == nullptr || length == 0)
    {
        return kErrorInvalidCall;
    }
    BufferDesc desc{FMT_VERTEXDATA, RTYPE_VERTEXBUFFER, usage, pool, length, fvf};
    *buffer = new RecordingBuffer<VertexBuffer>(m_state, desc);
    m_log->Add("CreateVertexBuffer", Args(U(length), Hex(usage), Hex(fvf), U(pool), Ref(*buffer)));
    return kOk;
}

Result RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                          IndexBuffer** buffer)
{
    if (buffer == nullptr || length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32))
    {
        return kErrorInvalidCall;
    }
    BufferDesc desc{format, RTYPE_INDEXBUFFER, usage, pool, length, 0};
    *buffer = new RecordingBuffer<IndexBuffer>(m_state, desc);
    m_log->Add("CreateIndexBuffer", Args(U(length), Hex(usage), U(format), U(pool), Ref(*buffer)));
    return kOk;
}

Result RecordingDevice::CreateVertexDeclaration(const VertexElement* elements,
                                                VertexDeclaration** declaration)
{
    if (elements == nullptr || declaration == nullptr)
    {
        return kErrorInvalidCall;
    }
    std::vector<VertexElement> list;
    std::string text;
    // A declaration longer than any device allows is refused rather than read without end.
    constexpr size_t kMaxElements = 65;
    for (size_t i = 0;; ++i)
    {
        if (i == kMaxElements)
        {
            return kErrorInvalidCall;
        }
        list.push_back(elements[i]);
        if (elements[i].stream == 0xFF)
        {
            break;
        }
        text += "{" + U(elements[i].stream) + " " + U(elements[i].offset) + " " + U(elements[i].type) + " " +
                U(elements[i].method) + " " + U(elements[i].usage) + " " + U(elements[i].usageIndex) + "}";
    }
    *declaration = new RecordingDeclaration(m_state, std::move(list));
    m_log->Add("CreateVertexDeclaration", Args(text, Ref(*declaration)));
    return kOk;
}

Result RecordingDevice::CreateVertexShader(const uint32_t* function, uint32_t size, VertexShader** shader)
{
    if (function == nullptr || shader == nullptr || size == 0 || !IsShaderCode(function, size, false))
    {
        m_log->Add("CreateVertexShader", Args(U(size), "null"));
        return kErrorInvalidCall;
    }
    *shader = new RecordingShader<VertexShader>(m_state, function, size);
    m_log->Add("CreateVertexShader", Args(U(size), Ref(*shader)));
    return kOk;
}

Result RecordingDevice::CreatePixelShader(const uint32_t* function, uint32_t size, PixelShader** shader)
{
    if (function == nullptr || shader == nullptr || size == 0 || !IsShaderCode(function, size, true))
    {
        m_log->Add("CreatePixelShader", Args(U(size), "null"));
        return kErrorInvalidCall;
    }
    *shader = new RecordingShader<PixelShader>(m_state, function, size);
    m_log->Add("CreatePixelShader", Args(U(size), Ref(*shader)));
    return kOk;
}

Result RecordingDevice::SetTexture(uint32_t stage, BaseTexture* texture)
{
    m_log->Add("SetTexture", Args(U(stage), Ref(texture)));
    return SamplerSlot(stage) < kMaxSamplerUnits ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                        uint32_t stride)
{
    m_log->Add("SetStreamSource", Args(U(stream), Ref(buffer), U(offset), U(stride)));
    return stream < kMaxStreams ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetIndices(IndexBuffer* buffer)
{
    m_log->Add("SetIndices", Ref(buffer));
    return kOk;
}

Result RecordingDevice::SetFVF(uint32_t fvf)
{
    m_log->Add("SetFVF", Hex(fvf));
    return kOk;
}

Result RecordingDevice::SetVertexDeclaration(VertexDeclaration* declaration)
{
    m_log->Add("SetVertexDeclaration", Ref(declaration));
    return kOk;
}

Result RecordingDevice::SetVertexShader(VertexShader* shader)
{
    m_log->Add("SetVertexShader", Ref(shader));
    return kOk;
}

Result RecordingDevice::SetPixelShader(PixelShader* shader)
{
    m_log->Add("SetPixelShader", Ref(shader));
    return kOk;
}

namespace
{
template <class T> std::string Values(const T* data, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; data != nullptr && i < count; ++i)
    {
        text += (i == 0 ? "" : " ");
        if constexpr (std::is_same_v<T, float>)
        {
            text += Num(data[i]);
        }
        else
        {
            text += std::to_string(data[i]);
        }
    }
    return "[" + text + "]";
}
} // namespace

Result RecordingDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    m_log->Add("SetVertexShaderConstantF", Args(U(start), Values(data, count * 4), U(count)));
    return data != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    m_log->Add("SetVertexShaderConstantI", Args(U(start), Values(data, count * 4), U(count)));
    return data != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    m_log->Add("SetVertexShaderConstantB", Args(U(start), Values(data, count), U(count)));
    return data != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    m_log->Add("SetPixelShaderConstantF", Args(U(start), Values(data, count * 4), U(count)));
    return data != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    m_log->Add("SetPixelShaderConstantI", Args(U(start), Values(data, count * 4), U(count)));
    return data != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    m_log->Add("SetPixelShaderConstantB", Args(U(start), Values(data, count), U(count)));
    return data != nullptr ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetRenderState(uint32_t state, uint32_t value)
{
    m_log->Add("SetRenderState", Args(U(state), U(value)));
    if (state >= kMaxRenderStates)
    {
        return kErrorInvalidCall;
    }
    m_renderStates[state] = value;
    return kOk;
}

Result RecordingDevice::GetRenderState(uint32_t state, uint32_t& value) const
{
    m_log->Add("GetRenderState", U(state));
    if (state >= kMaxRenderStates)
    {
        return kErrorInvalidCall;
    }
    value = m_renderStates[state];
    return kOk;
}

Result RecordingDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    m_log->Add("SetTextureStageState", Args(U(stage), U(state), U(value)));
    return stage < kMaxTextureStages && state < kMaxTextureStageStates ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    m_log->Add("SetSamplerState", Args(U(sampler), U(state), U(value)));
    return SamplerSlot(sampler) < kMaxSamplerUnits && state < kMaxSamplerStates ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::SetLight(uint32_t index, const Light& light)
{
    m_log->Add("SetLight", Args(U(index), U(light.type), Num(light.diffuse.r), Num(light.diffuse.g),
                                Num(light.diffuse.b), Num(light.range)));
    return kOk;
}

Result RecordingDevice::LightEnable(uint32_t index, bool enable)
{
    m_log->Add("LightEnable", Args(U(index), enable ? "true" : "false"));
    return kOk;
}

Result RecordingDevice::SetMaterial(const Material& material)
{
    m_log->Add("SetMaterial", Args(Num(material.diffuse.r), Num(material.diffuse.g), Num(material.diffuse.b),
                                   Num(material.diffuse.a), Num(material.power)));
    return kOk;
}

Result RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                             uint32_t vertexCount, uint32_t startIndex,
                                             uint32_t primitiveCount)
{
    m_log->Add("DrawIndexedPrimitive", Args(U(type), std::to_string(baseVertex), U(minIndex), U(vertexCount),
                                            U(startIndex), U(primitiveCount)));
    return m_inScene ? kOk : kErrorInvalidCall;
}

Result RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    m_log->Add("DrawPrimitive", Args(U(type), U(startVertex), U(primitiveCount)));
    return m_inScene ? kOk : kErrorInvalidCall;
}

RecordingDirect3D::RecordingDirect3D(const AdapterProfile& profile)
    : m_log(std::make_shared<CallLog>()), m_profile(profile)
{
}

uint32_t RecordingDirect3D::GetAdapterCount() const
{
    return 1;
}

bool RecordingDirect3D::GetAdapterVideoMemory(uint32_t adapter, uint64_t& bytes) const
{
    bytes = adapter == 0 ? m_profile.videoMemoryBytes : 0;
    return bytes != 0;
}

Result RecordingDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t,
                                               AdapterIdentifier& identifier) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    identifier = m_profile.identifier;
    return kOk;
}

uint32_t RecordingDirect3D::GetAdapterModeCount(uint32_t adapter, Format format) const
{
    if (adapter != 0)
    {
        return 0;
    }
    return static_cast<uint32_t>(std::count_if(m_profile.modes.begin(), m_profile.modes.end(),
                                               [format](const DisplayMode& mode)
                                               { return mode.format == format; }));
}

Result RecordingDirect3D::EnumAdapterModes(uint32_t adapter, Format format, uint32_t mode,
                                           DisplayMode& displayMode) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    uint32_t index = 0;
    for (const DisplayMode& candidate : m_profile.modes)
    {
        if (candidate.format == format && index++ == mode)
        {
            displayMode = candidate;
            return kOk;
        }
    }
    return kErrorInvalidCall;
}

Result RecordingDirect3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    displayMode = m_profile.desktopMode;
    return kOk;
}

Result RecordingDirect3D::CheckDeviceType(uint32_t adapter, DeviceType, Format displayFormat,
                                          Format backBufferFormat, bool) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    const bool displayKnown =
        std::any_of(m_profile.modes.begin(), m_profile.modes.end(),
                    [displayFormat](const DisplayMode& mode) { return mode.format == displayFormat; }) ||
        displayFormat == m_profile.desktopMode.format;
    const bool backKnown = backBufferFormat == FMT_UNKNOWN || GetBitsPerPixel(backBufferFormat) != 0;
    return displayKnown && backKnown ? kOk : kErrorNotAvailable;
}

Result RecordingDirect3D::CheckDeviceFormat(uint32_t adapter, DeviceType, Format, uint32_t usage,
                                            ResourceType, Format format) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    const auto contains = [format](const std::vector<Format>& list)
    { return std::find(list.begin(), list.end(), format) != list.end(); };
    if ((usage & USAGE_DEPTHSTENCIL) != 0)
    {
        return contains(m_profile.depthStencilFormats) ? kOk : kErrorNotAvailable;
    }
    if ((usage & USAGE_RENDERTARGET) != 0)
    {
        return contains(m_profile.renderTargetFormats) ? kOk : kErrorNotAvailable;
    }
    return contains(m_profile.textureFormats) ? kOk : kErrorNotAvailable;
}

Result RecordingDirect3D::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType, Format, bool,
                                                     MultiSampleType multiSample,
                                                     uint32_t* qualityLevels) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    const bool supported = std::find(m_profile.multiSampleTypes.begin(), m_profile.multiSampleTypes.end(),
                                     multiSample) != m_profile.multiSampleTypes.end();
    if (qualityLevels != nullptr)
    {
        *qualityLevels = supported ? 1 : 0;
    }
    return supported ? kOk : kErrorNotAvailable;
}

Result RecordingDirect3D::CheckDepthStencilMatch(uint32_t adapter, DeviceType, Format,
                                                 Format renderTargetFormat, Format depthStencilFormat) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    const bool depthKnown =
        std::find(m_profile.depthStencilFormats.begin(), m_profile.depthStencilFormats.end(),
                  depthStencilFormat) != m_profile.depthStencilFormats.end();
    return depthKnown && GetBitsPerPixel(renderTargetFormat) != 0 ? kOk : kErrorNotAvailable;
}

Result RecordingDirect3D::GetDeviceCaps(uint32_t adapter, DeviceType type, Caps& caps) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    caps = m_profile.caps;
    caps.deviceType = type;
    return kOk;
}

Result RecordingDirect3D::CreateDevice(uint32_t adapter, DeviceType type, void*, uint32_t behaviourFlags,
                                       PresentParameters& parameters, Device** device)
{
    m_log->Add("CreateDevice", Args(U(adapter), U(type), Hex(behaviourFlags), U(parameters.backBufferWidth),
                                    U(parameters.backBufferHeight), U(parameters.backBufferFormat)));
    if (device == nullptr || adapter != 0)
    {
        return kErrorInvalidCall;
    }
    if (m_createDeviceResult != kOk)
    {
        *device = nullptr;
        return m_createDeviceResult;
    }
    // A windowed device with no size takes the desktop's.
    if (parameters.backBufferWidth == 0)
    {
        parameters.backBufferWidth = m_profile.desktopMode.width;
    }
    if (parameters.backBufferHeight == 0)
    {
        parameters.backBufferHeight = m_profile.desktopMode.height;
    }
    if (parameters.backBufferFormat == FMT_UNKNOWN)
    {
        parameters.backBufferFormat = m_profile.desktopMode.format;
    }
    *device = new RecordingDevice(m_log, m_profile, parameters);
    return kOk;
}

Direct3D* CreateRecordingDirect3D(uint32_t sdkVersion, const AdapterProfile& profile)
{
    constexpr uint32_t kSdkVersion = 32;
    if (sdkVersion != kSdkVersion)
    {
        return nullptr;
    }
    return new RecordingDirect3D(profile);
}

} // namespace plat::d3d9
