// CPU copies, lazy OpenGL objects and deferred deletion for the OpenGL device's resources.
#include "platform/d3d9/GlResources.h"

#include "platform/d3d9/GlCommandQueue.h"
#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/GlFormats.h"
#include "platform/d3d9/GlHeaders.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace plat::d3d9
{

bool GlShared::OnContextThread() const
{
    return contextAlive && std::this_thread::get_id() == contextThread &&
           SDL_GL_GetCurrentContext() == context;
}

bool GlShared::TakeContext()
{
    // The owner is read only on its own thread: the device clears it there as it goes.
    if (!contextAlive || std::this_thread::get_id() != contextThread || owner == nullptr)
    {
        return false;
    }
    // A read-back sees every draw the device has made, held ones too.
    GlCommandQueue::FlushThread();
    if (SDL_GL_GetCurrentContext() != context)
    {
        // The other device takes its context back at its next call.
        owner->EnsureCurrent();
    }
    return SDL_GL_GetCurrentContext() == context;
}

void GlShared::DeleteTexture(uint32_t name)
{
    if (name == 0 || !contextAlive)
    {
        return;
    }
    if (OnContextThread())
    {
        GlCommandQueue::FlushThread();
        glDeleteTextures(1, &name);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deadTextures.push_back(name);
    m_pending.store(true, std::memory_order_release);
}

void GlShared::DeleteBuffer(uint32_t name)
{
    if (name == 0 || !contextAlive)
    {
        return;
    }
    if (OnContextThread())
    {
        GlCommandQueue::FlushThread();
        glDeleteBuffers(1, &name);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deadBuffers.push_back(name);
    m_pending.store(true, std::memory_order_release);
}

void GlShared::DeleteShader(uint32_t name)
{
    if (name == 0 || !contextAlive)
    {
        return;
    }
    if (OnContextThread())
    {
        GlCommandQueue::FlushThread();
        glDeleteShader(name);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deadShaders.push_back(name);
    m_pending.store(true, std::memory_order_release);
}

void GlShared::RetireShaderId(uint32_t id)
{
    if (id == 0 || !contextAlive)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_retiredShaderIds.push_back(id);
    m_shaderIdsRetired.store(true, std::memory_order_release);
}

std::vector<uint32_t> GlShared::TakeRetiredShaderIds()
{
    std::vector<uint32_t> ids;
    if (!m_shaderIdsRetired.load(std::memory_order_acquire))
    {
        return ids;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ids.swap(m_retiredShaderIds);
    m_shaderIdsRetired.store(false, std::memory_order_relaxed);
    return ids;
}

uint64_t GlShared::NextSerial()
{
    static std::atomic<uint64_t> s_next{0};
    return ++s_next;
}

void GlShared::Drain()
{
    // Called before every draw: nothing queued is the common case.
    if (!m_pending.load(std::memory_order_acquire))
    {
        return;
    }
    GlCommandQueue::FlushThread();
    std::vector<uint32_t> textures;
    std::vector<uint32_t> buffers;
    std::vector<uint32_t> shaders;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        textures.swap(m_deadTextures);
        buffers.swap(m_deadBuffers);
        shaders.swap(m_deadShaders);
        m_pending.store(false, std::memory_order_relaxed);
    }
    for (const uint32_t shader : shaders)
    {
        glDeleteShader(shader);
    }
    if (!textures.empty())
    {
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }
    if (!buffers.empty())
    {
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    }
}

GlElementArenas::Range GlElementArenas::Allocate(uint32_t bytes, uint32_t target)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes == 0 || bytes > kMaxRangeBytes)
    {
        return Range{};
    }
    ReclaimCompleted();
    const uint32_t size = (bytes + kGranule - 1) / kGranule * kGranule;
    const uint32_t first = size / kGranule - 1;
    if (!m_free[first].empty())
    {
        const Piece piece = m_free[first].back();
        m_free[first].pop_back();
        return Take(piece.arena, piece.offset, size);
    }
    if (!m_arenas.empty() && m_arenas.back().used + size <= kArenaBytes)
    {
        Arena& arena = m_arenas.back();
        arena.used += size;
        return Take(static_cast<uint32_t>(m_arenas.size() - 1), arena.used - size, size);
    }
    for (uint32_t k = first + 1; k < m_free.size(); ++k)
    {
        if (!m_free[k].empty())
        {
            const Piece piece = m_free[k].back();
            m_free[k].pop_back();
            PutFree(Piece{piece.arena, piece.offset + size, piece.size - size});
            return Take(piece.arena, piece.offset, size);
        }
    }
    if (!m_arenas.empty())
    {
        // The last buffer's unused tail stays usable: nothing ever read it.
        Arena& last = m_arenas.back();
        while (last.used < kArenaBytes)
        {
            const uint32_t piece = std::min(kArenaBytes - last.used, kMaxRangeBytes);
            PutFree(Piece{static_cast<uint32_t>(m_arenas.size() - 1), last.used, piece});
            last.used += piece;
        }
    }
    Arena arena;
    glGenBuffers(1, &arena.name);
    glBindBuffer(target, arena.name);
    glBufferData(target, kArenaBytes, nullptr, GL_STATIC_DRAW);
    arena.serial = GlShared::NextSerial();
    arena.used = size;
    m_arenas.push_back(arena);
    return Take(static_cast<uint32_t>(m_arenas.size() - 1), 0, size);
}

GlElementArenas::Range GlElementArenas::Take(uint32_t arena, uint32_t offset, uint32_t size) const
{
    return Range{arena, m_arenas[arena].name, m_arenas[arena].serial, offset, size};
}

void GlElementArenas::Free(const Range& range)
{
    if (range.size == 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_given.push_back(Piece{range.arena, range.offset, range.size});
}

void GlElementArenas::Retire()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_given.empty() || m_arenas.empty())
    {
        return;
    }
    Retiring retiring;
    retiring.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    retiring.pieces.swap(m_given);
    m_retiring.push_back(std::move(retiring));
}

void GlElementArenas::ReclaimCompleted()
{
    size_t done = 0;
    for (; done < m_retiring.size(); ++done)
    {
        auto* fence = static_cast<GLsync>(m_retiring[done].fence);
        const GLenum state = glClientWaitSync(fence, 0, 0);
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED)
        {
            break;
        }
        glDeleteSync(fence);
        for (const Piece& piece : m_retiring[done].pieces)
        {
            PutFree(piece);
        }
    }
    m_retiring.erase(m_retiring.begin(), m_retiring.begin() + static_cast<std::ptrdiff_t>(done));
}

void GlElementArenas::PutFree(const Piece& piece)
{
    m_free[piece.size / kGranule - 1].push_back(piece);
}

void GlElementArenas::DeleteObjects()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Arena& arena : m_arenas)
    {
        glDeleteBuffers(1, &arena.name);
        arena.name = 0;
    }
    for (const Retiring& retiring : m_retiring)
    {
        glDeleteSync(static_cast<GLsync>(retiring.fence));
    }
    m_retiring.clear();
}

uint32_t GlElementArenas::GetArenaCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_arenas.size());
}

namespace
{

uint32_t LevelSize(uint32_t size, uint32_t level)
{
    return std::max(1u, size >> level);
}

uint32_t FullChainLength(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1 || depth > 1)
    {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        depth = std::max(1u, depth / 2);
        ++levels;
    }
    return levels;
}

} // namespace

GlImageStore::GlImageStore(std::shared_ptr<GlShared> shared, ResourceType kind, Format format, uint32_t width,
                           uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, Pool pool)
    : m_shared(std::move(shared)), m_kind(kind), m_format(format),
      m_gl(kind == RTYPE_VOLUMETEXTURE ? FindGlVolumeFormat(format) : FindGlFormat(format)), m_width(width),
      m_height(height), m_depth(kind == RTYPE_VOLUMETEXTURE ? depth : 1), m_usage(usage), m_pool(pool),
      m_serial(GlShared::NextSerial())
{
    const uint32_t chain = FullChainLength(width, height, m_depth);
    m_levels = kind == RTYPE_SURFACE ? 1 : (levels == 0 ? chain : std::min(levels, chain));
    m_faces = kind == RTYPE_CUBETEXTURE ? 6 : 1;
    m_images.resize(static_cast<size_t>(m_levels) * m_faces);
    if (!IsGpuFirst())
    {
        // The bytes wait for the first lock or upload, which clears them unless the lock is to
        // write them all.
        for (Image& image : m_images)
        {
            image.dirty = true;
        }
    }
}

GlImageStore::~GlImageStore()
{
    m_shared->DeleteTexture(m_name);
}

uint32_t GlImageStore::GetWidth(uint32_t level) const
{
    return LevelSize(m_width, level);
}

uint32_t GlImageStore::GetHeight(uint32_t level) const
{
    return LevelSize(m_height, level);
}

uint32_t GlImageStore::GetDepth(uint32_t level) const
{
    return LevelSize(m_depth, level);
}

SurfaceDesc GlImageStore::GetSurfaceDesc(uint32_t level) const
{
    SurfaceDesc desc;
    desc.format = m_format;
    desc.type = RTYPE_SURFACE;
    desc.usage = m_usage;
    desc.pool = m_pool;
    desc.width = GetWidth(level);
    desc.height = GetHeight(level);
    return desc;
}

VolumeDesc GlImageStore::GetVolumeDesc(uint32_t level) const
{
    VolumeDesc desc;
    desc.format = m_format;
    desc.usage = m_usage;
    desc.pool = m_pool;
    desc.width = GetWidth(level);
    desc.height = GetHeight(level);
    desc.depth = GetDepth(level);
    return desc;
}

bool GlImageStore::IsGpuFirst() const
{
    return (m_usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) != 0;
}

GlImageStore::Image* GlImageStore::Find(uint32_t face, uint32_t level)
{
    if (face >= m_faces || level >= m_levels)
    {
        return nullptr;
    }
    return &m_images[static_cast<size_t>(face) * m_levels + level];
}

uint32_t GlImageStore::ImageSize(uint32_t level) const
{
    return GetImageSize(m_format, GetWidth(level), GetHeight(level)) * GetDepth(level);
}

void GlImageStore::EnsureBytes(uint32_t face, uint32_t level, bool clear)
{
    Image* image = Find(face, level);
    if (image == nullptr || image->ready)
    {
        return;
    }
    if (image->bytes == nullptr)
    {
        if (IsGpuFirst())
        {
            // A target's levels live in OpenGL; only those read or locked get bytes here.
            image->size = ImageSize(level);
            image->own = std::make_unique_for_overwrite<uint8_t[]>(image->size);
            image->bytes = image->own.get();
        }
        else
        {
            size_t total = 0;
            for (uint32_t f = 0; f < m_faces; ++f)
            {
                for (uint32_t l = 0; l < m_levels; ++l)
                {
                    total += ImageSize(l);
                }
            }
            m_block = std::make_unique_for_overwrite<uint8_t[]>(total);
            uint8_t* next = m_block.get();
            for (uint32_t f = 0; f < m_faces; ++f)
            {
                for (uint32_t l = 0; l < m_levels; ++l)
                {
                    Image* each = Find(f, l);
                    each->size = ImageSize(l);
                    each->bytes = next;
                    next += each->size;
                }
            }
        }
    }
    if (clear)
    {
        std::memset(image->bytes, 0, image->size);
    }
    image->ready = true;
}

Result GlImageStore::Lock(uint32_t face, uint32_t level, const Rect* rect, uint32_t flags, LockedRect& locked)
{
    if (IsDepthFormat(m_format))
    {
        return kErrorInvalidCall;
    }
    // Reading a target back needs the context (taken back from another device's on this thread);
    // other threads see the last copy.
    bool readBack = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Image* image = Find(face, level);
        if (image == nullptr || image->locked)
        {
            return kErrorInvalidCall;
        }
        readBack = image->gpuNewer && m_name != 0;
    }
    if (readBack && m_shared->TakeContext())
    {
        ReadBack(face, level);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Image* image = Find(face, level);
    const uint32_t width = GetWidth(level);
    const uint32_t height = GetHeight(level);
    size_t offset = 0;
    if (rect != nullptr)
    {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(width) ||
            rect->bottom > static_cast<int32_t>(height) || rect->left >= rect->right ||
            rect->top >= rect->bottom)
        {
            return kErrorInvalidCall;
        }
        if (IsCompressedFormat(m_format))
        {
            if ((rect->left % 4) != 0 || (rect->top % 4) != 0)
            {
                return kErrorInvalidCall;
            }
            offset = static_cast<size_t>(rect->top / 4) * GetRowPitch(m_format, width) +
                     static_cast<size_t>(GetRowPitch(m_format, static_cast<uint32_t>(rect->left)));
        }
        else
        {
            offset = static_cast<size_t>(rect->top) * GetRowPitch(m_format, width) +
                     GetRowPitch(m_format, static_cast<uint32_t>(rect->left));
        }
    }
    EnsureBytes(face, level, rect != nullptr || (flags & LOCK_WRITES_EVERY_TEXEL) == 0);
    image->locked = true;
    image->lockFlags = flags;
    RefreshCurrentName();
    locked.pitch = static_cast<int32_t>(GetRowPitch(m_format, width));
    locked.bits = image->bytes + offset;
    return kOk;
}

Result GlImageStore::LockBox(uint32_t level, const Box* box, uint32_t flags, LockedBox& locked)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Image* image = Find(0, level);
    if (image == nullptr || image->locked || m_kind != RTYPE_VOLUMETEXTURE)
    {
        return kErrorInvalidCall;
    }
    const uint32_t width = GetWidth(level);
    const uint32_t height = GetHeight(level);
    const uint32_t depth = GetDepth(level);
    const uint32_t rowPitch = GetRowPitch(m_format, width);
    const uint32_t slicePitch = rowPitch * GetRowCount(m_format, height);
    size_t offset = 0;
    if (box != nullptr)
    {
        if (box->right > width || box->bottom > height || box->back > depth || box->left >= box->right ||
            box->top >= box->bottom || box->front >= box->back)
        {
            return kErrorInvalidCall;
        }
        if (IsCompressedFormat(m_format) && ((box->left % 4) != 0 || (box->top % 4) != 0))
        {
            return kErrorInvalidCall;
        }
        const uint32_t row = IsCompressedFormat(m_format) ? box->top / 4 : box->top;
        offset = static_cast<size_t>(box->front) * slicePitch + static_cast<size_t>(row) * rowPitch +
                 GetRowPitch(m_format, box->left);
    }
    EnsureBytes(0, level, box != nullptr || (flags & LOCK_WRITES_EVERY_TEXEL) == 0);
    image->locked = true;
    image->lockFlags = flags;
    RefreshCurrentName();
    locked.rowPitch = static_cast<int32_t>(rowPitch);
    locked.slicePitch = static_cast<int32_t>(slicePitch);
    locked.bits = image->bytes + offset;
    return kOk;
}

Result GlImageStore::Unlock(uint32_t face, uint32_t level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Image* image = Find(face, level);
    if (image == nullptr || !image->locked)
    {
        return kErrorInvalidCall;
    }
    image->locked = false;
    if ((image->lockFlags & LOCK_READONLY) == 0)
    {
        image->dirty = true;
        image->gpuNewer = false;
        m_lastMarked.store(0, std::memory_order_release);
    }
    RefreshCurrentName();
    return kOk;
}

bool GlImageStore::CopyFrom(GlImageStore& source)
{
    if (&source == this || source.m_format != m_format || source.m_faces != m_faces ||
        source.GetWidth(0) != GetWidth(0) || source.GetHeight(0) != GetHeight(0))
    {
        return false;
    }
    std::scoped_lock lock(m_mutex, source.m_mutex);
    for (uint32_t face = 0; face < m_faces; ++face)
    {
        for (uint32_t level = 0; level < m_levels && level < source.m_levels; ++level)
        {
            // A level never written reads as zeros, except in a target, where OpenGL holds it.
            if (!source.IsGpuFirst())
            {
                source.EnsureBytes(face, level);
            }
            Image* from = source.Find(face, level);
            if (!from->ready)
            {
                continue;
            }
            Image* to = Find(face, level);
            EnsureBytes(face, level, false);
            std::memcpy(to->bytes, from->bytes, std::min(to->size, from->size));
            to->dirty = true;
            to->gpuNewer = false;
            m_lastMarked.store(0, std::memory_order_release);
        }
    }
    RefreshCurrentName();
    return true;
}

uint32_t GlImageStore::GetTarget() const
{
    switch (m_kind)
    {
    case RTYPE_CUBETEXTURE:
        return GL_TEXTURE_CUBE_MAP;
    case RTYPE_VOLUMETEXTURE:
        return GL_TEXTURE_3D;
    default:
        return GL_TEXTURE_2D;
    }
}

uint32_t GlImageStore::GetFaceTarget(uint32_t face) const
{
    return m_kind == RTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GetTarget();
}

void GlImageStore::Upload(uint32_t face, uint32_t level)
{
    Image* image = Find(face, level);
    const GLenum target = GetFaceTarget(face);
    const auto width = static_cast<GLsizei>(GetWidth(level));
    const auto height = static_cast<GLsizei>(GetHeight(level));
    const auto depth = static_cast<GLsizei>(GetDepth(level));
    if (!IsGpuFirst())
    {
        EnsureBytes(face, level);
    }
    const void* data = image->ready ? image->bytes : nullptr;
    std::vector<uint8_t> converted;
    if (data != nullptr && m_gl->conversion != GlConversion::None)
    {
        data = ConvertTexels(m_format, *m_gl, image->bytes, image->size, GetWidth(level), GetHeight(level),
                             GetDepth(level), converted)
                   ? converted.data()
                   : nullptr;
    }
    const auto lvl = static_cast<GLint>(level);
    const auto internal = static_cast<GLint>(m_gl->internalFormat);
    if (m_gl->compressed)
    {
        std::vector<uint8_t> zeros;
        if (data == nullptr)
        {
            zeros.assign(ImageSize(level), 0);
            data = zeros.data();
        }
        glCompressedTexImage2D(target, lvl, m_gl->internalFormat, width, height, 0,
                               static_cast<GLsizei>(ImageSize(level)), data);
    }
    else if (m_kind == RTYPE_VOLUMETEXTURE)
    {
        glTexImage3D(target, lvl, internal, width, height, depth, 0, m_gl->format, m_gl->type, data);
    }
    else
    {
        glTexImage2D(target, lvl, internal, width, height, 0, m_gl->format, m_gl->type, data);
    }
    m_shared->levelUploads.fetch_add(1, std::memory_order_relaxed);
    image->dirty = false;
}

uint32_t GlImageStore::Prepare()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const GLenum target = GetTarget();
    m_shared->textureBindings.fetch_add(1, std::memory_order_relaxed);
    if (m_name == 0)
    {
        glGenTextures(1, &m_name);
        m_shared->texturesMade.fetch_add(1, std::memory_order_relaxed);
        glBindTexture(target, m_name);
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels - 1));
        if (!m_gl->depth)
        {
            glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, m_gl->swizzle);
        }
        for (uint32_t face = 0; face < m_faces; ++face)
        {
            for (uint32_t level = 0; level < m_levels; ++level)
            {
                Upload(face, level);
            }
        }
        RefreshCurrentName();
        return m_name;
    }
    glBindTexture(target, m_name);
    for (uint32_t face = 0; face < m_faces; ++face)
    {
        for (uint32_t level = 0; level < m_levels; ++level)
        {
            Image* image = Find(face, level);
            if (!image->dirty || image->locked)
            {
                continue;
            }
            const auto width = static_cast<GLsizei>(GetWidth(level));
            const auto height = static_cast<GLsizei>(GetHeight(level));
            EnsureBytes(face, level);
            const void* data = image->bytes;
            std::vector<uint8_t> converted;
            if (m_gl->conversion != GlConversion::None)
            {
                if (!ConvertTexels(m_format, *m_gl, image->bytes, image->size, GetWidth(level),
                                   GetHeight(level), GetDepth(level), converted))
                {
                    continue;
                }
                data = converted.data();
            }
            if (m_gl->compressed)
            {
                glCompressedTexSubImage2D(GetFaceTarget(face), static_cast<GLint>(level), 0, 0, width, height,
                                          m_gl->internalFormat, static_cast<GLsizei>(ImageSize(level)),
                                          image->bytes);
            }
            else if (m_kind == RTYPE_VOLUMETEXTURE)
            {
                glTexSubImage3D(target, static_cast<GLint>(level), 0, 0, 0, width, height,
                                static_cast<GLsizei>(GetDepth(level)), m_gl->format, m_gl->type, data);
            }
            else
            {
                glTexSubImage2D(GetFaceTarget(face), static_cast<GLint>(level), 0, 0, width, height,
                                m_gl->format, m_gl->type, data);
            }
            m_shared->levelUploads.fetch_add(1, std::memory_order_relaxed);
            image->dirty = false;
        }
    }
    RefreshCurrentName();
    return m_name;
}

uint32_t GlImageStore::Bind(GlCommandQueue& queue)
{
    const uint32_t current = NameIfCurrent();
    if (current == 0)
    {
        GlCommandQueue::FlushThread();
        return Prepare();
    }
    m_shared->textureBindings.fetch_add(1, std::memory_order_relaxed);
    queue.BindTexture(GetTarget(), current);
    return current;
}

uint32_t GlImageStore::NameIfCurrent()
{
    return m_currentName.load(std::memory_order_acquire);
}

void GlImageStore::RefreshCurrentName()
{
    uint32_t name = m_name;
    for (const Image& image : m_images)
    {
        if (image.dirty && !image.locked)
        {
            name = 0;
            break;
        }
    }
    m_currentName.store(name, std::memory_order_release);
}

void GlImageStore::MarkRendered(uint32_t face, uint32_t level)
{
    // Every draw into a target marks it: after the first, the mark already stands.
    const uint32_t key = (face << 16 | level) + 1;
    if (m_lastMarked.load(std::memory_order_acquire) == key)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Image* image = Find(face, level))
    {
        image->gpuNewer = true;
        m_lastMarked.store(key, std::memory_order_release);
    }
}

bool GlImageStore::ReadBack(uint32_t face, uint32_t level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Image* image = Find(face, level);
    if (image == nullptr || m_name == 0 || m_gl->compressed || m_gl->depth)
    {
        return false;
    }
    EnsureBytes(face, level);
    m_shared->textureBindings.fetch_add(1, std::memory_order_relaxed);
    glBindTexture(GetTarget(), m_name);
    glGetTexImage(GetFaceTarget(face), static_cast<GLint>(level), m_gl->format, m_gl->type, image->bytes);
    image->gpuNewer = false;
    m_lastMarked.store(0, std::memory_order_release);
    return true;
}

GlSurface::GlSurface(std::shared_ptr<GlImageStore> store, uint32_t face, uint32_t level,
                     bool countsAsDefaultPool, std::shared_ptr<GlShared> shared)
    : m_store(std::move(store)), m_shared(std::move(shared)), m_face(face), m_level(level),
      m_countsAsDefaultPool(countsAsDefaultPool)
{
    if (m_countsAsDefaultPool)
    {
        ++m_shared->liveDefaultPool;
    }
}

GlSurface::~GlSurface()
{
    if (m_countsAsDefaultPool)
    {
        --m_shared->liveDefaultPool;
    }
}

Result GlSurface::GetDesc(SurfaceDesc& desc) const
{
    desc = m_store->GetSurfaceDesc(m_level);
    return kOk;
}

Result GlSurface::LockRect(LockedRect& locked, const Rect* rect, uint32_t flags)
{
    return m_store->Lock(m_face, m_level, rect, flags, locked);
}

Result GlSurface::UnlockRect()
{
    return m_store->Unlock(m_face, m_level);
}

namespace
{

// The surface of one face and level of a texture, made at the first ask and kept for the texture's
// life, with a reference added for the caller.
GlSurface* SurfaceOf(std::mutex& mutex, std::vector<GlSurface*>& surfaces,
                     const std::shared_ptr<GlImageStore>& store, const std::shared_ptr<GlShared>& shared,
                     uint32_t face, uint32_t level)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (surfaces.empty())
    {
        surfaces.assign(static_cast<size_t>(store->GetFaceCount()) * store->GetLevelCount(), nullptr);
    }
    GlSurface*& surface = surfaces[static_cast<size_t>(face) * store->GetLevelCount() + level];
    if (surface == nullptr)
    {
        surface = new GlSurface(store, face, level, false, shared);
    }
    surface->AddRef();
    return surface;
}

} // namespace

GlTexture::GlTexture(std::shared_ptr<GlShared> shared, std::shared_ptr<GlImageStore> store)
    : m_shared(std::move(shared)), m_store(std::move(store))
{
    if (m_store->GetPool() == POOL_DEFAULT)
    {
        ++m_shared->liveDefaultPool;
    }
}

GlTexture::~GlTexture()
{
    for (GlSurface* surface : m_surfaces)
    {
        if (surface != nullptr)
        {
            surface->Release();
        }
    }
    if (m_store->GetPool() == POOL_DEFAULT)
    {
        --m_shared->liveDefaultPool;
    }
}

Result GlTexture::GetLevelDesc(uint32_t level, SurfaceDesc& desc) const
{
    if (level >= m_store->GetLevelCount())
    {
        return kErrorInvalidCall;
    }
    desc = m_store->GetSurfaceDesc(level);
    return kOk;
}

Result GlTexture::GetSurfaceLevel(uint32_t level, Surface** surface)
{
    if (surface == nullptr || level >= m_store->GetLevelCount())
    {
        return kErrorInvalidCall;
    }
    *surface = SurfaceOf(m_surfacesMutex, m_surfaces, m_store, m_shared, 0, level);
    return kOk;
}

Result GlTexture::LockRect(uint32_t level, LockedRect& locked, const Rect* rect, uint32_t flags)
{
    return m_store->Lock(0, level, rect, flags, locked);
}

Result GlTexture::UnlockRect(uint32_t level)
{
    return m_store->Unlock(0, level);
}

GlCubeTexture::GlCubeTexture(std::shared_ptr<GlShared> shared, std::shared_ptr<GlImageStore> store)
    : m_shared(std::move(shared)), m_store(std::move(store))
{
    if (m_store->GetPool() == POOL_DEFAULT)
    {
        ++m_shared->liveDefaultPool;
    }
}

GlCubeTexture::~GlCubeTexture()
{
    for (GlSurface* surface : m_surfaces)
    {
        if (surface != nullptr)
        {
            surface->Release();
        }
    }
    if (m_store->GetPool() == POOL_DEFAULT)
    {
        --m_shared->liveDefaultPool;
    }
}

Result GlCubeTexture::GetLevelDesc(uint32_t level, SurfaceDesc& desc) const
{
    if (level >= m_store->GetLevelCount())
    {
        return kErrorInvalidCall;
    }
    desc = m_store->GetSurfaceDesc(level);
    return kOk;
}

Result GlCubeTexture::GetCubeMapSurface(CubeMapFace face, uint32_t level, Surface** surface)
{
    if (surface == nullptr || static_cast<uint32_t>(face) >= 6 || level >= m_store->GetLevelCount())
    {
        return kErrorInvalidCall;
    }
    *surface = SurfaceOf(m_surfacesMutex, m_surfaces, m_store, m_shared, static_cast<uint32_t>(face), level);
    return kOk;
}

Result GlCubeTexture::LockRect(CubeMapFace face, uint32_t level, LockedRect& locked, const Rect* rect,
                               uint32_t flags)
{
    return m_store->Lock(face, level, rect, flags, locked);
}

Result GlCubeTexture::UnlockRect(CubeMapFace face, uint32_t level)
{
    return m_store->Unlock(face, level);
}

Result GlVolume::GetDesc(VolumeDesc& desc) const
{
    desc = m_store->GetVolumeDesc(m_level);
    return kOk;
}

Result GlVolume::LockBox(LockedBox& locked, const Box* box, uint32_t flags)
{
    return m_store->LockBox(m_level, box, flags, locked);
}

Result GlVolume::UnlockBox()
{
    return m_store->Unlock(0, m_level);
}

GlVolumeTexture::GlVolumeTexture(std::shared_ptr<GlShared> shared, std::shared_ptr<GlImageStore> store)
    : m_shared(std::move(shared)), m_store(std::move(store))
{
    if (m_store->GetPool() == POOL_DEFAULT)
    {
        ++m_shared->liveDefaultPool;
    }
    for (uint32_t level = 0; level < m_store->GetLevelCount(); ++level)
    {
        m_volumes.push_back(new GlVolume(m_store, level));
    }
}

GlVolumeTexture::~GlVolumeTexture()
{
    for (GlVolume* volume : m_volumes)
    {
        volume->Release();
    }
    if (m_store->GetPool() == POOL_DEFAULT)
    {
        --m_shared->liveDefaultPool;
    }
}

Result GlVolumeTexture::GetLevelDesc(uint32_t level, SurfaceDesc& desc) const
{
    if (level >= m_store->GetLevelCount())
    {
        return kErrorInvalidCall;
    }
    desc = m_store->GetSurfaceDesc(level);
    return kOk;
}

Result GlVolumeTexture::GetLevelDesc(uint32_t level, VolumeDesc& desc) const
{
    if (level >= m_store->GetLevelCount())
    {
        return kErrorInvalidCall;
    }
    desc = m_store->GetVolumeDesc(level);
    return kOk;
}

Result GlVolumeTexture::GetVolumeLevel(uint32_t level, Volume** volume)
{
    if (volume == nullptr || level >= m_volumes.size())
    {
        return kErrorInvalidCall;
    }
    m_volumes[level]->AddRef();
    *volume = m_volumes[level];
    return kOk;
}

Result GlVolumeTexture::LockBox(uint32_t level, LockedBox& locked, const Box* box, uint32_t flags)
{
    return m_store->LockBox(level, box, flags, locked);
}

Result GlVolumeTexture::UnlockBox(uint32_t level)
{
    return m_store->Unlock(0, level);
}

GlBufferData::GlBufferData(std::shared_ptr<GlShared> shared, const BufferDesc& desc, bool mayShare)
    : m_shared(std::move(shared)), m_desc(desc), m_serial(GlShared::NextSerial()), m_bindSerial(m_serial),
      m_mayShare(mayShare && (desc.usage & USAGE_DYNAMIC) == 0 &&
                 desc.size <= GlElementArenas::kMaxRangeBytes),
      m_bytes(desc.size, 0), m_dirtyEnd(desc.size)
{
}

GlBufferData::~GlBufferData()
{
    if (m_range.size != 0)
    {
        m_shared->elementArenas.Free(m_range);
        return;
    }
    m_shared->DeleteBuffer(m_name);
}

Result GlBufferData::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (data == nullptr || m_locked || offset > m_desc.size || size > m_desc.size - offset)
    {
        return kErrorInvalidCall;
    }
    // Size 0 locks the whole buffer from the offset.
    const uint32_t end = size == 0 ? m_desc.size : offset + size;
    if ((flags & LOCK_READONLY) == 0)
    {
        if ((flags & LOCK_DISCARD) != 0 && (m_desc.usage & USAGE_DYNAMIC) != 0)
        {
            m_discard = true;
        }
        if (m_dirtyBegin >= m_dirtyEnd)
        {
            m_dirtyBegin = offset;
            m_dirtyEnd = end;
        }
        else
        {
            m_dirtyBegin = std::min(m_dirtyBegin, offset);
            m_dirtyEnd = std::max(m_dirtyEnd, end);
        }
        m_currentName.store(m_dirtyBegin < m_dirtyEnd ? 0 : m_name, std::memory_order_release);
    }
    m_locked = true;
    *data = m_bytes.data() + offset;
    return kOk;
}

Result GlBufferData::Unlock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_locked)
    {
        return kErrorInvalidCall;
    }
    m_locked = false;
    return kOk;
}

uint32_t GlBufferData::Prepare(uint32_t target)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const GLenum usage = (m_desc.usage & USAGE_DYNAMIC) != 0 ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    if (m_name == 0 && m_mayShare)
    {
        m_range = m_shared->elementArenas.Allocate(m_desc.size, target);
        if (m_range.size != 0)
        {
            m_name = m_range.name;
            m_offset = m_range.offset;
            m_bindSerial = m_range.serial;
            glBindBuffer(target, m_name);
            // No queued draw reads a range being handed out: no need to wait for the buffer.
            void* mapped =
                glMapBufferRange(target, m_offset, m_desc.size,
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
            bool written = false;
            if (mapped != nullptr)
            {
                std::memcpy(mapped, m_bytes.data(), m_desc.size);
                written = glUnmapBuffer(target) == GL_TRUE;
            }
            if (!written)
            {
                glBufferSubData(target, m_offset, m_desc.size, m_bytes.data());
            }
            m_dirtyBegin = m_dirtyEnd = 0;
            m_discard = false;
            m_currentName.store(m_name, std::memory_order_release);
            return m_name;
        }
    }
    if (m_range.size != 0 && m_dirtyBegin < m_dirtyEnd)
    {
        // Changed after its first upload: a buffer object of its own from now on.
        m_shared->elementArenas.Free(m_range);
        m_range = GlElementArenas::Range{};
        m_name = 0;
        m_offset = 0;
        m_bindSerial = m_serial;
        m_mayShare = false;
    }
    if (m_name == 0)
    {
        glGenBuffers(1, &m_name);
        glBindBuffer(target, m_name);
        glBufferData(target, static_cast<GLsizeiptr>(m_bytes.size()), m_bytes.data(), usage);
        m_dirtyBegin = m_dirtyEnd = 0;
        m_discard = false;
        m_currentName.store(m_name, std::memory_order_release);
        return m_name;
    }
    glBindBuffer(target, m_name);
    if (m_dirtyBegin < m_dirtyEnd)
    {
        if (m_discard)
        {
            // A discarding lock gives the old storage up, so the draw in flight never waits.
            glBufferData(target, static_cast<GLsizeiptr>(m_bytes.size()), nullptr, usage);
            glBufferSubData(target, 0, static_cast<GLsizeiptr>(m_bytes.size()), m_bytes.data());
        }
        else
        {
            glBufferSubData(target, m_dirtyBegin, m_dirtyEnd - m_dirtyBegin, m_bytes.data() + m_dirtyBegin);
        }
    }
    m_dirtyBegin = m_dirtyEnd = 0;
    m_discard = false;
    m_currentName.store(m_name, std::memory_order_release);
    return m_name;
}

uint32_t GlBufferData::Bind(uint32_t target)
{
    const uint32_t current = NameIfCurrent();
    if (current == 0)
    {
        return Prepare(target);
    }
    glBindBuffer(target, current);
    return current;
}

uint32_t GlBufferData::NameIfCurrent()
{
    return m_currentName.load(std::memory_order_acquire);
}

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<GlShared> shared, const BufferDesc& desc)
    : m_shared(shared), m_data(shared, desc)
{
    if (desc.pool == POOL_DEFAULT)
    {
        ++m_shared->liveDefaultPool;
    }
}

GlVertexBuffer::~GlVertexBuffer()
{
    if (m_data.GetDesc().pool == POOL_DEFAULT)
    {
        --m_shared->liveDefaultPool;
    }
}

GlIndexBuffer::GlIndexBuffer(std::shared_ptr<GlShared> shared, const BufferDesc& desc)
    : m_shared(shared), m_data(shared, desc, true)
{
    if (desc.pool == POOL_DEFAULT)
    {
        ++m_shared->liveDefaultPool;
    }
}

GlIndexBuffer::~GlIndexBuffer()
{
    if (m_data.GetDesc().pool == POOL_DEFAULT)
    {
        --m_shared->liveDefaultPool;
    }
}

uint32_t GlDeclaration::GetElements(VertexElement* elements, uint32_t capacity) const
{
    const auto count = static_cast<uint32_t>(m_elements.size() + 1);
    if (elements != nullptr)
    {
        for (uint32_t i = 0; i < count && i < capacity; ++i)
        {
            elements[i] = i < m_elements.size() ? m_elements[i] : kDeclarationEnd;
        }
    }
    return count;
}

namespace
{

// Declaration types and usages used by the flexible formats.
constexpr uint8_t kFloat1 = 0;
constexpr uint8_t kFloat2 = 1;
constexpr uint8_t kFloat3 = 2;
constexpr uint8_t kFloat4 = 3;
constexpr uint8_t kColor = 4;
constexpr uint8_t kUbyte4 = 5;
constexpr uint8_t kResourceUsagePosition = 0;
constexpr uint8_t kResourceUsageBlendWeight = 1;
constexpr uint8_t kResourceUsageBlendIndices = 2;
constexpr uint8_t kResourceUsageNormal = 3;
constexpr uint8_t kResourceUsagePSize = 4;
constexpr uint8_t kResourceUsageTexCoord = 5;
constexpr uint8_t kResourceUsagePositionT = 9;
constexpr uint8_t kResourceUsageColor = 10;

constexpr uint32_t kFvfPositionMask = 0x400E;
constexpr uint32_t kFvfXyzw = 0x4002;
constexpr uint32_t kFvfPSize = 0x20;
constexpr uint32_t kFvfSpecular = 0x80;
constexpr uint32_t kFvfLastBetaUbyte4 = 0x1000;
constexpr uint32_t kFvfLastBetaColor = 0x8000;

uint32_t TypeSize(uint8_t type)
{
    switch (type)
    {
    case kFloat1:
    case kColor:
    case kUbyte4:
        return 4;
    case kFloat2:
        return 8;
    case kFloat3:
        return 12;
    default:
        return 16;
    }
}

} // namespace

std::vector<VertexElement> ElementsFromFvf(uint32_t fvf)
{
    std::vector<VertexElement> elements;
    uint16_t offset = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index)
    {
        elements.push_back({0, offset, type, 0, usage, index});
        offset = static_cast<uint16_t>(offset + TypeSize(type));
    };
    const uint32_t position = fvf & kFvfPositionMask;
    switch (position)
    {
    case FVF_XYZ:
        add(kFloat3, kResourceUsagePosition, 0);
        break;
    case FVF_XYZRHW:
        add(kFloat4, kResourceUsagePositionT, 0);
        break;
    case kFvfXyzw:
        add(kFloat4, kResourceUsagePosition, 0);
        break;
    case 0x6:
    case 0x8:
    case 0xA:
    case 0xC:
    case 0xE:
    {
        add(kFloat3, kResourceUsagePosition, 0);
        uint32_t betas = (position - 0x4) / 2;
        const bool lastIndices = (fvf & (kFvfLastBetaUbyte4 | kFvfLastBetaColor)) != 0;
        const uint32_t weights = lastIndices ? betas - 1 : betas;
        if (weights > 4)
        {
            return {};
        }
        if (weights > 0)
        {
            add(static_cast<uint8_t>(kFloat1 + weights - 1), kResourceUsageBlendWeight, 0);
        }
        if (lastIndices)
        {
            add((fvf & kFvfLastBetaColor) != 0 ? kColor : kUbyte4, kResourceUsageBlendIndices, 0);
        }
        break;
    }
    case 0:
        break;
    default:
        return {};
    }
    if ((fvf & FVF_NORMAL) != 0)
    {
        add(kFloat3, kResourceUsageNormal, 0);
    }
    if ((fvf & kFvfPSize) != 0)
    {
        add(kFloat1, kResourceUsagePSize, 0);
    }
    if ((fvf & FVF_DIFFUSE) != 0)
    {
        add(kColor, kResourceUsageColor, 0);
    }
    if ((fvf & kFvfSpecular) != 0)
    {
        add(kColor, kResourceUsageColor, 1);
    }
    const uint32_t texCount = (fvf >> 8) & 0xF;
    if (texCount > 8)
    {
        return {};
    }
    for (uint32_t set = 0; set < texCount; ++set)
    {
        static constexpr uint8_t kSizes[4] = {kFloat2, kFloat3, kFloat4, kFloat1};
        add(kSizes[(fvf >> (16 + set * 2)) & 3], kResourceUsageTexCoord, static_cast<uint8_t>(set));
    }
    return elements;
}

uint32_t FvfStride(uint32_t fvf)
{
    uint32_t stride = 0;
    for (const VertexElement& element : ElementsFromFvf(fvf))
    {
        stride = std::max<uint32_t>(stride, element.offset + TypeSize(element.type));
    }
    return stride;
}

GlSwapChain::GlSwapChain(std::shared_ptr<GlShared> shared, const PresentParameters& parameters,
                         SDL_Window* window, GlSurface* backBuffer, Device* device, PresentFunction present)
    : m_shared(std::move(shared)), m_parameters(parameters), m_window(window), m_backBuffer(backBuffer),
      m_device(device), m_present(present)
{
    ++m_shared->liveDefaultPool;
    m_device->AddRef();
}

GlSwapChain::~GlSwapChain()
{
    m_backBuffer->Release();
    --m_shared->liveDefaultPool;
    m_device->Release();
}

Result GlSwapChain::Present(const Rect*, const Rect*, void*, uint32_t)
{
    return m_present(*m_device, *this);
}

Result GlSwapChain::GetBackBuffer(uint32_t index, Surface** surface)
{
    if (surface == nullptr || index != 0)
    {
        return kErrorInvalidCall;
    }
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return kOk;
}

Result GlSwapChain::GetPresentParameters(PresentParameters& parameters) const
{
    parameters = m_parameters;
    return kOk;
}

} // namespace plat::d3d9
