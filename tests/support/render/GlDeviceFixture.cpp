// The headless OpenGL device used by the pixel tests.
#include "tests/support/render/GlDeviceFixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qm::test
{

void GlDeviceFixture::UseSoftwareRasteriserForTests()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "0", 1);
}

void GlDeviceFixture::SetUp()
{
    UseSoftwareRasteriserForTests();
    m_parameters.backBufferWidth = 64;
    m_parameters.backBufferHeight = 64;
    m_parameters.backBufferFormat = plat::d3d9::FMT_X8R8G8B8;
    m_parameters.enableAutoDepthStencil = true;
    m_parameters.autoDepthStencilFormat = plat::d3d9::FMT_D24S8;
    m_parameters.flags = plat::d3d9::PRESENTFLAG_LOCKABLE_BACKBUFFER;
    plat::d3d9::GlContextOptions options;
    options.debug = true;
    std::string error;
    m_direct3D = plat::d3d9::GlDirect3D::Create(options, error);
    ASSERT_NE(m_direct3D, nullptr) << error;
}

bool GlDeviceFixture::CreateDevice()
{
    plat::d3d9::Device* device = nullptr;
    const plat::d3d9::Result result =
        m_direct3D->CreateDevice(0, plat::d3d9::DEVTYPE_HAL, nullptr,
                                 plat::d3d9::CREATE_HARDWARE_VERTEXPROCESSING, m_parameters, &device);
    EXPECT_EQ(result, plat::d3d9::kOk) << m_direct3D->GetLastError();
    m_device = static_cast<plat::d3d9::GlDevice*>(device);
    return m_device != nullptr;
}

Image GlDeviceFixture::ReadBackBuffer()
{
    return m_device != nullptr ? BackBufferOf(*m_device) : Image{};
}

Image GlDeviceFixture::BackBufferOf(plat::d3d9::Device& device)
{
    Image image;
    plat::d3d9::Surface* back = nullptr;
    if (device.GetBackBuffer(0, 0, &back) == plat::d3d9::kOk)
    {
        EXPECT_TRUE(ReadSurface(back, image));
        back->Release();
    }
    return image;
}

void GlDeviceFixture::ExpectNoGlErrors()
{
    ExpectNoGlErrorsOn(m_device);
}

void GlDeviceFixture::ExpectNoGlErrorsOn(plat::d3d9::Device* device)
{
    auto* const glDevice = dynamic_cast<plat::d3d9::GlDevice*>(device);
    if (glDevice == nullptr)
    {
        return;
    }
    std::string messages;
    for (const std::string& message : glDevice->TakeGlMessages())
    {
        messages += message + "\n";
    }
    EXPECT_EQ(glDevice->GetGlErrorCount(), 0u) << messages;
}

plat::d3d9::Texture* GlDeviceFixture::SetTexelTexture(uint32_t width, uint32_t height, const uint32_t* texels)
{
    plat::d3d9::Texture* texture = nullptr;
    plat::d3d9::LockedRect locked;
    if (m_device == nullptr ||
        m_device->CreateTexture(width, height, 1, 0, plat::d3d9::FMT_A8R8G8B8, plat::d3d9::POOL_MANAGED,
                                &texture) != plat::d3d9::kOk ||
        texture->LockRect(0, locked, nullptr, 0) != plat::d3d9::kOk)
    {
        ADD_FAILURE() << "the texture could not be made";
        if (texture != nullptr)
        {
            texture->Release();
        }
        return nullptr;
    }
    for (uint32_t y = 0; y < height; ++y)
    {
        std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, texels + y * width,
                    width * sizeof(uint32_t));
    }
    texture->UnlockRect(0);
    m_device->SetTexture(0, texture);
    return texture;
}

plat::d3d9::Texture* GlDeviceFixture::SetSeamColumnsTexture()
{
    return SetTexelTexture(4, 1, kSeamColumns);
}

void GlDeviceFixture::TearDown()
{
    ExpectNoGlErrors();
    if (m_device != nullptr)
    {
        m_device->Release();
        m_device = nullptr;
    }
    if (m_direct3D != nullptr)
    {
        m_direct3D->Release();
        m_direct3D = nullptr;
    }
}

} // namespace qm::test
