// Engine start and shutdown with the game's allocator and file hooks, and the display-mode list.
#include "app/engine/EngineGlue.h"

#include "app/engine/DisplayModeControl.h"
#include "app/engine/RendererGlue.h"
#include "app/memory/MemoryRouting.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiInitOptions.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9SystemDesc.h"
#include "engine/materials/NiMaterialsLibrary.h"
#include "engine/particles/NiParticleLibrary.h"
#include "engine/scene/NiSceneLibrary.h"
#include "platform/d3dx/ImageDecoder.h"
#include "render/gameshaders/QMNdlFile.h"

#include <new>

namespace
{
alignas(QMLodestarAllocator) unsigned char g_allocatorStorage[sizeof(QMLodestarAllocator)];
QMLodestarAllocator* g_allocator = nullptr;
NiInitOptions g_initOptions;
bool g_installedImageDecoders = false;
bool g_engineStarted = false;

// Blocks above the routing's own alignment come from the aligned path; nothing else needs it.
constexpr size_t kRoutedAlignment = 16;
} // namespace

void* QMLodestarAllocator::Allocate(size_t& size, size_t& alignment, NiMemEventType /*event*/,
                                    bool /*accurateSize*/, const char* /*file*/, int /*line*/,
                                    const char* /*function*/)
{
    if (alignment > kRoutedAlignment)
    {
        return ScopedAllocAligned(size, alignment);
    }
    return ScopedAlloc(size);
}

void QMLodestarAllocator::Deallocate(void* memory, NiMemEventType /*event*/, size_t /*sizeInBytes*/)
{
    ScopedFree(memory); // null does nothing; the header names the allocator
}

void* QMLodestarAllocator::Reallocate(void* memory, size_t& size, size_t& /*alignment*/,
                                      NiMemEventType /*event*/, bool /*accurateSize*/, size_t /*oldSize*/,
                                      const char* /*file*/, int /*line*/, const char* /*function*/)
{
    return ScopedRealloc(size, memory);
}

bool QMLodestarAllocator::TrackAllocate(const void* /*memory*/, size_t /*size*/, NiMemEventType /*event*/,
                                        const char* /*file*/, int /*line*/, const char* /*function*/)
{
    return false;
}

bool QMLodestarAllocator::TrackDeallocate(const void* /*memory*/, NiMemEventType /*event*/)
{
    return false;
}

bool QMLodestarAllocator::VerifyAddress(const void* /*memory*/)
{
    return true;
}

DisplayModeList& GetDisplayModeList()
{
    static DisplayModeList list;
    return list;
}

void AddDisplayMode(DisplayModeList& list, uint32_t width, uint32_t height, int32_t bitsPerPixel)
{
    if (width < 800 || height < 600 || (bitsPerPixel != 16 && bitsPerPixel != 32))
    {
        return;
    }
    const uint32_t bit = bitsPerPixel == 16 ? kDisplayModeDepth16 : kDisplayModeDepth32;
    for (DisplayMode& entry : list)
    {
        if (entry.width == static_cast<int32_t>(width) && entry.height == static_cast<int32_t>(height))
        {
            entry.depthFlags |= bit;
            return;
        }
    }
    list.push_back(DisplayMode{static_cast<int32_t>(width), static_cast<int32_t>(height), bit});
}

void SortDisplayModeList(DisplayModeList& list)
{
    // std::list::sort is a stable merge sort.
    list.sort([](const DisplayMode& a, const DisplayMode& b)
              { return a.width != b.width ? a.width < b.width : a.height < b.height; });
}

void BuildDisplayModeList(const NiDX9AdapterDesc* adapter)
{
    if (adapter == nullptr)
    {
        return;
    }
    DisplayModeList& list = GetDisplayModeList();
    for (uint32_t i = 0; i < adapter->GetModeCount(); ++i)
    {
        const NiDX9AdapterDesc::ModeDesc& mode = adapter->GetMode(i);
        AddDisplayMode(list, mode.m_width, mode.m_height, mode.m_bitsPerPixel);
    }
    SortDisplayModeList(list);
}

void StartEngine()
{
    if (g_engineStarted)
    {
        InstallRendererDisplayModeControl();
        return;
    }
    NiSceneLibrary::StaticSetup();
    NiAnimationLibrary::StaticSetup();
    NiParticleLibrary::StaticSetup();
    NiCollisionLibrary::StaticSetup();
    NiMaterialsLibrary::StaticSetup();

    g_allocator = new (g_allocatorStorage) QMLodestarAllocator();
    g_initOptions = NiInitOptions(g_allocator, false);
    NiInit(&g_initOptions);
    NiInit(nullptr); // the engine keeps the allocator the first start installed

    if (const NiDX9SystemDesc* system = NiDX9Renderer::GetSystemDesc())
    {
        BuildDisplayModeList(system->GetAdapter(0));
    }

    NiFile::SetFileCreateFunc(&CreateEngineFile);
    NiFile::SetFileAccessFunc(&EngineFileExists);

    NiImageConverterBase::SetImageConverter(new NiImageConverter());
    // D3DX reads image files through the engine's readers; another owner may have installed them.
    if (plat::d3dx::GetImageDecoder() == nullptr)
    {
        NiDX9ImageDecoders::Install();
        g_installedImageDecoders = true;
    }

    NiSourceTexture::SetUsePreloading(false);
    NiObject::SetDefaultCopyType(1);

    InstallRendererDisplayModeControl();
    g_engineStarted = true;
}

void ShutdownEngine()
{
    if (!g_engineStarted)
    {
        return;
    }
    RemoveRendererDisplayModeControl();
    ReleaseRenderer();
    GetDisplayModeList().clear();
    NiImageConverterBase::SetImageConverter(nullptr);
    if (g_installedImageDecoders)
    {
        plat::d3dx::SetImageDecoder(nullptr);
        g_installedImageDecoders = false;
    }
    NiFile::SetFileCreateFunc(nullptr);
    NiFile::SetFileAccessFunc(nullptr);
    NiShutdown();
    if (g_allocator != nullptr)
    {
        g_allocator->~QMLodestarAllocator();
        g_allocator = nullptr;
    }
    g_engineStarted = false;
}

bool IsEngineStarted()
{
    return g_engineStarted;
}
