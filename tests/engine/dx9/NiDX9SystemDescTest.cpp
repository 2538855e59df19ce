// The system description over recording adapters: modes and refresh rates, display-format
// records, the frame-buffer and depth/stencil searches; the library's static data, bits per
// pixel and error names.
#include "engine/dx9/NiDX9SystemDesc.h"
#include "engine/dx9/NiDX9FormatValues.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

namespace
{
using namespace dx9test;
using NiDX9SystemDescTest = DX9RendererTest;

const NiDX9DeviceDesc& HardwareDesc()
{
    const NiDX9SystemDesc* system = NiDX9Renderer::GetSystemDesc();
    EXPECT_NE(system, nullptr);
    return *system->GetAdapter(0)->GetDevice(d3d::DEVTYPE_HAL);
}

TEST_F(NiDX9SystemDescTest, ModesOfOneSizeAndFormatShareARecordWithTheirRates)
{
    Profile().modes = {{1024, 768, 60, d3d::FMT_X8R8G8B8},
                       {800, 600, 60, d3d::FMT_X8R8G8B8},
                       {1024, 768, 75, d3d::FMT_X8R8G8B8},
                       {1024, 768, 60, d3d::FMT_R5G6B5}};
    const NiDX9SystemDesc* system = NiDX9Renderer::GetSystemDesc();
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->GetAdapterCount(), 1u);
    const NiDX9AdapterDesc* adapter = system->GetAdapter(0);
    ASSERT_EQ(adapter->GetModeCount(), 3u);
    uint32_t rate = 0;
    const NiDX9AdapterDesc::ModeDesc* mode = adapter->FindMode(d3d::FMT_X8R8G8B8, 1024, 768, rate);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_refreshRates, (std::vector<uint32_t>{60, 75}));
    EXPECT_EQ(mode->m_bitsPerPixel, 32);
    EXPECT_EQ(rate, 0u);

    struct Case
    {
        uint32_t asked;
        uint32_t given;
    };
    for (const Case c : {Case{70, 75}, Case{61, 60}, Case{67, 60}, Case{68, 75}, Case{200, 75}})
    {
        uint32_t refresh = c.asked;
        ASSERT_NE(adapter->FindMode(d3d::FMT_X8R8G8B8, 1024, 768, refresh), nullptr);
        EXPECT_EQ(refresh, c.given) << c.asked;
    }
    uint32_t refresh = 60;
    EXPECT_EQ(adapter->FindMode(d3d::FMT_X8R8G8B8, 1280, 1024, refresh), nullptr);
    EXPECT_EQ(adapter->FindMode(d3d::FMT_R5G6B5, 800, 600, refresh), nullptr);
    EXPECT_STREQ(adapter->GetIdentifier().description, "Substitute Adapter");
}

TEST_F(NiDX9SystemDescTest, DisplayFormatRecordsFollowTheModesAndTheChecks)
{
    const NiDX9DeviceDesc& device = HardwareDesc();
    ASSERT_TRUE(device.IsValid());
    EXPECT_TRUE(device.CanRenderWindowed());
    // Only the display formats with modes get a record, in candidate order.
    ASSERT_EQ(device.GetFormatCount(), 2u);
    EXPECT_EQ(device.GetFormat(0)->GetFormat(), d3d::FMT_X8R8G8B8);
    EXPECT_EQ(device.GetFormat(1)->GetFormat(), d3d::FMT_R5G6B5);
    EXPECT_TRUE(device.GetFormat(0)->IsWindowed());
    EXPECT_TRUE(device.GetFormat(0)->IsFullscreen());

    const NiDX9DeviceDesc::DisplayFormatInfo* info = device.FindFormat(d3d::FMT_X8R8G8B8);
    // D24S8 is row 3 of the candidates; D15S1 (row 2) is not on this adapter.
    EXPECT_EQ(info->GetSupport(d3d::FMT_X8R8G8B8, 3, true), 1);
    EXPECT_EQ(info->GetSupport(d3d::FMT_X8R8G8B8, 3, false), 1);
    EXPECT_EQ(info->GetSupport(d3d::FMT_X8R8G8B8, 2, false), 0);
    // A render-target format the device refuses has no table.
    EXPECT_EQ(info->GetTable(d3d::FMT_A1R5G5B5), nullptr);
    EXPECT_EQ(info->GetMultiSampleQualityLevels(d3d::FMT_X8R8G8B8, d3d::FMT_D24S8, 2, true), 0u);
    EXPECT_EQ(info->GetHighestMultiSampleType(d3d::FMT_X8R8G8B8, d3d::FMT_D24S8, true), 0u);

    EXPECT_EQ(device.FindFrameBufferFormat(32, true), NiDX9Renderer::FBFMT_X8R8G8B8);
    EXPECT_EQ(device.FindFrameBufferFormat(16, false), NiDX9Renderer::FBFMT_R5G6B5);
    EXPECT_EQ(device.FindFrameBufferFormat(24, true), NiDX9Renderer::FBFMT_UNKNOWN);
}

TEST_F(NiDX9SystemDescTest, MultisampleTypesRecordTheirQualityLevels)
{
    Profile().multiSampleTypes = {d3d::MULTISAMPLE_NONE, d3d::MULTISAMPLE_2_SAMPLES,
                                  d3d::MULTISAMPLE_4_SAMPLES};
    const NiDX9DeviceDesc::DisplayFormatInfo* info = HardwareDesc().FindFormat(d3d::FMT_X8R8G8B8);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetMultiSampleQualityLevels(d3d::FMT_X8R8G8B8, d3d::FMT_D24S8, 2, false), 1u);
    EXPECT_EQ(info->GetMultiSampleQualityLevels(d3d::FMT_X8R8G8B8, d3d::FMT_D24S8, 8, false), 0u);
    EXPECT_EQ(info->GetHighestMultiSampleType(d3d::FMT_X8R8G8B8, d3d::FMT_D24S8, true), 4u);
    EXPECT_EQ(info->GetMultiSampleQualityLevels(d3d::FMT_X8R8G8B8, d3d::FMT_D15S1, 2, false), 0u);
}

TEST_F(NiDX9SystemDescTest, DepthStencilSearchTakesTheClosestInDepthAndStencil)
{
    struct Case
    {
        const char* name;
        std::vector<d3d::Format> usable;
        uint32_t stencilRequest;
        uint32_t depthBits;
        d3d::Format expected;
    };
    const Case cases[] = {
        {"closer depth but farther stencil does not replace",
         {d3d::FMT_D15S1, d3d::FMT_D24X8},
         8,
         32,
         d3d::FMT_D15S1},
        {"closer in both replaces", {d3d::FMT_D32, d3d::FMT_D24X4S4}, 8, 32, d3d::FMT_D24X4S4},
        {"24 bits without stencil beats 16", {d3d::FMT_D16, d3d::FMT_D24X8}, 8, 32, d3d::FMT_D24X8},
        {"a float format counts as 0/0", {d3d::FMT_D24FS8}, 8, 32, d3d::FMT_D24FS8},
        {"the default adapter gives D24S8",
         {d3d::FMT_D24S8, d3d::FMT_D24X8, d3d::FMT_D16, d3d::FMT_D32},
         8,
         32,
         d3d::FMT_D24S8},
        {"no stencil keeps the depth",
         {d3d::FMT_D24S8, d3d::FMT_D24X8, d3d::FMT_D16, d3d::FMT_D32},
         0,
         16,
         d3d::FMT_D16},
        {"one stencil bit at 16 depth bits",
         {d3d::FMT_D15S1, d3d::FMT_D16, d3d::FMT_D24S8},
         1,
         16,
         d3d::FMT_D15S1},
        // Both later rows are closer in depth but farther in stencil than the exact stencil bit.
        {"one stencil bit at 32 depth bits",
         {d3d::FMT_D15S1, d3d::FMT_D24X8, d3d::FMT_D24S8},
         1,
         32,
         d3d::FMT_D15S1},
        {"one stencil bit at 32 depth bits without D15S1",
         {d3d::FMT_D24X8, d3d::FMT_D24S8},
         1,
         32,
         d3d::FMT_D24X8},
        {"nothing usable", {}, 8, 32, d3d::FMT_UNKNOWN},
    };
    for (const Case& c : cases)
    {
        RestartLibrary();
        Profile().depthStencilFormats = c.usable;
        EXPECT_EQ(HardwareDesc().FindDepthStencilFormat(c.stencilRequest, d3d::FMT_X8R8G8B8,
                                                        d3d::FMT_X8R8G8B8, c.depthBits),
                  c.expected)
            << c.name;
    }
    RestartLibrary();
    EXPECT_EQ(HardwareDesc().FindDepthStencilFormat(8, d3d::FMT_X8R8G8B8, d3d::FMT_A1R5G5B5, 32),
              d3d::FMT_UNKNOWN);
    EXPECT_EQ(HardwareDesc().FindDepthStencilFormat(8, d3d::FMT_A8R8G8B8, d3d::FMT_X8R8G8B8, 32),
              d3d::FMT_UNKNOWN);
}

TEST_F(NiDX9SystemDescTest, UnreadableCapabilitiesMarkTheDeviceDescriptionInvalid)
{
    class NoReferenceDirect3D : public d3d::RecordingDirect3D
    {
    public:
        using RecordingDirect3D::RecordingDirect3D;
        d3d::Result GetDeviceCaps(uint32_t adapter, d3d::DeviceType type, d3d::Caps& caps) const override
        {
            return type == d3d::DEVTYPE_REF ? d3d::kErrorNotAvailable
                                            : RecordingDirect3D::GetDeviceCaps(adapter, type, caps);
        }
    };
    Factory() = [] { return new NoReferenceDirect3D(Profile()); };
    const NiDX9AdapterDesc* adapter = NiDX9Renderer::GetSystemDesc()->GetAdapter(0);
    const NiDX9DeviceDesc* reference = adapter->GetDevice(d3d::DEVTYPE_REF);
    EXPECT_FALSE(reference->IsValid());
    EXPECT_EQ(reference->GetDeviceType(), 0u);
    EXPECT_EQ(reference->GetFormatCount(), 0u);
    EXPECT_EQ(reference->GetCaps().maxTextureBlendStages, 0u);
    EXPECT_TRUE(adapter->GetDevice(d3d::DEVTYPE_HAL)->IsValid());
    // Creation of the reference kind then fails as an invalid type.
    EXPECT_EQ(CreateRenderer(0x28, 4), nullptr);
    EXPECT_STREQ(NiDX9Renderer::GetLastErrorString(), "Creation failed: Invalid 3D device type");
}

TEST_F(NiDX9SystemDescTest, TheSystemDescriptionIsBuiltOnce)
{
    const NiDX9SystemDesc* first = NiDX9Renderer::GetSystemDesc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NiDX9Renderer::GetSystemDesc(), first);
    EXPECT_EQ(NiDX9Renderer::CreateDirect3D(), 0);
    NiDX9Renderer::ReleaseDirect3D();
    EXPECT_EQ(NiDX9Renderer::GetDirect3D(), nullptr);
    NiDX9Renderer::SetDirect3DEntryPoint(&NoDirect3D);
    EXPECT_EQ(NiDX9Renderer::CreateDirect3D(), -1);
    EXPECT_EQ(NiDX9Renderer::GetSystemDesc(), nullptr);
}

TEST_F(NiDX9SystemDescTest, StaticDataStartsOnceAndListsEachDisplayFormatOnce)
{
    const std::vector<d3d::Format> expected = {d3d::FMT_A8R8G8B8, d3d::FMT_X8R8G8B8, d3d::FMT_A1R5G5B5,
                                               d3d::FMT_X1R5G5B5, d3d::FMT_R5G6B5};
    EXPECT_TRUE(NiDX9StaticData::IsInitialized());
    EXPECT_EQ(NiDX9StaticData::GetDisplayFormats(), expected);
    NiDX9StaticData::StaticDataInit();
    EXPECT_EQ(NiDX9StaticData::GetDisplayFormats(), expected);
    NiDX9StaticData::AddDisplayFormat(d3d::FMT_X1R5G5B5);
    EXPECT_EQ(NiDX9StaticData::GetDisplayFormats(), expected);

    NiDX9StaticData::StaticDataShutdown();
    EXPECT_FALSE(NiDX9StaticData::IsInitialized());
    EXPECT_TRUE(NiDX9StaticData::GetDisplayFormats().empty());
    // A second shutdown without an init does nothing.
    NiDX9StaticData::StaticDataShutdown();
    NiDX9StaticData::StaticDataInit();
    EXPECT_EQ(NiDX9StaticData::GetDisplayFormats(), expected);
}

TEST(NiDX9StaticTablesTest, BitsPerPixelOfEveryKindOfFormat)
{
    namespace fmt = NiDX9Formats;
    const std::pair<d3d::Format, int32_t> cases[] = {
        {fmt::R3G3B2, 8},
        {d3d::FMT_L8, 8},
        {d3d::FMT_R5G6B5, 16},
        {d3d::FMT_D15S1, 16},
        {fmt::CxV8U8, 16},
        {d3d::FMT_R8G8B8, 24},
        {d3d::FMT_X8R8G8B8, 32},
        {d3d::FMT_D24S8, 32},
        {fmt::D32F_LOCKABLE, 32},
        {d3d::FMT_G16R16F, 32},
        {fmt::Q16W16V16U16, 64},
        {d3d::FMT_G32R32F, 64},
        {d3d::FMT_A32B32G32R32F, 128},
        {d3d::FMT_UNKNOWN, 0},
        {d3d::FMT_VERTEXDATA, 0},
        {d3d::FMT_DXT1, 0},
        {fmt::YUY2, 0},
        {fmt::MULTI2_ARGB8, 0},
        {static_cast<d3d::Format>(99), -1},
        {static_cast<d3d::Format>(200), -1},
    };
    for (const auto& [format, bits] : cases)
    {
        EXPECT_EQ(NiDX9SystemDesc::GetBitsPerPixel(format), bits) << format;
    }
}

TEST(NiDX9StaticTablesTest, ErrorNames)
{
    EXPECT_STREQ(NiDX9Renderer::GetErrorName(static_cast<int32_t>(0x88760868u)), "D3DERR_DEVICELOST");
    EXPECT_STREQ(NiDX9Renderer::GetErrorName(static_cast<int32_t>(0x88760869u)), "D3DERR_DEVICENOTRESET");
    EXPECT_STREQ(NiDX9Renderer::GetErrorName(static_cast<int32_t>(0x80004005u)), "E_FAIL");
    EXPECT_STREQ(NiDX9Renderer::GetErrorName(static_cast<int32_t>(0x8876086Cu)), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(NiDX9Renderer::GetErrorName(0), "UNKNOWN!");
    EXPECT_STREQ(NiDX9Renderer::GetErrorName(static_cast<int32_t>(0x88760820u)), "UNKNOWN!");
}

TEST(NiDX9StaticTablesTest, FrameBufferFormatsConvertBothWays)
{
    for (uint32_t format = 1; format < NiDX9Renderer::FBFMT_NUM; ++format)
    {
        EXPECT_EQ(NiDX9Renderer::GetFBFormat(NiDX9Renderer::GetD3DFormat(format)), format);
    }
    EXPECT_EQ(NiDX9Renderer::GetFBFormat(d3d::FMT_D24S8), NiDX9Renderer::FBFMT_UNKNOWN);
    EXPECT_EQ(NiDX9Renderer::GetD3DFormat(99), d3d::FMT_UNKNOWN);
    EXPECT_EQ(NiDX9Renderer::GetCompatibleAdapterFormat(NiDX9Renderer::FBFMT_A8R8G8B8), d3d::FMT_X8R8G8B8);
    EXPECT_EQ(NiDX9Renderer::GetCompatibleAdapterFormat(NiDX9Renderer::FBFMT_A1R5G5B5), d3d::FMT_X1R5G5B5);
    EXPECT_EQ(NiDX9Renderer::GetCompatibleAdapterFormat(NiDX9Renderer::FBFMT_A4R4G4B4), d3d::FMT_X4R4G4B4);
    EXPECT_EQ(NiDX9Renderer::GetCompatibleAdapterFormat(NiDX9Renderer::FBFMT_R16F), d3d::FMT_UNKNOWN);
}
} // namespace
