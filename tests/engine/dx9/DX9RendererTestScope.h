// Test scope for the Direct3D 9 renderer: a running engine (which starts the renderer library),
// the recording adapter object made from a profile the test chooses, and helpers that create a
// renderer over it and read the device's call log.
#pragma once

#include "engine/core/NiInit.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9StaticData.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dx9test
{
namespace d3d = plat::d3d9;

// What the entry point hands the renderer: the recording adapter over the profile, or whatever
// the test's factory makes.
inline d3d::AdapterProfile& Profile()
{
    static d3d::AdapterProfile profile;
    return profile;
}

inline std::function<d3d::Direct3D*()>& Factory()
{
    static std::function<d3d::Direct3D*()> factory;
    return factory;
}

inline d3d::Direct3D* EntryPoint(uint32_t sdkVersion)
{
    if (sdkVersion != 32)
    {
        return nullptr;
    }
    return Factory() ? Factory()() : d3d::CreateRecordingDirect3D(sdkVersion, Profile());
}

inline d3d::Direct3D* NoDirect3D(uint32_t)
{
    return nullptr;
}

inline int s_window = 0;
inline void* Window()
{
    return &s_window;
}

class DX9RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Profile() = d3d::AdapterProfile::MakeDefault();
        Factory() = nullptr;
        NiDX9Renderer::SetDirect3DEntryPoint(&EntryPoint);
        NiInit(nullptr);
    }
    void TearDown() override
    {
        m_spRenderer = nullptr;
        NiShutdown();
        NiDX9Renderer::SetDirect3DEntryPoint(&EntryPoint);
    }

    // Drops the adapter object and the system description, so that the next creation reads the
    // profile and factory anew.
    void RestartLibrary()
    {
        m_spRenderer = nullptr;
        NiDX9StaticData::StaticDataShutdown();
        NiDX9StaticData::StaticDataInit();
    }

    // The shell's creation: stencil, multithreaded, windowed, pure hardware device.
    NiDX9Renderer* CreateRenderer(uint32_t useFlags = 0x28, uint32_t deviceKind = 0, uint32_t interval = 1)
    {
        m_spRenderer = NiDX9Renderer::Create(useFlags, Window(), Window(), deviceKind, interval);
        return m_spRenderer;
    }

    d3d::RecordingDevice& Device()
    {
        return *static_cast<d3d::RecordingDevice*>(m_spRenderer->GetD3DDevice());
    }
    d3d::CallLog& Log()
    {
        return static_cast<d3d::RecordingDirect3D*>(NiDX9Renderer::GetDirect3D())->GetLog();
    }
    std::vector<std::string> Calls(const std::string& name) { return Log().Find(name); }

    NiDX9RendererPtr m_spRenderer;
};
} // namespace dx9test
