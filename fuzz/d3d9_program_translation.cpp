// The OpenGL device's program translation without OpenGL: code bytes (as cache files give them)
// are validated into program stages, fixed-function keys of any bytes become GLSL, flexible vertex
// formats become declarations, and translated program text gets the position fix-up and the
// pixel-side rewriting (sRGB reads, sprite coordinates). Nothing may crash, and
// generated text must keep its braces balanced.
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"
#include "platform/d3d9/GlShaderTranslation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void CheckBalanced(const std::string& text)
{
    long depth = 0;
    for (const char c : text)
    {
        depth += c == '{' ? 1 : (c == '}' ? -1 : 0);
        if (depth < 0)
        {
            std::abort();
        }
    }
    if (depth != 0)
    {
        std::abort();
    }
}

template <class Key> bool ReadKey(const uint8_t* data, size_t size, Key& key)
{
    if (size < sizeof(Key))
    {
        return false;
    }
    std::memcpy(&key, data, sizeof(Key));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    namespace d3d = plat::d3d9;
    const uint8_t mode = data[0] % 5;
    ++data;
    --size;
    switch (mode)
    {
    case 0:
    {
        d3d::FixedVertexKey key;
        if (ReadKey(data, size, key))
        {
            CheckBalanced(d3d::GenerateFixedVertexShader(key, d3d::DefaultVaryingName));
        }
        break;
    }
    case 1:
    {
        d3d::FixedPixelKey key;
        if (ReadKey(data, size, key))
        {
            CheckBalanced(d3d::GenerateFixedPixelShader(key, d3d::DefaultVaryingName));
        }
        break;
    }
    case 2:
    {
        uint32_t fvf = 0;
        if (size >= sizeof(fvf))
        {
            std::memcpy(&fvf, data, sizeof(fvf));
            const auto elements = d3d::ElementsFromFvf(fvf);
            uint32_t stride = d3d::FvfStride(fvf);
            for (const auto& element : elements)
            {
                if (element.offset >= stride)
                {
                    std::abort();
                }
            }
        }
        break;
    }
    case 4:
    {
        // Code bytes as a cache file would give them: validated, then checked against the registers.
        std::vector<uint32_t> words((size + 3) / 4, 0);
        if (!words.empty())
        {
            std::memcpy(words.data(), data, size);
            d3d::GlShaderCode stage;
            std::string log;
            const bool vertex = (size % 2) == 0;
            if (d3d::TranslateShaderCode(words.data(), static_cast<uint32_t>(words.size()), vertex, {}, stage,
                                         log))
            {
                for (const d3d::ShaderConstantPlace& place : stage.constants)
                {
                    if (place.set != d3d::ConstantSet::Sampler &&
                        place.blockOffset +
                                (place.registerCount > 0 ? place.registerCount - 1u : 0u) *
                                    place.blockStride +
                                place.copyBytes >
                            stage.blockSize &&
                        place.registerCount > 0)
                    {
                        std::abort();
                    }
                }
            }
        }
        break;
    }
    default:
    {
        const std::string text(reinterpret_cast<const char*>(data), size);
        const std::string wrapped = d3d::WrapVertexProgram(text, (size % 3) == 0);
        if (wrapped.find("qm_main();") == std::string::npos)
        {
            std::abort();
        }
        // The device's own rewriting of pixel program text: reads decoded, sprite inputs replaced.
        if (d3d::DecodeSrgbReads(text, {"s", "t[1]"}).size() < text.size())
        {
            std::abort();
        }
        d3d::PixelProgramEnding ending;
        ending.srgbSamplers = {"s"};
        ending.spriteCoords = {"qm_TEXCOORD0"};
        ending.srgbTargets = 1;
        (void)d3d::AppendPixelProgramEnding(text, ending);
        break;
    }
    }
    return 0;
}
