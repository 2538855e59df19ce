// Fuzz target: an image file from arbitrary bytes through the D3DX substitute's texture loaders,
// with the engine's readers installed and the recording device making the textures.
#include "engine/core/NiInit.h"
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXTexture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::d3d9::Device* device = []
    {
        NiInit(nullptr);
        NiDX9ImageDecoders::Install();
        // Kept for the whole run; a static pointer keeps it reachable.
        static plat::d3d9::Direct3D* direct3D = plat::d3d9::CreateRecordingDirect3D(32);
        plat::d3d9::PresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        parameters.backBufferFormat = plat::d3d9::FMT_X8R8G8B8;
        plat::d3d9::Device* created = nullptr;
        direct3D->CreateDevice(0, plat::d3d9::DEVTYPE_HAL, nullptr, 0x44, parameters, &created);
        return created;
    }();
    if (size > 0x10000 || device == nullptr)
    {
        return 0;
    }
    const auto bytes = static_cast<uint32_t>(size);
    plat::d3dx::ImageInfo info;
    plat::d3dx::D3DXGetImageInfoFromFileInMemory(data, bytes, &info);
    plat::d3d9::Texture* texture = nullptr;
    if (plat::d3dx::D3DXCreateTextureFromFileInMemory(device, data, bytes, &texture) == plat::d3dx::kOk)
    {
        texture->Release();
    }
    plat::d3d9::CubeTexture* cube = nullptr;
    if (plat::d3dx::D3DXCreateCubeTextureFromFileInMemory(device, data, bytes, &cube) == plat::d3dx::kOk)
    {
        cube->Release();
    }
    plat::d3d9::VolumeTexture* volume = nullptr;
    if (plat::d3dx::D3DXCreateVolumeTextureFromFileInMemory(device, data, bytes, &volume) == plat::d3dx::kOk)
    {
        volume->Release();
    }
    return 0;
}
