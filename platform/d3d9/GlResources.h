// The objects of the OpenGL device: images (texture levels, targets, depth surfaces) that keep a
// CPU copy and upload changed levels when they are next used, buffers that do the same for their
// byte ranges, declarations and swap chains. Creation, Lock and Unlock touch only CPU memory and
// work from any thread; OpenGL names are made on the context's thread at first use, and names of
// objects released elsewhere are deleted there later.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

namespace plat::d3d9
{
class GlCommandQueue;
class GlContext;

struct GlFormat;

// Small index buffers that are written once (not dynamic, at most kMaxRangeBytes) live as ranges of
// a few shared element buffers, so that draws of different shapes need no element-buffer bind
// between them. Ranges are made on the context thread; a range given back (from any thread) is
// reused only once the draws queued before it was given back have completed, as its new contents
// are written without waiting on the buffer's other draws.
class GlElementArenas
{
public:
    static constexpr uint32_t kMaxRangeBytes = 4096;
    static constexpr uint32_t kArenaBytes = 256 * 1024;
    // Every range starts and ends on this many bytes (16- and 32-bit indices alike).
    static constexpr uint32_t kGranule = 16;

    struct Range
    {
        uint32_t arena = 0;
        uint32_t name = 0;
        uint64_t serial = 0;
        uint32_t offset = 0;
        // Bytes held, a multiple of kGranule; 0 for no range.
        uint32_t size = 0;
    };

    GlElementArenas() = default;
    GlElementArenas(const GlElementArenas&) = delete;
    GlElementArenas& operator=(const GlElementArenas&) = delete;

    // Context thread: a range of at least `bytes` (1 to kMaxRangeBytes) whose bytes no queued draw
    // reads; a new shared buffer is made on `target` when none has room.
    Range Allocate(uint32_t bytes, uint32_t target);
    // Any thread.
    void Free(const Range& range);
    // Context thread, at the end of a scene: ranges given back so far become reusable once the
    // commands sent until now have completed.
    void Retire();
    // Context thread, before the context goes: the shared buffers and pending fences are deleted.
    void DeleteObjects();
    uint32_t GetArenaCount();

private:
    struct Arena
    {
        uint32_t name = 0;
        uint64_t serial = 0;
        uint32_t used = 0;
    };
    struct Piece
    {
        uint32_t arena = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    struct Retiring
    {
        void* fence = nullptr;
        std::vector<Piece> pieces;
    };
    // Under the lock.
    void PutFree(const Piece& piece);
    void ReclaimCompleted();
    Range Take(uint32_t arena, uint32_t offset, uint32_t size) const;

    std::mutex m_mutex;
    std::vector<Arena> m_arenas;
    // Reusable pieces by size: m_free[k] holds pieces of (k + 1) granules.
    std::vector<std::vector<Piece>> m_free = std::vector<std::vector<Piece>>(kMaxRangeBytes / kGranule);
    // Given back since the last Retire, and waiting on a fence.
    std::vector<Piece> m_given;
    std::vector<Retiring> m_retiring;
};

// What the device and its objects share; outlives the device while objects remain.
class GlShared
{
public:
    std::thread::id contextThread;
    std::atomic<bool> contextAlive{true};
    std::atomic<uint32_t> liveDefaultPool{0};
    // Counts textures bound by image code (on whichever unit is active), so the device knows when
    // the active unit no longer holds what it bound there.
    std::atomic<uint32_t> textureBindings{0};
    // OpenGL textures made and texture levels sent to OpenGL: a texture is made when it is first
    // used, and only its changed levels are sent again.
    std::atomic<uint32_t> texturesMade{0};
    std::atomic<uint32_t> levelUploads{0};
    // The device's context; names are deleted at once only while it is current on its thread.
    void* context = nullptr;
    // The device's context object, while the device lives (read on its thread only).
    GlContext* owner = nullptr;
    GlElementArenas elementArenas;

    bool OnContextThread() const;
    // On the context's thread, makes the context current if another device's holds the thread:
    // whether it is now current. Reading a target back needs it; deletions can wait for it.
    bool TakeContext();
    void DeleteTexture(uint32_t name);
    void DeleteBuffer(uint32_t name);
    void DeleteShader(uint32_t name);
    // Deletes the names queued by other threads (context thread only).
    void Drain();
    // A released shader's id (any thread), for the device to drop the programs linked with it.
    void RetireShaderId(uint32_t id);
    // The ids retired since the last call; empty, without taking the lock, when there are none.
    std::vector<uint32_t> TakeRetiredShaderIds();
    // A new serial for an image or a buffer.
    static uint64_t NextSerial();

private:
    std::mutex m_mutex;
    // Set, under the lock, whenever a name is queued: lets Drain skip the lock when none is.
    std::atomic<bool> m_pending{false};
    std::vector<uint32_t> m_deadTextures;
    std::vector<uint32_t> m_deadBuffers;
    std::vector<uint32_t> m_deadShaders;
    std::atomic<bool> m_shaderIdsRetired{false};
    std::vector<uint32_t> m_retiredShaderIds;
};

// The texels of one texture, target or depth surface, all faces and levels.
class GlImageStore
{
public:
    // kind: RTYPE_TEXTURE, RTYPE_CUBETEXTURE, RTYPE_VOLUMETEXTURE or RTYPE_SURFACE (one image).
    GlImageStore(std::shared_ptr<GlShared> shared, ResourceType kind, Format format, uint32_t width,
                 uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, Pool pool);
    ~GlImageStore();
    GlImageStore(const GlImageStore&) = delete;
    GlImageStore& operator=(const GlImageStore&) = delete;

    ResourceType GetKind() const { return m_kind; }
    Format GetFormat() const { return m_format; }
    const GlFormat* GetGlFormat() const { return m_gl; }
    uint32_t GetUsage() const { return m_usage; }
    Pool GetPool() const { return m_pool; }
    uint32_t GetLevelCount() const { return m_levels; }
    uint32_t GetFaceCount() const { return m_faces; }
    uint32_t GetWidth(uint32_t level) const;
    uint32_t GetHeight(uint32_t level) const;
    uint32_t GetDepth(uint32_t level) const;
    SurfaceDesc GetSurfaceDesc(uint32_t level) const;
    VolumeDesc GetVolumeDesc(uint32_t level) const;
    // Whether the texels live in OpenGL first (targets, depth surfaces).
    bool IsGpuFirst() const;

    Result Lock(uint32_t face, uint32_t level, const Rect* rect, uint32_t flags, LockedRect& locked);
    Result LockBox(uint32_t level, const Box* box, uint32_t flags, LockedBox& locked);
    Result Unlock(uint32_t face, uint32_t level);
    // Copies every level of the source's CPU images (UpdateTexture); false when the shapes differ.
    bool CopyFrom(GlImageStore& source);

    // Context thread: the OpenGL texture, made and brought up to date.
    uint32_t Prepare();
    // Context thread: binds the texture on the active unit and returns its name. With nothing
    // waiting for upload the bind goes into the queue, without taking the lock; otherwise the
    // queue is sent first and the texture prepared.
    uint32_t Bind(GlCommandQueue& queue);
    // The OpenGL texture when Prepare would upload nothing, else 0: a unit that already holds it
    // needs no bind.
    uint32_t NameIfCurrent();
    // Unique for the process's lifetime, unlike addresses and OpenGL names.
    uint64_t GetSerial() const { return m_serial; }
    uint32_t GetTarget() const;
    uint32_t GetFaceTarget(uint32_t face) const;
    // Context thread: the image changed in OpenGL (drawn, cleared, copied into).
    void MarkRendered(uint32_t face, uint32_t level);
    // Context thread: brings the CPU copy up to date from OpenGL.
    bool ReadBack(uint32_t face, uint32_t level);

private:
    struct Image
    {
        // In the store's one block, or a target's own, made at the first need; `ready` once they
        // hold the level: cleared then, unless a lock promises to write every texel.
        uint8_t* bytes = nullptr;
        size_t size = 0;
        bool ready = false;
        std::unique_ptr<uint8_t[]> own;
        bool dirty = false;
        bool gpuNewer = false;
        bool locked = false;
        uint32_t lockFlags = 0;
    };
    Image* Find(uint32_t face, uint32_t level);
    // The level's bytes made if they are not; `clear`: zeros in them, as a level never written
    // reads.
    void EnsureBytes(uint32_t face, uint32_t level, bool clear = true);
    uint32_t ImageSize(uint32_t level) const;
    void Upload(uint32_t face, uint32_t level);
    // Under the lock, after every change of the name or of a level's dirty or locked state.
    void RefreshCurrentName();

    std::shared_ptr<GlShared> m_shared;
    ResourceType m_kind;
    Format m_format;
    const GlFormat* m_gl = nullptr;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_depth;
    uint32_t m_levels;
    uint32_t m_faces;
    uint32_t m_usage;
    Pool m_pool;
    std::mutex m_mutex;
    std::vector<Image> m_images;
    // Every level of every face of a texture whose texels live here first, in one allocation.
    std::unique_ptr<uint8_t[]> m_block;
    uint32_t m_name = 0;
    // What NameIfCurrent answers, kept up to date under the lock so that the draws' check needs
    // none: the name while no unlocked level waits for upload, else 0.
    std::atomic<uint32_t> m_currentName{0};
    // The image MarkRendered marked last (face << 16 | level, plus 1) while its mark stands, else 0:
    // written under the lock, and set to 0 wherever a mark is cleared.
    std::atomic<uint32_t> m_lastMarked{0};
    const uint64_t m_serial;
};

// A surface: one face and level of a store. Standalone targets and depth surfaces own their store.
class GlSurface : public Surface
{
public:
    GlSurface(std::shared_ptr<GlImageStore> store, uint32_t face, uint32_t level, bool countsAsDefaultPool,
              std::shared_ptr<GlShared> shared);

    Result GetDesc(SurfaceDesc& desc) const override;
    Result LockRect(LockedRect& locked, const Rect* rect, uint32_t flags) override;
    Result UnlockRect() override;

    GlImageStore& GetStore() const { return *m_store; }
    const std::shared_ptr<GlImageStore>& GetSharedStore() const { return m_store; }
    uint32_t GetFace() const { return m_face; }
    uint32_t GetLevel() const { return m_level; }

protected:
    ~GlSurface() override;

private:
    std::shared_ptr<GlImageStore> m_store;
    std::shared_ptr<GlShared> m_shared;
    uint32_t m_face;
    uint32_t m_level;
    bool m_countsAsDefaultPool;
};

// What the device needs of every texture kind.
class GlTextureBase
{
public:
    virtual ~GlTextureBase() = default;
    virtual GlImageStore& GetStore() = 0;
};

class GlTexture : public Texture, public GlTextureBase
{
public:
    GlTexture(std::shared_ptr<GlShared> shared, std::shared_ptr<GlImageStore> store);

    ResourceType GetType() const override { return RTYPE_TEXTURE; }
    uint32_t GetLevelCount() const override { return m_store->GetLevelCount(); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override;
    Result GetSurfaceLevel(uint32_t level, Surface** surface) override;
    Result LockRect(uint32_t level, LockedRect& locked, const Rect* rect, uint32_t flags) override;
    Result UnlockRect(uint32_t level) override;
    GlImageStore& GetStore() override { return *m_store; }

protected:
    ~GlTexture() override;

private:
    std::shared_ptr<GlShared> m_shared;
    std::shared_ptr<GlImageStore> m_store;
    // Made at the first ask for each: most textures are only ever locked.
    std::mutex m_surfacesMutex;
    std::vector<GlSurface*> m_surfaces;
};

class GlCubeTexture : public CubeTexture, public GlTextureBase
{
public:
    GlCubeTexture(std::shared_ptr<GlShared> shared, std::shared_ptr<GlImageStore> store);

    ResourceType GetType() const override { return RTYPE_CUBETEXTURE; }
    uint32_t GetLevelCount() const override { return m_store->GetLevelCount(); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override;
    Result GetCubeMapSurface(CubeMapFace face, uint32_t level, Surface** surface) override;
    Result LockRect(CubeMapFace face, uint32_t level, LockedRect& locked, const Rect* rect,
                    uint32_t flags) override;
    Result UnlockRect(CubeMapFace face, uint32_t level) override;
    GlImageStore& GetStore() override { return *m_store; }

protected:
    ~GlCubeTexture() override;

private:
    std::shared_ptr<GlShared> m_shared;
    std::shared_ptr<GlImageStore> m_store;
    // Made at the first ask for each: most textures are only ever locked.
    std::mutex m_surfacesMutex;
    std::vector<GlSurface*> m_surfaces;
};

// One level of a volume texture.
class GlVolume : public Volume
{
public:
    GlVolume(std::shared_ptr<GlImageStore> store, uint32_t level) : m_store(std::move(store)), m_level(level)
    {
    }
    Result GetDesc(VolumeDesc& desc) const override;
    Result LockBox(LockedBox& locked, const Box* box, uint32_t flags) override;
    Result UnlockBox() override;

private:
    std::shared_ptr<GlImageStore> m_store;
    uint32_t m_level;
};

class GlVolumeTexture : public VolumeTexture, public GlTextureBase
{
public:
    GlVolumeTexture(std::shared_ptr<GlShared> shared, std::shared_ptr<GlImageStore> store);

    ResourceType GetType() const override { return RTYPE_VOLUMETEXTURE; }
    uint32_t GetLevelCount() const override { return m_store->GetLevelCount(); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override;
    Result GetLevelDesc(uint32_t level, VolumeDesc& desc) const override;
    Result GetVolumeLevel(uint32_t level, Volume** volume) override;
    Result LockBox(uint32_t level, LockedBox& locked, const Box* box, uint32_t flags) override;
    Result UnlockBox(uint32_t level) override;
    GlImageStore& GetStore() override { return *m_store; }

protected:
    ~GlVolumeTexture() override;

private:
    std::shared_ptr<GlShared> m_shared;
    std::shared_ptr<GlImageStore> m_store;
    std::vector<GlVolume*> m_volumes;
};

// Vertex and index buffers: a CPU copy, the range changed since the last upload, and whether the
// next upload may orphan the old storage (DISCARD). A buffer that `mayShare` and fits the shared
// element buffers' rule is drawn from a range of them until its contents change after their first
// upload; it then moves to a buffer object of its own, since rewriting a range of a shared buffer
// would make the driver wait for every queued draw reading that buffer.
class GlBufferData
{
public:
    GlBufferData(std::shared_ptr<GlShared> shared, const BufferDesc& desc, bool mayShare = false);
    ~GlBufferData();

    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    Result Unlock();
    const BufferDesc& GetDesc() const { return m_desc; }
    // Context thread: the buffer object, uploaded; bound to `target` on return.
    uint32_t Prepare(uint32_t target);
    // Context thread, after Prepare: where the contents start in the buffer object, and a serial
    // that stands for the buffer object (one for all ranges of a shared buffer).
    uint32_t GetOffset() const { return m_offset; }
    uint64_t GetBindSerial() const { return m_bindSerial; }
    // Whether the contents are a range of a shared element buffer.
    bool IsShared() const { return m_range.size != 0; }
    // Context thread: as Prepare, without taking the lock when nothing waits for upload.
    uint32_t Bind(uint32_t target);
    // The buffer object when Prepare would upload nothing, else 0.
    uint32_t NameIfCurrent();
    uint64_t GetSerial() const { return m_serial; }
    // A CPU view for draws that read the data (none at present); kept for read-back of indices.
    const uint8_t* GetBytes() const { return m_bytes.data(); }

private:
    std::shared_ptr<GlShared> m_shared;
    // What a draw reads (the description, the serial and the current name) shares one cache line.
    BufferDesc m_desc;
    const uint64_t m_serial;
    uint64_t m_bindSerial;
    uint32_t m_offset = 0;
    // What NameIfCurrent answers, written under the lock: the name while no range waits for
    // upload, else 0.
    std::atomic<uint32_t> m_currentName{0};
    bool m_mayShare;
    GlElementArenas::Range m_range;
    std::mutex m_mutex;
    std::vector<uint8_t> m_bytes;
    uint32_t m_dirtyBegin = 0;
    uint32_t m_dirtyEnd = 0;
    bool m_discard = false;
    bool m_locked = false;
    uint32_t m_name = 0;
};

class GlVertexBuffer : public VertexBuffer
{
public:
    GlVertexBuffer(std::shared_ptr<GlShared> shared, const BufferDesc& desc);
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        return m_data.Lock(offset, size, data, flags);
    }
    Result Unlock() override { return m_data.Unlock(); }
    Result GetDesc(BufferDesc& desc) const override
    {
        desc = m_data.GetDesc();
        return kOk;
    }
    GlBufferData& GetData() { return m_data; }

protected:
    ~GlVertexBuffer() override;

private:
    std::shared_ptr<GlShared> m_shared;
    GlBufferData m_data;
};

class GlIndexBuffer : public IndexBuffer
{
public:
    GlIndexBuffer(std::shared_ptr<GlShared> shared, const BufferDesc& desc);
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        return m_data.Lock(offset, size, data, flags);
    }
    Result Unlock() override { return m_data.Unlock(); }
    Result GetDesc(BufferDesc& desc) const override
    {
        desc = m_data.GetDesc();
        return kOk;
    }
    GlBufferData& GetData() { return m_data; }

protected:
    ~GlIndexBuffer() override;

private:
    std::shared_ptr<GlShared> m_shared;
    GlBufferData m_data;
};

class GlDeclaration : public VertexDeclaration
{
public:
    explicit GlDeclaration(std::vector<VertexElement> elements) : m_elements(std::move(elements)) {}
    uint32_t GetElements(VertexElement* elements, uint32_t capacity) const override;
    // The elements without the end mark.
    const std::vector<VertexElement>& GetList() const { return m_elements; }

private:
    std::vector<VertexElement> m_elements;
};

// The elements a flexible vertex format stands for (without the end mark); empty when the format
// is not valid.
std::vector<VertexElement> ElementsFromFvf(uint32_t fvf);
// Bytes of one vertex of the format.
uint32_t FvfStride(uint32_t fvf);

class GlSwapChain : public SwapChain
{
public:
    using PresentFunction = Result (*)(Device& device, GlSwapChain& chain);
    // Holds a reference on the device, as every swap chain keeps its device alive.
    GlSwapChain(std::shared_ptr<GlShared> shared, const PresentParameters& parameters, SDL_Window* window,
                GlSurface* backBuffer, Device* device, PresentFunction present);

    Result Present(const Rect* source, const Rect* destination, void* window, uint32_t flags) override;
    Result GetBackBuffer(uint32_t index, Surface** surface) override;
    Result GetPresentParameters(PresentParameters& parameters) const override;
    SDL_Window* GetWindow() const { return m_window; }
    GlSurface* GetBackBufferSurface() const { return m_backBuffer; }

protected:
    ~GlSwapChain() override;

private:
    std::shared_ptr<GlShared> m_shared;
    PresentParameters m_parameters;
    SDL_Window* m_window;
    GlSurface* m_backBuffer;
    Device* m_device;
    PresentFunction m_present;
};

} // namespace plat::d3d9
