// Fuzz target: compiled shader code from arbitrary bytes, as a cache file hands it back: the blob
// reader, the constant table of the code, and the recording device's shader creation.
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/ShaderBlob.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::d3d9::Device* device = []
    {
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
    if (size > 0x10000)
    {
        return 0;
    }
    plat::d3dx::ShaderBlob blob;
    plat::d3dx::ReadShaderBlob(data, size, blob);

    plat::d3dx::ConstantTable* table = nullptr;
    if (plat::d3dx::D3DXGetShaderConstantTable(data, static_cast<uint32_t>(size), &table) == plat::d3dx::kOk)
    {
        plat::d3dx::ConstantTableDesc desc;
        table->GetDesc(desc);
        for (uint32_t i = 0; i < desc.constants; ++i)
        {
            plat::d3dx::ConstantDesc constant;
            uint32_t count = 1;
            table->GetConstantDesc(table->GetConstant(nullptr, i), &constant, &count);
        }
        table->Release();
    }

    // The device takes code as whole words.
    std::vector<uint32_t> words((size + 3) / 4, 0);
    if (!words.empty() && device != nullptr)
    {
        std::memcpy(words.data(), data, size);
        plat::d3d9::VertexShader* vertex = nullptr;
        if (device->CreateVertexShader(words.data(), static_cast<uint32_t>(words.size()), &vertex) ==
            plat::d3d9::kOk)
        {
            vertex->Release();
        }
        plat::d3d9::PixelShader* pixel = nullptr;
        if (device->CreatePixelShader(words.data(), static_cast<uint32_t>(words.size()), &pixel) ==
            plat::d3d9::kOk)
        {
            pixel->Release();
        }
    }
    return 0;
}
