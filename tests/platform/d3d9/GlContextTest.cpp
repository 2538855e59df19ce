// Which OpenGL context is current on the thread: the contexts' own record of it against SDL's
// answer after every kind of change, and devices that take the thread from each other between
// their draws.
#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/window/Window.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace d3d = plat::d3d9;
using qm::test::Image;

namespace
{

LResult DefaultCurrentWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

enum class CurrentAnswer
{
    No,
    Yes,
    // The record and SDL disagree.
    Disputed,
};

// Whether the context is current on the window, as the record and SDL both say.
CurrentAnswer ContextCurrentOn(const d3d::GlContext& context, SDL_Window* window)
{
    const bool recorded = context.IsCurrent(window);
    const bool sdl =
        SDL_GL_GetCurrentContext() == context.GetNativeContext() && SDL_GL_GetCurrentWindow() == window;
    if (recorded != sdl)
    {
        return CurrentAnswer::Disputed;
    }
    return recorded ? CurrentAnswer::Yes : CurrentAnswer::No;
}

std::unique_ptr<d3d::GlContext> MakeSoftwareContext()
{
    d3d::GlContextOptions options;
    options.software = true;
    std::string error;
    std::unique_ptr<d3d::GlContext> context = d3d::GlContext::Create(nullptr, options, error);
    EXPECT_NE(context, nullptr) << error;
    return context;
}

TEST(GlContext, TheRecordOfTheCurrentContextFollowsEveryChange)
{
    qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
    ASSERT_TRUE(plat::InitVideo());
    ASSERT_TRUE(plat::RegisterWindowClass("GLCURRENTWIN", DefaultCurrentWindowProc, 0));
    const WindowHandle handle = plat::CreateWindow(0, "GLCURRENTWIN", "current", 0, 0, 0, 32, 32);
    ASSERT_NE(handle, 0u);
    SDL_Window* client = plat::GetSdlWindow(handle);

    std::unique_ptr<d3d::GlContext> first = MakeSoftwareContext();
    ASSERT_NE(first, nullptr);
    // A new context is current on its window.
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::Yes);
    std::unique_ptr<d3d::GlContext> second = MakeSoftwareContext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ContextCurrentOn(*second, second->GetWindow()), CurrentAnswer::Yes);
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::No);

    first->EnsureCurrent();
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::Yes);
    EXPECT_EQ(ContextCurrentOn(*second, second->GetWindow()), CurrentAnswer::No);

    // Drawing into another window (a swap chain's) with the context.
    ASSERT_TRUE(first->MakeCurrent(client));
    EXPECT_EQ(ContextCurrentOn(*first, client), CurrentAnswer::Yes);
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::No);

    // SDL unbinds the context current on a window it destroys.
    ASSERT_TRUE(plat::DestroyWindow(handle));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(ContextCurrentOn(*first, client), CurrentAnswer::No);
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::No);
    first->EnsureCurrent();
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::Yes);

    // A context being deleted is made current for its last calls, then none is.
    second.reset();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::No);
    first->EnsureCurrent();
    EXPECT_EQ(ContextCurrentOn(*first, first->GetWindow()), CurrentAnswer::Yes);

    first.reset();
    plat::UnregisterWindowClass("GLCURRENTWIN");
    plat::ShutdownVideo();
}

class GlContextDevicesTest : public qm::test::GlDeviceFixture
{
protected:
    struct ScreenVertex
    {
        float x, y, z, rhw;
        uint32_t color;
    };

    // A quad of one colour over [left, right) x [top, bottom) in pixels.
    static void DrawQuad(d3d::Device& device, float left, float top, float right, float bottom,
                         uint32_t color)
    {
        const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, 0.5f, 1.0f, color},
                                      {right - 0.5f, top - 0.5f, 0.5f, 1.0f, color},
                                      {left - 0.5f, bottom - 0.5f, 0.5f, 1.0f, color},
                                      {right - 0.5f, bottom - 0.5f, 0.5f, 1.0f, color}};
        constexpr uint32_t fvf = d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE;
        d3d::VertexBuffer* buffer = nullptr;
        ASSERT_EQ(
            device.CreateVertexBuffer(sizeof(quad), d3d::USAGE_WRITEONLY, fvf, d3d::POOL_MANAGED, &buffer),
            d3d::kOk);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), d3d::kOk);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        device.SetFVF(fvf);
        device.SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
        EXPECT_EQ(device.DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk);
        device.SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    // The 64 x 64 picture of a clear colour with a square of another over [16, 48).
    static Image ClearedWithSquare(uint32_t clear, uint32_t square)
    {
        Image image;
        image.width = 64;
        image.height = 64;
        image.rgba.resize(64 * 64 * 4);
        for (uint32_t y = 0; y < 64; ++y)
        {
            for (uint32_t x = 0; x < 64; ++x)
            {
                const uint32_t argb = x >= 16 && x < 48 && y >= 16 && y < 48 ? square : clear;
                uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 64 + x) * 4];
                p[0] = static_cast<uint8_t>(argb >> 16);
                p[1] = static_cast<uint8_t>(argb >> 8);
                p[2] = static_cast<uint8_t>(argb);
                p[3] = 255;
            }
        }
        return image;
    }

    // Another device on the fixture's parameters, beside the fixture's own; null when it fails.
    d3d::Device* SecondDevice()
    {
        d3d::Device* second = nullptr;
        EXPECT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr,
                                           d3d::CREATE_HARDWARE_VERTEXPROCESSING, m_parameters, &second),
                  d3d::kOk);
        return second;
    }
};

TEST_F(GlContextDevicesTest, DevicesTakingTheThreadInTurnEachDrawIntoTheirOwnTargets)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Device* first = m_device;
    // The second device's context is made current as it is created.
    d3d::Device* second = SecondDevice();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->BeginScene(), d3d::kOk);
    ASSERT_EQ(second->BeginScene(), d3d::kOk);
    first->SetRenderState(d3d::RS_LIGHTING, 0);
    second->SetRenderState(d3d::RS_LIGHTING, 0);
    first->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0);
    second->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    DrawQuad(*first, 16, 16, 48, 48, 0xFF00FF00);
    DrawQuad(*second, 16, 16, 48, 48, 0xFFFFFF00);
    // A draw again straight after the other device's.
    DrawQuad(*first, 16, 16, 48, 32, 0xFF00FF00);
    EXPECT_EQ(first->EndScene(), d3d::kOk);
    EXPECT_TRUE(qm::test::ImagesMatch(ClearedWithSquare(0xFF0000, 0x00FF00), BackBufferOf(*first), {0, 0.0}));
    EXPECT_EQ(second->EndScene(), d3d::kOk);
    EXPECT_TRUE(
        qm::test::ImagesMatch(ClearedWithSquare(0x0000FF, 0xFFFF00), BackBufferOf(*second), {0, 0.0}));
    EXPECT_EQ(static_cast<d3d::GlDevice*>(second)->GetGlErrorCount(), 0u);
    second->Release();
    // The first device draws on after the other's context is gone.
    ASSERT_EQ(first->BeginScene(), d3d::kOk);
    first->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawQuad(*first, 16, 16, 48, 48, 0xFFFFFFFF);
    EXPECT_EQ(first->EndScene(), d3d::kOk);
    EXPECT_TRUE(qm::test::ImagesMatch(ClearedWithSquare(0x000000, 0xFFFFFF), BackBufferOf(*first), {0, 0.0}));
    ExpectNoGlErrors();
}

TEST_F(GlContextDevicesTest, ATargetIsReadBackWhileAnotherDevicesContextHoldsTheThread)
{
    ASSERT_TRUE(CreateDevice());
    d3d::Device* first = m_device;
    d3d::Device* second = SecondDevice();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->BeginScene(), d3d::kOk);
    first->SetRenderState(d3d::RS_LIGHTING, 0);
    first->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF00FFFF, 1.0f, 0);
    DrawQuad(*first, 16, 16, 48, 48, 0xFFFF00FF);
    EXPECT_EQ(first->EndScene(), d3d::kOk);
    ASSERT_EQ(second->BeginScene(), d3d::kOk);
    second->SetRenderState(d3d::RS_LIGHTING, 0);
    second->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    DrawQuad(*second, 16, 16, 48, 48, 0xFF000000);
    EXPECT_EQ(second->EndScene(), d3d::kOk);
    // The second device's context holds the thread: the first device's picture is still read from
    // its own target, not from the copy taken before it drew.
    EXPECT_TRUE(qm::test::ImagesMatch(ClearedWithSquare(0x00FFFF, 0xFF00FF), BackBufferOf(*first), {0, 0.0}));
    EXPECT_TRUE(
        qm::test::ImagesMatch(ClearedWithSquare(0x808080, 0x000000), BackBufferOf(*second), {0, 0.0}));
    EXPECT_EQ(static_cast<d3d::GlDevice*>(second)->GetGlErrorCount(), 0u);
    second->Release();
    ExpectNoGlErrors();
}

} // namespace
