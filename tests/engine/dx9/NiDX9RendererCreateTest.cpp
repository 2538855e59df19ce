// Renderer creation over recording adapters: the shell's creation, device kinds and their
// fallback, presentation parameter rules, every creation failure text, driver text and flags, and
// the process-wide image decoders that live renderers hold.
#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "engine/dx9/NiDX9SystemDesc.h"
#include "platform/d3dx/ImageDecoder.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <cstring>
#include <memory>
#include <thread>

namespace
{
using namespace dx9test;
using NiDX9RendererCreateTest = DX9RendererTest;

// An adapter object whose device creation fails while the behaviour has any of the flags.
class RefusingDirect3D : public d3d::RecordingDirect3D
{
public:
    RefusingDirect3D(const d3d::AdapterProfile& profile, uint32_t refusedFlags)
        : RecordingDirect3D(profile), m_refusedFlags(refusedFlags)
    {
    }
    d3d::Result CreateDevice(uint32_t adapter, d3d::DeviceType type, void* window, uint32_t flags,
                             d3d::PresentParameters& parameters, d3d::Device** device) override
    {
        if ((flags & m_refusedFlags) != 0 || m_refusedFlags == ~0u)
        {
            GetLog().Add("CreateDevice", std::to_string(type) + ", " + std::to_string(flags) + " refused");
            *device = nullptr;
            return d3d::kErrorNotAvailable;
        }
        return RecordingDirect3D::CreateDevice(adapter, type, window, flags, parameters, device);
    }

private:
    uint32_t m_refusedFlags;
};

class NoAdapterDirect3D : public d3d::RecordingDirect3D
{
public:
    using RecordingDirect3D::RecordingDirect3D;
    uint32_t GetAdapterCount() const override { return 0; }
};

class NoHardwareCapsDirect3D : public d3d::RecordingDirect3D
{
public:
    using RecordingDirect3D::RecordingDirect3D;
    d3d::Result GetDeviceCaps(uint32_t adapter, d3d::DeviceType type, d3d::Caps& caps) const override
    {
        return type == d3d::DEVTYPE_HAL ? d3d::kErrorNotAvailable
                                        : RecordingDirect3D::GetDeviceCaps(adapter, type, caps);
    }
};

class NullDeviceDirect3D : public d3d::RecordingDirect3D
{
public:
    using RecordingDirect3D::RecordingDirect3D;
    d3d::Result CreateDevice(uint32_t, d3d::DeviceType, void*, uint32_t, d3d::PresentParameters&,
                             d3d::Device** device) override
    {
        *device = nullptr;
        return d3d::kOk;
    }
};

class NoCapsDevice : public d3d::RecordingDevice
{
public:
    using RecordingDevice::RecordingDevice;
    d3d::Result GetDeviceCaps(d3d::Caps&) const override { return d3d::kErrorNotAvailable; }
};

class NoCapsDeviceDirect3D : public d3d::RecordingDirect3D
{
public:
    explicit NoCapsDeviceDirect3D(const d3d::AdapterProfile& profile)
        : RecordingDirect3D(profile), m_profile(profile)
    {
    }
    d3d::Result CreateDevice(uint32_t, d3d::DeviceType, void*, uint32_t, d3d::PresentParameters& parameters,
                             d3d::Device** device) override
    {
        *device = new NoCapsDevice(GetSharedLog(), m_profile, parameters);
        return d3d::kOk;
    }

private:
    d3d::AdapterProfile m_profile;
};

// Full screen works for no display format: every full-screen half of the tables stays empty.
class WindowOnlyDirect3D : public d3d::RecordingDirect3D
{
public:
    using RecordingDirect3D::RecordingDirect3D;
    d3d::Result CheckDeviceType(uint32_t adapter, d3d::DeviceType type, d3d::Format display, d3d::Format back,
                                bool windowed) const override
    {
        return windowed ? RecordingDirect3D::CheckDeviceType(adapter, type, display, back, windowed)
                        : d3d::kErrorNotAvailable;
    }
};

TEST_F(NiDX9RendererCreateTest, ShellCreationGivesALockable32BitBufferWithDepthAndStencil)
{
    NiDX9Renderer* renderer = CreateRenderer(0x28, 0, 1);
    ASSERT_NE(renderer, nullptr) << NiDX9Renderer::GetLastErrorString();
    EXPECT_EQ(NiRenderer::GetRenderer(), renderer);
    EXPECT_EQ(NiDX9Renderer::GetDX9Renderer(), renderer);

    uint32_t values[12] = {};
    void* deviceWindow = nullptr;
    void* focusWindow = nullptr;
    renderer->GetCreationParameters(values[0], values[1], values[2], deviceWindow, focusWindow, values[3],
                                    values[4], values[5], values[6], values[7], values[8], values[9],
                                    values[10], values[11]);
    const uint32_t expected[12] = {1024, 1024, 0x28, 0, 0, 0, 0, 1, 0, 1, 1, 0};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(values[i], expected[i]) << "value " << i;
    }
    EXPECT_EQ(deviceWindow, Window());
    EXPECT_EQ(focusWindow, Window());

    const d3d::PresentParameters& sent = Device().GetPresentParameters();
    EXPECT_EQ(sent.backBufferWidth, 1024u);
    EXPECT_EQ(sent.backBufferHeight, 1024u);
    EXPECT_EQ(sent.backBufferFormat, d3d::FMT_X8R8G8B8);
    EXPECT_EQ(sent.autoDepthStencilFormat, d3d::FMT_D24S8);
    EXPECT_TRUE(sent.enableAutoDepthStencil);
    EXPECT_TRUE(sent.windowed);
    EXPECT_EQ(sent.flags, d3d::PRESENTFLAG_LOCKABLE_BACKBUFFER);
    EXPECT_EQ(sent.presentationInterval, d3d::PRESENT_INTERVAL_ONE);
    EXPECT_EQ(sent.swapEffect, d3d::SWAPEFFECT_DISCARD);
    EXPECT_EQ(sent.backBufferCount, 1u);
    EXPECT_EQ(sent.fullScreenRefreshRate, 0u);
    EXPECT_EQ(Calls("CreateDevice"), (std::vector<std::string>{"CreateDevice(0, 1, 0x54, 1024, 1024, 22)"}));

    EXPECT_STREQ(renderer->GetDriverInfo(), "Substitute Adapter (HAL-PURE MT HWVP)");
    EXPECT_EQ(renderer->GetFlags(), NiRenderer::CAPS_NONPOW2_TEXT | NiRenderer::CAPS_HARDWARESKINNING);
    EXPECT_EQ(renderer->GetAdapterFormat(), d3d::FMT_X8R8G8B8);
    EXPECT_EQ(renderer->GetMaxBuffersPerRenderTargetGroup(), 4u);
    EXPECT_TRUE(renderer->GetIndependentBufferBitDepths());

    Ni2DBuffer* back = renderer->GetDefaultBackBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 1024u);
    EXPECT_EQ(back->GetHeight(), 1024u);
    NiDepthStencilBuffer* depth = renderer->GetDefaultDepthStencilBuffer();
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(depth->GetPixelFormat(), nullptr);
    EXPECT_EQ(depth->GetPixelFormat()->GetBits(NiPixelFormat::COMP_DEPTH), 24u);
    EXPECT_EQ(depth->GetPixelFormat()->GetBits(NiPixelFormat::COMP_STENCIL), 8u);
    EXPECT_EQ(renderer->GetSwapChainRenderTargetGroup(Window()), renderer->GetDefaultRenderTargetGroup());
    EXPECT_EQ(renderer->GetDefaultMaterial(), renderer->GetInitialDefaultMaterial());
}

TEST_F(NiDX9RendererCreateTest, HardwareKindsFallBackInOrderAndNeverReachTheReferenceDevice)
{
    struct Case
    {
        uint32_t kind;
        std::vector<std::string> tried;
    };
    const Case cases[] = {
        {0, {"1, 84 refused", "1, 68 refused", "1, 132 refused", "1, 36 refused"}},
        {2, {"1, 132 refused", "1, 36 refused"}},
        {3, {"1, 36 refused"}},
        {4, {"2, 36 refused"}},
        {5, {"2, 68 refused", "2, 132 refused"}},
    };
    for (const Case& c : cases)
    {
        Factory() = [] { return new RefusingDirect3D(Profile(), ~0u); };
        RestartLibrary();
        EXPECT_EQ(CreateRenderer(0x28, c.kind), nullptr) << "kind " << c.kind;
        std::vector<std::string> tried;
        for (const d3d::RecordedCall& call : Log().GetCalls())
        {
            if (call.name == "CreateDevice")
            {
                tried.push_back(call.arguments);
            }
        }
        EXPECT_EQ(tried, c.tried) << "kind " << c.kind;
    }
    EXPECT_STREQ(NiDX9Renderer::GetLastErrorString(), "Creation failed: Could not create reference device");
}

TEST_F(NiDX9RendererCreateTest, APureDeviceThatFailsFallsBackToHardwareVertexProcessing)
{
    Factory() = [] { return new RefusingDirect3D(Profile(), d3d::CREATE_PUREDEVICE); };
    NiDX9Renderer* renderer = CreateRenderer(0x28, 0);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetBehaviorFlags(),
              d3d::CREATE_HARDWARE_VERTEXPROCESSING | d3d::CREATE_MULTITHREADED);
    EXPECT_STREQ(renderer->GetDriverInfo(), "Substitute Adapter (HAL- MT HWVP)");
}

TEST_F(NiDX9RendererCreateTest, BehaviourTextFollowsTheKind)
{
    struct Case
    {
        uint32_t useFlags;
        uint32_t kind;
        const char* behaviour;
        const char* driver;
    };
    const Case cases[] = {
        {0x20, 1, " MT HWVP", "Substitute Adapter (HAL- MT HWVP)"},
        {0x08, 2, " MIXVP", "Substitute Adapter (HAL- MIXVP)"},
        {0x08, 3, " SWVP", "Substitute Adapter (HAL- SWVP)"},
        {0x48, 4, " SWVP", "Substitute Adapter (REF- SWVP)"},
    };
    for (const Case& c : cases)
    {
        NiDX9Renderer* renderer = CreateRenderer(c.useFlags, c.kind);
        ASSERT_NE(renderer, nullptr) << c.kind;
        EXPECT_STREQ(renderer->GetBehaviorString(), c.behaviour);
        EXPECT_STREQ(renderer->GetDriverInfo(), c.driver);
        m_spRenderer = nullptr;
    }
}

TEST_F(NiDX9RendererCreateTest, EveryCreationFailureLeavesItsText)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        uint32_t useFlags;
        uint32_t kind;
        const char* text;
    };
    const Case cases[] = {
        {"no adapter object", [] { NiDX9Renderer::SetDirect3DEntryPoint(&NoDirect3D); }, 0x28, 0,
         "Creation failed: Could not initialize DirectX9"},
        {"kind outside 0-6", [] {}, 0x28, 7, "Creation failed: Invalid 3D device type"},
        {"no adapter", [] { Factory() = [] { return new NoAdapterDirect3D(Profile()); }; }, 0x28, 0,
         "Creation failed: Invalid Adapter"},
        {"hardware capabilities unreadable",
         [] { Factory() = [] { return new NoHardwareCapsDirect3D(Profile()); }; }, 0x28, 0,
         "Creation failed: Invalid 3D device type"},
        {"no 32-bit display format",
         []
         {
             std::erase_if(Profile().modes,
                           [](const d3d::DisplayMode& mode) { return mode.format != d3d::FMT_R5G6B5; });
             Profile().desktopMode.format = d3d::FMT_R5G6B5;
         },
         0x28, 0, "Creation failed: Could not find desired framebuffer format"},
        {"no depth format", [] { Profile().depthStencilFormats.clear(); }, 0x28, 0,
         "Creation failed: Could not find desired depth/stencil format"},
        {"depth formats usable only in a window",
         [] { Factory() = [] { return new WindowOnlyDirect3D(Profile()); }; }, 0x28, 0,
         "Creation failed: Could not find desired depth/stencil format"},
        {"full screen without a 1024x1024 mode", [] {}, 0x2C, 0,
         "Creation failed: Could not match desired fullscreen mode"},
        {"reference device refused", [] { Factory() = [] { return new RefusingDirect3D(Profile(), ~0u); }; },
         0x28, 4, "Creation failed: Could not create reference device"},
        {"device made without an object",
         [] { Factory() = [] { return new NullDeviceDirect3D(Profile()); }; }, 0x28, 0,
         "Creation failed: Could not create hardware device"},
        {"device capabilities unreadable",
         [] { Factory() = [] { return new NoCapsDeviceDirect3D(Profile()); }; }, 0x28, 0,
         "Creation failed: Could not query device caps"},
        {"one texture stage", [] { Profile().caps.maxTextureBlendStages = 1; }, 0x28, 0,
         "Creation failed: Device does not support single-pass multi-texture"},
        {"one simultaneous texture", [] { Profile().caps.maxSimultaneousTextures = 1; }, 0x28, 0,
         "Creation failed: Device does not support single-pass multi-texture"},
    };
    for (const Case& c : cases)
    {
        Profile() = d3d::AdapterProfile::MakeDefault();
        Factory() = nullptr;
        NiDX9Renderer::SetDirect3DEntryPoint(&EntryPoint);
        RestartLibrary();
        c.arrange();
        EXPECT_EQ(CreateRenderer(c.useFlags, c.kind), nullptr) << c.name;
        EXPECT_STREQ(NiDX9Renderer::GetLastErrorString(), c.text) << c.name;
        EXPECT_EQ(NiRenderer::GetRenderer(), nullptr) << c.name;
    }
}

TEST_F(NiDX9RendererCreateTest, CapabilitiesGiveTheRendererFlagsAndLimits)
{
    struct Case
    {
        const char* name;
        uint32_t textureCaps;
        uint32_t blendMatrices;
        uint32_t kind;
        uint32_t flags;
        uint32_t maxBlendMatrices;
    };
    const Case cases[] = {
        {"any size, four matrices", 0, 4, 0, 0xA, 4},
        {"powers of two only", d3d::PTEXTURECAPS_POW2, 4, 0, 0x2, 4},
        {"conditional sizes, two matrices", d3d::PTEXTURECAPS_POW2 | d3d::PTEXTURECAPS_NONPOW2CONDITIONAL, 2,
         0, 0x4, 2},
        {"software vertex processing counts four matrices", d3d::PTEXTURECAPS_POW2, 0, 3, 0x2, 4},
        {"mixed vertex processing keeps the device's", d3d::PTEXTURECAPS_POW2, 0, 2, 0x0, 0},
    };
    for (const Case& c : cases)
    {
        Profile() = d3d::AdapterProfile::MakeDefault();
        Profile().caps.textureCaps = c.textureCaps;
        Profile().caps.maxVertexBlendMatrices = c.blendMatrices;
        RestartLibrary();
        NiDX9Renderer* renderer = CreateRenderer(0x28, c.kind);
        ASSERT_NE(renderer, nullptr) << c.name;
        EXPECT_EQ(renderer->GetFlags(), c.flags) << c.name;
        EXPECT_EQ(renderer->GetMaxVertexBlendMatrices(), c.maxBlendMatrices) << c.name;
        m_spRenderer = nullptr;
    }
}

TEST_F(NiDX9RendererCreateTest, TextureDefaultsFollowTheSupportedFormats)
{
    Profile().textureFormats = {d3d::FMT_X8R8G8B8, d3d::FMT_A8R8G8B8, d3d::FMT_DXT1};
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    const NiDX9TextureData::FormatTable& table = renderer->GetTextureFormatTable(0);
    EXPECT_EQ(table[1], nullptr);
    ASSERT_NE(table[2], nullptr);
    EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*table[2]), d3d::FMT_X8R8G8B8);
    ASSERT_NE(table[8], nullptr);
    EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*table[8]), d3d::FMT_DXT1);
    // R5G6B5 and X1R5G5B5 are missing, so X8R8G8B8 is the default.
    EXPECT_EQ(renderer->GetDefaultTextureFormat(0), table[2]);
    NiPixelData* defaultTexture = renderer->GetDefaultTextureData(0);
    ASSERT_NE(defaultTexture, nullptr);
    EXPECT_EQ(defaultTexture->GetWidth(), 4u);
    EXPECT_EQ(defaultTexture->GetPixels()[0], 0xFF);
    NiSourceTexture* clipper = renderer->GetClipperTexture();
    ASSERT_NE(clipper, nullptr);

    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::HIGH_COLOR_16;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::NONE;
    EXPECT_EQ(renderer->FindClosestPixelFormat(prefs), table[2]);
}

TEST_F(NiDX9RendererCreateTest, WithoutADefaultTextureFormatCreationFails)
{
    Profile().textureFormats = {d3d::FMT_DXT1, d3d::FMT_L8};
    EXPECT_EQ(CreateRenderer(), nullptr);
}

TEST_F(NiDX9RendererCreateTest, WindowedFramebufferParametersFollowThePresentationRules)
{
    Profile().multiSampleTypes = {d3d::MULTISAMPLE_NONE, d3d::MULTISAMPLE_2_SAMPLES};
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    struct Case
    {
        const char* name;
        uint32_t backBufferCount;
        uint32_t swapEffect;
        uint32_t interval;
        uint32_t mode;
        uint32_t sentCount;
        d3d::SwapEffect sentSwap;
        uint32_t sentInterval;
        uint32_t sentFlags;
        d3d::MultiSampleType sentSamples;
    };
    const Case cases[] = {
        {"no back buffer is sent as one", 0, 2, 1, NiDX9Renderer::FBMODE_LOCKABLE, 1, d3d::SWAPEFFECT_FLIP,
         d3d::PRESENT_INTERVAL_ONE, d3d::PRESENTFLAG_LOCKABLE_BACKBUFFER, d3d::MULTISAMPLE_NONE},
        {"five back buffers are sent as three", 5, 3, 0, NiDX9Renderer::FBMODE_DEFAULT, 3,
         d3d::SWAPEFFECT_COPY, d3d::PRESENT_INTERVAL_IMMEDIATE, 0, d3d::MULTISAMPLE_NONE},
        {"interval two in a window is immediate", 1, 0, 2, NiDX9Renderer::FBMODE_DEFAULT, 1,
         d3d::SWAPEFFECT_DISCARD, d3d::PRESENT_INTERVAL_IMMEDIATE, 0, d3d::MULTISAMPLE_NONE},
        {"multisampling discards and is never lockable", 1, 2, 1, 1u << 16, 1, d3d::SWAPEFFECT_DISCARD,
         d3d::PRESENT_INTERVAL_ONE, 0, d3d::MULTISAMPLE_2_SAMPLES},
        {"an unsupported sample count is dropped", 1, 0, 1, 3u << 16, 1, d3d::SWAPEFFECT_DISCARD,
         d3d::PRESENT_INTERVAL_ONE, 0, d3d::MULTISAMPLE_NONE},
    };
    int windows[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        ASSERT_TRUE(renderer->CreateWindowedFramebuffer(&windows[i], 0x08, NiDX9Renderer::FBFMT_UNKNOWN, 0,
                                                        c.backBufferCount, c.swapEffect, 0, c.interval,
                                                        c.mode))
            << c.name;
        NiRenderTargetGroup* group = renderer->GetSwapChainRenderTargetGroup(&windows[i]);
        ASSERT_NE(group, nullptr) << c.name;
        auto* data = dynamic_cast<NiDX9SwapChainBufferData*>(group->GetBufferRendererData(0));
        ASSERT_NE(data, nullptr) << c.name;
        d3d::PresentParameters sent;
        ASSERT_EQ(data->GetSwapChain()->GetPresentParameters(sent), d3d::kOk);
        EXPECT_EQ(sent.backBufferCount, c.sentCount) << c.name;
        EXPECT_EQ(sent.swapEffect, c.sentSwap) << c.name;
        EXPECT_EQ(sent.presentationInterval, c.sentInterval) << c.name;
        EXPECT_EQ(sent.flags, c.sentFlags) << c.name;
        EXPECT_EQ(sent.multiSampleType, c.sentSamples) << c.name;
        EXPECT_EQ(sent.deviceWindow, &windows[i]) << c.name;
        // The window's size is the swap chain's.
        EXPECT_EQ(group->GetWidth(0), 1024u) << c.name;
        EXPECT_EQ(group->GetHeight(0), 768u) << c.name;
        EXPECT_NE(group->GetDepthStencilBuffer(), nullptr) << c.name;
    }
    // A window that has a swap chain keeps it.
    EXPECT_TRUE(renderer->CreateWindowedFramebuffer(&windows[0], 0x08, 0, 0, 1, 0, 0, 1, 1));
    EXPECT_EQ(Calls("CreateAdditionalSwapChain").size(), std::size(cases));
}

TEST_F(NiDX9RendererCreateTest, DestroyingAWindowFramebufferLeavesTheDefaultGroup)
{
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    int window = 0;
    ASSERT_TRUE(renderer->CreateWindowedFramebuffer(&window, 0x08, 0, 0, 1, 0, 0, 1, 1));
    renderer->DestroyWindowedFramebuffer(Window());
    EXPECT_EQ(renderer->GetSwapChainRenderTargetGroup(Window()), renderer->GetDefaultRenderTargetGroup());
    renderer->DestroyWindowedFramebuffer(&window);
    EXPECT_EQ(renderer->GetSwapChainRenderTargetGroup(&window), nullptr);
    renderer->DestroyWindowedFramebuffer(nullptr);
}

TEST_F(NiDX9RendererCreateTest, DestructionLeavesNoDeviceObjectAlive)
{
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    int window = 0;
    ASSERT_TRUE(renderer->CreateWindowedFramebuffer(&window, 0x08, 0, 0, 1, 0, 0, 1, 1));
    NiDepthStencilBufferPtr extra = NiDepthStencilBuffer::Create(
        256, 256, renderer->GetDefaultDepthStencilBuffer()->GetPixelFormat(), 0x100);
    ASSERT_NE(extra, nullptr);
    d3d::RecordingDevice& device = Device();
    device.AddRef();
    EXPECT_GT(device.GetLiveDefaultPoolResources(), 0u);
    extra = nullptr;
    m_spRenderer = nullptr;
    EXPECT_EQ(NiRenderer::GetRenderer(), nullptr);
    EXPECT_EQ(device.GetLiveDefaultPoolResources(), 0u);
    EXPECT_EQ(device.GetRefCount(), 1u);
    device.Release();
}

// A decoder of someone else's: creation leaves it installed and so does destruction.
class ForeignDecoder final : public plat::d3dx::ImageDecoder
{
public:
    bool ReadInfo(const void*, size_t, plat::d3dx::ImageInfo&) override { return false; }
    bool Decode(const void*, size_t, plat::d3dx::DecodedImage&) override { return false; }
};

TEST_F(NiDX9RendererCreateTest, TheLastRendererToGoTakesBackTheImageDecodersItsCreationInstalled)
{
    ASSERT_EQ(plat::d3dx::GetImageDecoder(), nullptr);
    NiDX9RendererPtr first = NiDX9Renderer::Create(0x28, Window(), Window(), 0, 1);
    ASSERT_NE(first, nullptr);
    const std::shared_ptr<plat::d3dx::ImageDecoder> installed = plat::d3dx::GetImageDecoder();
    ASSERT_NE(installed, nullptr);
    EXPECT_NE(dynamic_cast<NiDX9ImageDecoders*>(installed.get()), nullptr);
    NiDX9RendererPtr second = NiDX9Renderer::Create(0x28, Window(), Window(), 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), installed);
    // The second renderer still needs them.
    first = nullptr;
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), installed);
    second = nullptr;
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), nullptr);

    // A failed creation installs nothing.
    NiDX9Renderer::SetDirect3DEntryPoint(&NoDirect3D);
    RestartLibrary();
    EXPECT_EQ(CreateRenderer(), nullptr);
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), nullptr);
}

TEST_F(NiDX9RendererCreateTest, AnImageDecoderInstalledBeforeCreationStaysItsOwners)
{
    const auto theirs = std::make_shared<ForeignDecoder>();
    plat::d3dx::SetImageDecoder(theirs);
    ASSERT_NE(CreateRenderer(), nullptr);
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), theirs);
    m_spRenderer = nullptr;
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), theirs);
    plat::d3dx::SetImageDecoder(nullptr);
}
} // namespace

namespace
{
class NamelessDirect3D : public d3d::RecordingDirect3D
{
public:
    using RecordingDirect3D::RecordingDirect3D;
    d3d::Result GetAdapterIdentifier(uint32_t, uint32_t, d3d::AdapterIdentifier&) const override
    {
        return d3d::kErrorInvalidCall;
    }
};

TEST_F(NiDX9RendererCreateTest, AnUnreadableAdapterIdentifierGivesAnEmptyDriverText)
{
    Factory() = [] { return new NamelessDirect3D(Profile()); };
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(renderer->GetDriverInfo(), "");
    EXPECT_TRUE(renderer->IsPostPixelShaderBlendingFormat(d3d::FMT_A8R8G8B8));
    EXPECT_FALSE(renderer->IsPostPixelShaderBlendingFormat(d3d::FMT_P8));
}
} // namespace

namespace
{
// Refuses the first device creation after raising the back-buffer count, as a driver may.
class CountChangingDirect3D : public d3d::RecordingDirect3D
{
public:
    using RecordingDirect3D::RecordingDirect3D;
    d3d::Result CreateDevice(uint32_t adapter, d3d::DeviceType type, void* window, uint32_t flags,
                             d3d::PresentParameters& parameters, d3d::Device** device) override
    {
        if (m_first)
        {
            m_first = false;
            parameters.backBufferCount = 2;
            GetLog().Add("CreateDevice", "count changed");
            *device = nullptr;
            return d3d::kErrorInvalidCall;
        }
        return RecordingDirect3D::CreateDevice(adapter, type, window, flags, parameters, device);
    }

private:
    bool m_first = true;
};

TEST_F(NiDX9RendererCreateTest, AChangedBackBufferCountIsTriedOnceMoreWithTheSameKind)
{
    Factory() = [] { return new CountChangingDirect3D(Profile()); };
    NiDX9Renderer* renderer = CreateRenderer(0x28, 0);
    ASSERT_NE(renderer, nullptr);
    const std::vector<std::string> created = Calls("CreateDevice");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1], "CreateDevice(0, 1, 0x54, 1024, 1024, 22)");
    EXPECT_EQ(Device().GetPresentParameters().backBufferCount, 2u);
}

TEST_F(NiDX9RendererCreateTest, TheSystemDescriptionIsBuiltOnceAcrossThreads)
{
    std::vector<const NiDX9SystemDesc*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        threads.emplace_back([&seen, i] { seen[i] = NiDX9Renderer::GetSystemDesc(); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (const NiDX9SystemDesc* desc : seen)
    {
        EXPECT_EQ(desc, seen[0]);
    }
}
} // namespace
