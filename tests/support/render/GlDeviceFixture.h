// A headless OpenGL Direct3D device for pixel tests: Mesa's llvmpipe with one rasteriser thread,
// a debug context, and a check after each test that OpenGL reported no error.
#pragma once

#include "platform/d3d9/GlDevice.h"
#include "platform/d3d9/GlDirect3D.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qm::test
{

class GlDeviceFixture : public ::testing::Test
{
public:
    // Sets the environment for Mesa before any context exists.
    static void UseSoftwareRasteriserForTests();
    // A device's back buffer, read back (a renderer's device, say).
    static Image BackBufferOf(plat::d3d9::Device& device);
    // That OpenGL reported no error on the device; nothing for a device not of OpenGL.
    static void ExpectNoGlErrorsOn(plat::d3d9::Device* device);

protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the device (64 x 64 X8R8G8B8 with D24S8 unless changed before).
    bool CreateDevice();
    // The fixture's device's back buffer, read back.
    Image ReadBackBuffer();
    void ExpectNoGlErrors();
    // A width x height A8R8G8B8 texture of these texels (rows top first), set on stage 0. Null
    // (with a failure) when it cannot be made; the caller releases it.
    plat::d3d9::Texture* SetTexelTexture(uint32_t width, uint32_t height, const uint32_t* texels);
    // The colours of the seam texture's four columns, left to right.
    static constexpr uint32_t kSeamColumns[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    // A 4 x 1 texture of red, green, blue and yellow columns, set on stage 0: a coordinate wrapped
    // across its seam passes yellow and red, one taken straight across passes green and blue.
    // Null (with a failure) when it cannot be made; the caller releases it.
    plat::d3d9::Texture* SetSeamColumnsTexture();

    plat::d3d9::PresentParameters m_parameters;
    plat::d3d9::GlDirect3D* m_direct3D = nullptr;
    plat::d3d9::GlDevice* m_device = nullptr;
};

} // namespace qm::test
