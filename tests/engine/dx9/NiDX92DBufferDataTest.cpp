// Buffer data over recording surfaces: multisample values, the current-target cache, what can be
// presented, release and re-acquisition of swap-chain surfaces, and depth data that unbinds
// itself when destroyed.
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiPixelFormat.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

namespace
{
using namespace dx9test;

int s_liveFakes = 0;

// A back buffer whose description cannot be read.
class UnreadableSurface : public d3d::Surface
{
public:
    UnreadableSurface() { ++s_liveFakes; }
    d3d::Result GetDesc(d3d::SurfaceDesc&) const override { return d3d::kErrorInvalidCall; }
    d3d::Result LockRect(d3d::LockedRect&, const d3d::Rect*, uint32_t) override
    {
        return d3d::kErrorInvalidCall;
    }
    d3d::Result UnlockRect() override { return d3d::kErrorInvalidCall; }

protected:
    ~UnreadableSurface() override { --s_liveFakes; }
};

class UnreadableSwapChain : public d3d::SwapChain
{
public:
    UnreadableSwapChain() { ++s_liveFakes; }
    d3d::Result Present(const d3d::Rect*, const d3d::Rect*, void*, uint32_t) override { return d3d::kOk; }
    d3d::Result GetBackBuffer(uint32_t, d3d::Surface** surface) override
    {
        *surface = new UnreadableSurface;
        return d3d::kOk;
    }
    d3d::Result GetPresentParameters(d3d::PresentParameters&) const override { return d3d::kOk; }

protected:
    ~UnreadableSwapChain() override { --s_liveFakes; }
};

// A device whose additional swap chains can be switched to unreadable ones.
class SwitchingDevice : public d3d::RecordingDevice
{
public:
    using RecordingDevice::RecordingDevice;
    d3d::Result CreateAdditionalSwapChain(d3d::PresentParameters& parameters, d3d::SwapChain** chain) override
    {
        if (m_unreadable)
        {
            *chain = new UnreadableSwapChain;
            return d3d::kOk;
        }
        return RecordingDevice::CreateAdditionalSwapChain(parameters, chain);
    }
    bool m_unreadable = false;
};

class SwitchingDirect3D : public d3d::RecordingDirect3D
{
public:
    explicit SwitchingDirect3D(const d3d::AdapterProfile& profile)
        : RecordingDirect3D(profile), m_profile(profile)
    {
    }
    d3d::Result CreateDevice(uint32_t, d3d::DeviceType, void*, uint32_t, d3d::PresentParameters& parameters,
                             d3d::Device** device) override
    {
        *device = new SwitchingDevice(GetSharedLog(), m_profile, parameters);
        return d3d::kOk;
    }

private:
    d3d::AdapterProfile m_profile;
};

class NiDX92DBufferDataTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        Factory() = [] { return new SwitchingDirect3D(Profile()); };
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        Log().Clear();
    }
};

TEST(NiDX92DBufferDataMultisampleTest, EncodingKeepsSamplesHighAndQualityLow)
{
    struct Case
    {
        d3d::MultiSampleType type;
        uint32_t quality;
        uint16_t value;
    };
    const Case cases[] = {
        {d3d::MULTISAMPLE_NONMASKABLE, 3, 0xFF03},
        {d3d::MULTISAMPLE_NONE, 0, 0x0100},
        {d3d::MULTISAMPLE_4_SAMPLES, 0, 0x0400},
        {d3d::MULTISAMPLE_16_SAMPLES, 0x1FF, 0x10FF},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NiDX92DBufferData::EncodeMultisample(c.type, c.quality), c.value);
    }
    struct Decoded
    {
        uint32_t value;
        d3d::MultiSampleType type;
        uint32_t quality;
    };
    const Decoded decoded[] = {
        {0x0400, d3d::MULTISAMPLE_4_SAMPLES, 0},   {0x0100, d3d::MULTISAMPLE_NONE, 0},
        {0x0007, d3d::MULTISAMPLE_NONE, 7},        {0xFF03, d3d::MULTISAMPLE_NONMASKABLE, 3},
        {0x1102, d3d::MULTISAMPLE_NONMASKABLE, 2},
    };
    for (const Decoded& d : decoded)
    {
        d3d::MultiSampleType type = d3d::MULTISAMPLE_2_SAMPLES;
        uint32_t quality = 99;
        NiDX92DBufferData::DecodeMultisample(d.value, type, quality);
        EXPECT_EQ(type, d.type) << d.value;
        EXPECT_EQ(quality, d.quality) << d.value;
    }
}

TEST_F(NiDX92DBufferDataTest, TextureLevelsAreTargetsThatCannotBePresented)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(Device().CreateTexture(64, 32, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8, d3d::POOL_DEFAULT,
                                     &texture),
              d3d::kOk);
    Ni2DBuffer* buffer = nullptr;
    NiDX9TextureBufferData* data = NiDX9TextureBufferData::Create(texture, buffer);
    texture->Release();
    ASSERT_NE(data, nullptr);
    Ni2DBufferPtr hold = buffer;
    EXPECT_EQ(buffer->GetWidth(), 64u);
    EXPECT_EQ(buffer->GetHeight(), 32u);
    EXPECT_EQ(data->GetBuffer(), buffer);
    EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*buffer->GetPixelFormat()), d3d::FMT_A8R8G8B8);
    EXPECT_EQ(buffer->GetMSAAPref(), 0x0100u);
    EXPECT_TRUE(data->IsKindOf(&NiDX92DBufferData::ms_RTTI));
    EXPECT_FALSE(data->IsKindOf(&NiDX9OnscreenBufferData::ms_RTTI));
    EXPECT_FALSE(data->CanDisplayFrame());
    EXPECT_FALSE(data->DisplayFrame());

    // The same target twice is one device call; an index at the limit is refused without one.
    EXPECT_TRUE(data->SetRenderTarget(&Device(), 1));
    EXPECT_TRUE(data->SetRenderTarget(&Device(), 1));
    EXPECT_FALSE(data->SetRenderTarget(&Device(), NiDX92DBufferData::GetRenderTargetLimit()));
    EXPECT_EQ(Calls("SetRenderTarget").size(), 1u);
    EXPECT_FALSE(data->SetDepthTarget(&Device()));
    data->Shutdown();
    EXPECT_EQ(data->GetSurface(), nullptr);
    EXPECT_EQ(data->GetTexture(), nullptr);
    EXPECT_FALSE(data->SetRenderTarget(&Device(), 2));
    EXPECT_EQ(Calls("SetRenderTarget").size(), 1u);
    EXPECT_FALSE(data->Recreate(&Device()));
}

TEST_F(NiDX92DBufferDataTest, CubeFacesAndCallerSurfacesKeepTheirOwnReferences)
{
    d3d::CubeTexture* cube = nullptr;
    ASSERT_EQ(Device().CreateCubeTexture(16, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_X8R8G8B8, d3d::POOL_DEFAULT,
                                         &cube),
              d3d::kOk);
    Ni2DBuffer* face = nullptr;
    ASSERT_NE(NiDX9TextureBufferData::CreateCubeFace(cube, d3d::CUBEMAP_FACE_NEGATIVE_Z, face), nullptr);
    const Ni2DBufferPtr faceHold = face;
    EXPECT_EQ(cube->GetRefCount(), 2u);
    cube->Release();
    EXPECT_EQ(face->GetWidth(), 16u);

    d3d::Surface* depth = nullptr;
    ASSERT_EQ(
        Device().CreateDepthStencilSurface(32, 32, d3d::FMT_D16, d3d::MULTISAMPLE_NONE, 0, true, &depth),
        d3d::kOk);
    Ni2DBuffer* depthBuffer = nullptr;
    auto* depthData = NiDX9Direct3DDepthStencilBufferData::Create(depth, depthBuffer);
    ASSERT_NE(depthData, nullptr);
    const Ni2DBufferPtr depthHold = depthBuffer;
    EXPECT_TRUE(NiIsKindOf(&NiDepthStencilBuffer::ms_RTTI, depthBuffer));
    EXPECT_TRUE(NiDX9DepthStencilBufferData::HasValidDepthBuffer(depthData));
    EXPECT_FALSE(NiDX9DepthStencilBufferData::HasValidStencilBuffer(depthData));
    EXPECT_EQ(depth->GetRefCount(), 1u);

    // Data attached to an existing buffer takes that buffer as its owner.
    d3d::Surface* color = nullptr;
    ASSERT_EQ(Device().CreateRenderTarget(8, 8, d3d::FMT_R5G6B5, d3d::MULTISAMPLE_NONE, 0, false, &color),
              d3d::kOk);
    Ni2DBufferPtr existing = Ni2DBuffer::Create(8, 8);
    Ni2DBuffer* address = existing;
    auto* colorData = NiDX9Direct3DBufferData::Create(color, address);
    ASSERT_NE(colorData, nullptr);
    EXPECT_EQ(address, existing);
    EXPECT_EQ(existing->GetRendererData(), colorData);
    EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*existing->GetPixelFormat()), d3d::FMT_R5G6B5);
}

TEST_F(NiDX92DBufferDataTest, DestroyingBoundDepthDataUnbindsIt)
{
    Ni2DBuffer* buffer = nullptr;
    NiDX9ImplicitDepthStencilBufferData* data =
        NiDX9ImplicitDepthStencilBufferData::Create(&Device(), buffer);
    ASSERT_NE(data, nullptr);
    NiDepthStencilBufferPtr hold = static_cast<NiDepthStencilBuffer*>(buffer);
    EXPECT_EQ(NiDX92DBufferData::GetCurrentDepthTarget(), data->GetSurface());
    EXPECT_FALSE(data->DisplayFrame());
    hold = nullptr;
    // The default group's buffer data still holds the device's surface; the device has none bound.
    d3d::Surface* bound = nullptr;
    EXPECT_EQ(Device().GetDepthStencilSurface(&bound), d3d::kErrorNotAvailable);
    EXPECT_EQ(NiDX92DBufferData::GetCurrentDepthTarget(), nullptr);
    EXPECT_EQ(Calls("SetDepthStencilSurface"), (std::vector<std::string>{"SetDepthStencilSurface(null)"}));
}

TEST_F(NiDX92DBufferDataTest, ASwapChainWhoseBackBufferCannotBeReadReleasesEverything)
{
    auto& device = static_cast<SwitchingDevice&>(Device());
    int window = 0;
    ASSERT_TRUE(m_spRenderer->CreateWindowedFramebuffer(&window, 0x08, 0, 0, 1, 0, 0, 1, 1));
    auto* data = dynamic_cast<NiDX9SwapChainBufferData*>(
        m_spRenderer->GetSwapChainRenderTargetGroup(&window)->GetBufferRendererData(0));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->CanDisplayFrame());
    EXPECT_TRUE(data->DisplayFrame());
    EXPECT_EQ(Calls("SwapChain::Present").size(), 1u);

    device.m_unreadable = true;
    EXPECT_FALSE(data->Recreate(&device));
    EXPECT_EQ(data->GetSurface(), nullptr);
    EXPECT_EQ(data->GetSwapChain(), nullptr);
    EXPECT_EQ(s_liveFakes, 0);
    EXPECT_FALSE(data->DisplayFrame());

    // Creation over such a swap chain gives no data and leaves nothing alive.
    int other = 0;
    EXPECT_FALSE(m_spRenderer->CreateWindowedFramebuffer(&other, 0x08, 0, 0, 1, 0, 0, 1, 1));
    EXPECT_EQ(s_liveFakes, 0);

    device.m_unreadable = false;
    EXPECT_TRUE(data->Recreate(&device));
    EXPECT_NE(data->GetSurface(), nullptr);
}
} // namespace
