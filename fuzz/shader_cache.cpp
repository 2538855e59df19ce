// Fuzz target: a compiled-shader cache file as a user folder hands it back, beside a fixed source.
// The input's source-hash word is set to the source's so that the whole file is read; whatever is
// taken must answer its keys, make device shaders, and save to a file that is taken again.
#include "platform/d3d9/RecordingDevice.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// The corpus was written by compilers of this source; keep them in step.
const char* const kSource = "//# target vs_2_0 vs_3_0\n"
                            "//# param A 3\n"
                            "//# param B\n"
                            "float4x4 viewProj;\n"
                            "float4 tint;\n"
                            "bool useFog;\n"
                            "#if A == 2 && B == 1\n"
                            "#error refused\n"
                            "#endif\n"
                            "float4 main(float4 position : POSITION) : POSITION\n"
                            "{\n"
                            "    float4 p = mul(position, viewProj) + tint * (A + 1);\n"
                            "    if (useFog)\n"
                            "    {\n"
                            "        p.w += B;\n"
                            "    }\n"
                            "    return p;\n"
                            "}\n";

plat::d3d9::Device* Device()
{
    static plat::d3d9::Device* device = []
    {
        static plat::d3d9::Direct3D* direct3D = plat::d3d9::CreateRecordingDirect3D(32);
        plat::d3d9::PresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        parameters.backBufferFormat = plat::d3d9::FMT_X8R8G8B8;
        plat::d3d9::Device* created = nullptr;
        direct3D->CreateDevice(0, plat::d3d9::DEVTYPE_HAL, nullptr, 0x44, parameters, &created);
        return created;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x40000)
    {
        return 0;
    }
    qm::test::MemoryShaderFiles files;
    files.Put("Fuzz.vsh", kSource);
    VertexShaderCompiler probe("Fuzz.vsh", &files);
    if (!probe.LoadCache())
    {
        std::abort();
    }
    std::vector<uint8_t> cache(data, data + size);
    if (cache.size() >= 16)
    {
        const uint32_t hash = probe.GetSourceHash();
        for (int i = 0; i < 4; ++i)
        {
            cache[12 + i] = static_cast<uint8_t>(hash >> (8 * i));
        }
    }
    files.PutBytes("Fuzz.vsh.cache", cache);

    VertexShaderCompiler compiler("Fuzz.vsh", &files);
    if (!compiler.LoadCache())
    {
        std::abort();
    }
    if (compiler.IsDirty())
    {
        return 0; // stale: nothing of the file was taken
    }
    // Only keys the file answers: a miss would run the HLSL compiler.
    for (const ShaderCompiler::Slot& slot : compiler.GetSlots())
    {
        if (!slot.IsEmpty())
        {
            const int32_t index = compiler.GetProgram(slot.key);
            if (index >= 0)
            {
                compiler.GetDeviceShader(index, Device());
            }
        }
    }
    if (!compiler.SaveCache())
    {
        std::abort();
    }
    VertexShaderCompiler again("Fuzz.vsh", &files);
    if (!again.LoadCache() || again.IsDirty() || again.GetProgramCount() != compiler.GetProgramCount())
    {
        std::abort();
    }
    return 0;
}
