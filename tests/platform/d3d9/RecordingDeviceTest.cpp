// The recording Direct3D 9 substitute: the adapter profile, device creation, the call log with
// arguments, resources whose storage round-trips, scenes, lost devices and the reset rule.
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3d9/D3D9States.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace d3d = plat::d3d9;

namespace
{
class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_direct3D = d3d::CreateRecordingDirect3D(32);
        ASSERT_NE(m_direct3D, nullptr);
        m_parameters.backBufferWidth = 800;
        m_parameters.backBufferHeight = 600;
        m_parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
        m_parameters.enableAutoDepthStencil = true;
        m_parameters.autoDepthStencilFormat = d3d::FMT_D24S8;
        d3d::Device* device = nullptr;
        ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, m_parameters, &device),
                  d3d::kOk);
        m_device = static_cast<d3d::RecordingDevice*>(device);
    }
    void TearDown() override
    {
        if (m_device != nullptr)
        {
            m_device->Release();
        }
        m_direct3D->Release();
    }

    d3d::Direct3D* m_direct3D = nullptr;
    d3d::RecordingDevice* m_device = nullptr;
    d3d::PresentParameters m_parameters;
};

TEST_F(RecordingDeviceTest, TheScissorRectangleIsLoggedAndFollowsTargetZero)
{
    d3d::Rect rect;
    m_device->GetScissorRect(rect);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
    EXPECT_EQ(m_device->SetScissorRect(d3d::Rect{1, 2, 3, 4}), d3d::kOk);
    EXPECT_EQ(m_device->SetScissorRect(d3d::Rect{5, 2, 3, 4}), d3d::kErrorInvalidCall);
    m_device->GetScissorRect(rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);
    const std::vector<std::string> expected{"SetScissorRect(1, 2, 3, 4)", "SetScissorRect(5, 2, 3, 4)"};
    EXPECT_EQ(m_device->GetLog().Find("SetScissorRect"), expected);
    // Setting target 0 gives the whole target back.
    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, &back), d3d::kOk);
    ASSERT_EQ(m_device->SetRenderTarget(0, back), d3d::kOk);
    back->Release();
    m_device->GetScissorRect(rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 800);
}

TEST_F(RecordingDeviceTest, ClipPlanesAreLoggedKeptAndLimitedByTheCaps)
{
    const float plane[4] = {1, 0, -1, 0.5f};
    EXPECT_EQ(m_device->SetClipPlane(5, plane), d3d::kOk);
    EXPECT_EQ(m_device->SetClipPlane(6, plane), d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->SetClipPlane(0, nullptr), d3d::kErrorInvalidCall);
    float back[4] = {};
    ASSERT_EQ(m_device->GetClipPlane(5, back), d3d::kOk);
    EXPECT_EQ(back[2], -1.0f);
    EXPECT_EQ(back[3], 0.5f);
    EXPECT_EQ(m_device->GetClipPlane(6, back), d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->GetLog().Find("SetClipPlane").size(), 3u);
}

TEST_F(RecordingDeviceTest, VertexSamplersFollowTheSixteenStages)
{
    EXPECT_EQ(m_device->SetTexture(15, nullptr), d3d::kOk);
    EXPECT_EQ(m_device->SetTexture(16, nullptr), d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->SetTexture(d3d::kVertexSamplerFirst + 3, nullptr), d3d::kOk);
    EXPECT_EQ(m_device->SetTexture(d3d::kVertexSamplerFirst + 4, nullptr), d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->SetSamplerState(d3d::kVertexSamplerFirst, d3d::SAMP_MINFILTER, 2), d3d::kOk);
    EXPECT_EQ(m_device->SetSamplerState(256, d3d::SAMP_MINFILTER, 2), d3d::kErrorInvalidCall);
}

TEST(RecordingDirect3D, OnlyTheKnownSdkVersionIsServed)
{
    EXPECT_EQ(d3d::CreateRecordingDirect3D(31), nullptr);
    d3d::Direct3D* direct3D = d3d::CreateRecordingDirect3D(32);
    ASSERT_NE(direct3D, nullptr);
    EXPECT_EQ(direct3D->Release(), 0u);
}

TEST(RecordingDirect3D, TheDefaultProfileDescribesOneShaderModelThreeAdapter)
{
    d3d::RecordingDirect3D direct3D;
    EXPECT_EQ(direct3D.GetAdapterCount(), 1u);
    d3d::AdapterIdentifier identifier;
    ASSERT_EQ(direct3D.GetAdapterIdentifier(0, 0, identifier), d3d::kOk);
    EXPECT_STREQ(identifier.description, "Substitute Adapter");
    EXPECT_NE(direct3D.GetAdapterIdentifier(1, 0, identifier), d3d::kOk);

    EXPECT_EQ(direct3D.GetAdapterModeCount(0, d3d::FMT_X8R8G8B8), 5u);
    EXPECT_EQ(direct3D.GetAdapterModeCount(0, d3d::FMT_A1R5G5B5), 0u);
    d3d::DisplayMode mode;
    ASSERT_EQ(direct3D.EnumAdapterModes(0, d3d::FMT_R5G6B5, 4, mode), d3d::kOk);
    EXPECT_EQ(mode.width, 1920u);
    EXPECT_NE(direct3D.EnumAdapterModes(0, d3d::FMT_R5G6B5, 5, mode), d3d::kOk);

    d3d::Caps caps;
    ASSERT_EQ(direct3D.GetDeviceCaps(0, d3d::DEVTYPE_REF, caps), d3d::kOk);
    EXPECT_EQ(caps.deviceType, d3d::DEVTYPE_REF);
    EXPECT_EQ(caps.pixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(caps.numSimultaneousRTs, 4u);

    EXPECT_EQ(direct3D.CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, d3d::USAGE_DEPTHSTENCIL,
                                         d3d::RTYPE_SURFACE, d3d::FMT_D24S8),
              d3d::kOk);
    EXPECT_NE(direct3D.CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, d3d::USAGE_DEPTHSTENCIL,
                                         d3d::RTYPE_SURFACE, d3d::FMT_D15S1),
              d3d::kOk);
    EXPECT_EQ(direct3D.CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0, d3d::RTYPE_TEXTURE,
                                         d3d::FMT_DXT5),
              d3d::kOk);
    uint32_t quality = 7;
    EXPECT_NE(direct3D.CheckDeviceMultiSampleType(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, true,
                                                  d3d::MULTISAMPLE_4_SAMPLES, &quality),
              d3d::kOk);
    EXPECT_EQ(quality, 0u);
    EXPECT_EQ(direct3D.CheckDepthStencilMatch(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, d3d::FMT_A8R8G8B8,
                                              d3d::FMT_D16),
              d3d::kOk);
}

TEST(RecordingDirect3D, TheVideoMemoryIsTheProfilesAndNoneByDefault)
{
    uint64_t bytes = 1;
    EXPECT_FALSE(d3d::RecordingDirect3D().GetAdapterVideoMemory(0, bytes));
    EXPECT_EQ(bytes, 0u);
    d3d::AdapterProfile profile = d3d::AdapterProfile::MakeDefault();
    profile.videoMemoryBytes = uint64_t{512} << 20;
    const d3d::RecordingDirect3D direct3D(profile);
    EXPECT_TRUE(direct3D.GetAdapterVideoMemory(0, bytes));
    EXPECT_EQ(bytes, uint64_t{512} << 20);
    EXPECT_FALSE(direct3D.GetAdapterVideoMemory(1, bytes));
}

TEST(RecordingDirect3D, DeviceCreationCanBeMadeToFailAndFillsAnEmptySize)
{
    d3d::RecordingDirect3D direct3D;
    d3d::PresentParameters parameters;
    d3d::Device* device = nullptr;
    direct3D.SetCreateDeviceResult(d3d::kErrorNotAvailable);
    EXPECT_EQ(direct3D.CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, parameters, &device),
              d3d::kErrorNotAvailable);
    EXPECT_EQ(device, nullptr);
    direct3D.SetCreateDeviceResult(d3d::kOk);
    ASSERT_EQ(direct3D.CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, parameters, &device), d3d::kOk);
    EXPECT_EQ(parameters.backBufferWidth, 1024u);
    EXPECT_EQ(parameters.backBufferFormat, d3d::FMT_X8R8G8B8);
    EXPECT_EQ(direct3D.GetLog().Count("CreateDevice"), 2u);
    EXPECT_EQ(direct3D.GetLog().GetCalls()[0].ToString(), "CreateDevice(0, 1, 0x44, 0, 0, 0)");
    device->Release();
}

TEST_F(RecordingDeviceTest, EveryCallIsLoggedWithItsArguments)
{
    m_device->GetLog().Clear();
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    const d3d::Rect area{10, 20, 30, 40};
    EXPECT_EQ(m_device->Clear(1, &area, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF336699u, 1.0f, 0),
              d3d::kOk);
    EXPECT_EQ(m_device->SetRenderState(27, 1), d3d::kOk);
    EXPECT_EQ(m_device->SetTextureStageState(0, 1, 4), d3d::kOk);
    EXPECT_EQ(m_device->SetSamplerState(0, 1, 3), d3d::kOk);
    const float constants[8] = {1, 2, 3, 4, 0.5f, 0, 0, 1};
    EXPECT_EQ(m_device->SetVertexShaderConstantF(4, constants, 2), d3d::kOk);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, 0, 0, 3, 0, 1), d3d::kOk);
    EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_LINELIST, 2, 5), d3d::kOk);
    ASSERT_EQ(m_device->EndScene(), d3d::kOk);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr), d3d::kOk);

    std::vector<std::string> lines;
    for (const d3d::RecordedCall& call : m_device->GetLog().GetCalls())
    {
        lines.push_back(call.ToString());
    }
    const std::vector<std::string> expected = {
        "BeginScene()",
        "Clear(1, {10 20 30 40}, 0x3, 0xFF336699, 1, 0)",
        "SetRenderState(27, 1)",
        "SetTextureStageState(0, 1, 4)",
        "SetSamplerState(0, 1, 3)",
        "SetVertexShaderConstantF(4, [1 2 3 4 0.5 0 0 1], 2)",
        "DrawIndexedPrimitive(4, 0, 0, 3, 0, 1)",
        "DrawPrimitive(2, 2, 5)",
        "EndScene()",
        "Present(null, null)",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(m_device->GetPresentCount(), 1u);
    uint32_t value = 0;
    ASSERT_EQ(m_device->GetRenderState(27, value), d3d::kOk);
    EXPECT_EQ(value, 1u);
}

TEST_F(RecordingDeviceTest, ScenesDoNotNestAndDrawsNeedAScene)
{
    EXPECT_NE(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk);
    EXPECT_NE(m_device->EndScene(), d3d::kOk);
    EXPECT_EQ(m_device->BeginScene(), d3d::kOk);
    EXPECT_NE(m_device->BeginScene(), d3d::kOk);
    EXPECT_TRUE(m_device->IsInScene());
}

TEST_F(RecordingDeviceTest, TextureLevelsAndBuffersKeepWhatIsWritten)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 16, 0, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
              d3d::kOk);
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    d3d::SurfaceDesc desc;
    ASSERT_EQ(texture->GetLevelDesc(2, desc), d3d::kOk);
    EXPECT_EQ(desc.width, 16u);
    EXPECT_EQ(desc.height, 4u);

    d3d::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), d3d::kOk);
    EXPECT_EQ(locked.pitch, 256);
    static_cast<uint8_t*>(locked.bits)[255] = 0xAB;
    EXPECT_NE(texture->LockRect(0, locked, nullptr, 0), d3d::kOk);
    ASSERT_EQ(texture->UnlockRect(0), d3d::kOk);
    d3d::Surface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), d3d::kOk);
    const d3d::Rect row{60, 0, 64, 1};
    ASSERT_EQ(level->LockRect(locked, &row, d3d::LOCK_READONLY), d3d::kOk);
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[15], 0xAB);
    level->UnlockRect();
    const d3d::Rect outside{0, 0, 65, 1};
    EXPECT_NE(level->LockRect(locked, &outside, 0), d3d::kOk);
    level->Release();
    texture->Release();

    d3d::VertexBuffer* vertices = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(48, d3d::USAGE_WRITEONLY, 0x152, d3d::POOL_MANAGED, &vertices),
              d3d::kOk);
    void* data = nullptr;
    EXPECT_NE(vertices->Lock(40, 16, &data, 0), d3d::kOk);
    ASSERT_EQ(vertices->Lock(8, 4, &data, 0), d3d::kOk);
    const uint32_t word = 0x12345678u;
    std::memcpy(data, &word, 4);
    vertices->Unlock();
    ASSERT_EQ(vertices->Lock(0, 0, &data, d3d::LOCK_READONLY), d3d::kOk);
    uint32_t read = 0;
    std::memcpy(&read, static_cast<uint8_t*>(data) + 8, 4);
    EXPECT_EQ(read, word);
    vertices->Unlock();
    d3d::BufferDesc bufferDesc;
    vertices->GetDesc(bufferDesc);
    EXPECT_EQ(bufferDesc.fvf, 0x152u);
    vertices->Release();

    d3d::IndexBuffer* indices = nullptr;
    EXPECT_NE(m_device->CreateIndexBuffer(12, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &indices), d3d::kOk);
    ASSERT_EQ(m_device->CreateIndexBuffer(12, 0, d3d::FMT_INDEX16, d3d::POOL_MANAGED, &indices), d3d::kOk);
    indices->Release();
}

TEST_F(RecordingDeviceTest, LocksAndQueriesAreLoggedToo)
{
    d3d::VertexBuffer* vertices = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(64, d3d::USAGE_DYNAMIC, 0, d3d::POOL_DEFAULT, &vertices),
              d3d::kOk);
    m_device->GetLog().Clear();
    void* data = nullptr;
    vertices->Lock(16, 32, &data, d3d::LOCK_NOOVERWRITE);
    vertices->Unlock();
    d3d::Viewport viewport;
    m_device->GetViewport(viewport);
    const std::vector<std::string> names = m_device->GetLog().GetNames();
    EXPECT_EQ(names, (std::vector<std::string>{"VertexBuffer::Lock", "VertexBuffer::Unlock", "GetViewport"}));
    const std::string lock = m_device->GetLog().GetCalls()[0].arguments;
    EXPECT_EQ(lock.substr(lock.find(',')), ", 16, 32, 0x1000");
    vertices->Release();
}

TEST_F(RecordingDeviceTest, ResourcesAreNamedInTheLogByNumber)
{
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, d3d::FMT_DXT1, d3d::POOL_MANAGED, &texture), d3d::kOk);
    m_device->GetLog().Clear();
    m_device->SetTexture(0, texture);
    m_device->SetTexture(1, nullptr);
    const std::vector<std::string> lines = m_device->GetLog().Find("SetTexture");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("SetTexture(0, #", 0), 0u);
    EXPECT_EQ(lines[1], "SetTexture(1, null)");
    texture->Release();
}

TEST_F(RecordingDeviceTest, TargetsAndTheViewportFollowTheBoundSurface)
{
    d3d::Surface* target = nullptr;
    ASSERT_EQ(
        m_device->CreateRenderTarget(128, 64, d3d::FMT_A8R8G8B8, d3d::MULTISAMPLE_NONE, 0, false, &target),
        d3d::kOk);
    ASSERT_EQ(m_device->SetRenderTarget(0, target), d3d::kOk);
    d3d::Viewport viewport;
    m_device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 128u);
    EXPECT_EQ(viewport.height, 64u);
    EXPECT_NE(m_device->SetRenderTarget(0, nullptr), d3d::kOk);
    EXPECT_NE(m_device->SetRenderTarget(4, target), d3d::kOk);
    d3d::Surface* bound = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &bound), d3d::kOk);
    EXPECT_EQ(bound, target);
    bound->Release();

    // Depth clears need a depth surface.
    m_device->SetDepthStencilSurface(nullptr);
    EXPECT_NE(m_device->Clear(0, nullptr, d3d::CLEAR_ZBUFFER, 0, 1.0f, 0), d3d::kOk);
    EXPECT_EQ(m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0), d3d::kOk);

    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, &back), d3d::kOk);
    m_device->SetRenderTarget(0, back);
    back->Release();
    target->Release();
}

TEST_F(RecordingDeviceTest, ResetIsRefusedWhileDefaultPoolResourcesLive)
{
    d3d::Texture* managed = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &managed), d3d::kOk);
    d3d::Texture* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8, d3d::POOL_DEFAULT,
                                      &target),
              d3d::kOk);
    EXPECT_EQ(m_device->GetLiveDefaultPoolResources(), 1u);

    m_device->SetCooperativeLevel(d3d::kErrorDeviceLost);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::kErrorDeviceLost);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr), d3d::kErrorDeviceLost);
    m_device->SetCooperativeLevel(d3d::kErrorDeviceNotReset);

    d3d::PresentParameters bigger = m_parameters;
    bigger.backBufferWidth = 1280;
    bigger.backBufferHeight = 720;
    EXPECT_EQ(m_device->Reset(bigger), d3d::kErrorInvalidCall);
    target->Release();
    EXPECT_EQ(m_device->GetLiveDefaultPoolResources(), 0u);
    ASSERT_EQ(m_device->Reset(bigger), d3d::kOk);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::kOk);
    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, &back), d3d::kOk);
    d3d::SurfaceDesc desc;
    back->GetDesc(desc);
    EXPECT_EQ(desc.width, 1280u);
    back->Release();
    // Managed resources survive the reset.
    EXPECT_EQ(managed->GetLevelCount(), 1u);
    managed->Release();
}

TEST_F(RecordingDeviceTest, DeclarationsShadersCubesAndSwapChains)
{
    const d3d::VertexElement elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, d3d::kDeclarationEnd};
    d3d::VertexDeclaration* declaration = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), d3d::kOk);
    d3d::VertexElement copy[4];
    EXPECT_EQ(declaration->GetElements(copy, 4), 3u);
    EXPECT_EQ(copy[1].offset, 12u);
    EXPECT_EQ(copy[2].stream, 0xFFu);
    EXPECT_EQ(m_device->GetLog()
                  .Find("CreateVertexDeclaration")
                  .at(0)
                  .rfind("CreateVertexDeclaration({0 0 2 0 0 0}{0 12 4 0 10 0}, #", 0),
              0u);
    declaration->Release();

    const uint32_t code[] = {0xFFFE0300u, 0x0000FFFFu};
    d3d::VertexShader* shader = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(code, 2, &shader), d3d::kOk);
    EXPECT_EQ(shader->GetFunctionSize(), 2u);
    shader->Release();

    d3d::CubeTexture* cube = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(32, 0, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &cube), d3d::kOk);
    EXPECT_EQ(cube->GetLevelCount(), 6u);
    d3d::Surface* face = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(d3d::CUBEMAP_FACE_NEGATIVE_Z, 5, &face), d3d::kOk);
    d3d::SurfaceDesc desc;
    face->GetDesc(desc);
    EXPECT_EQ(desc.width, 1u);
    face->Release();
    EXPECT_NE(cube->GetCubeMapSurface(static_cast<d3d::CubeMapFace>(6), 0, &face), d3d::kOk);
    cube->Release();

    d3d::PresentParameters extra = m_parameters;
    extra.backBufferWidth = 320;
    d3d::SwapChain* chain = nullptr;
    ASSERT_EQ(m_device->CreateAdditionalSwapChain(extra, &chain), d3d::kOk);
    EXPECT_EQ(m_device->GetLiveDefaultPoolResources(), 1u);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, 0), d3d::kOk);
    EXPECT_EQ(m_device->GetLog().Count("SwapChain::Present"), 1u);
    chain->Release();
}

TEST(D3D9Formats, BitsPerPixelAndKinds)
{
    EXPECT_EQ(d3d::GetBitsPerPixel(d3d::FMT_A8R8G8B8), 32u);
    EXPECT_EQ(d3d::GetBitsPerPixel(d3d::FMT_R5G6B5), 16u);
    EXPECT_EQ(d3d::GetBitsPerPixel(d3d::FMT_DXT1), 4u);
    EXPECT_EQ(d3d::GetBitsPerPixel(d3d::FMT_A32B32G32R32F), 128u);
    EXPECT_EQ(d3d::GetBitsPerPixel(d3d::FMT_UNKNOWN), 0u);
    EXPECT_TRUE(d3d::IsDepthFormat(d3d::FMT_D24S8));
    EXPECT_FALSE(d3d::IsDepthFormat(d3d::FMT_L8));
    EXPECT_TRUE(d3d::IsCompressedFormat(d3d::FMT_DXT3));
    EXPECT_EQ(static_cast<uint32_t>(d3d::FMT_DXT1), 0x31545844u);
}
} // namespace
