// Minimal programs around one standard fragment: the program writer places the fragment, every
// input fed by a constant of its type, and the text is compiled through the D3DX substitute for
// one profile (and, given a device, created on it).
#pragma once

#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3dx/D3DXShader.h"

#include "tests/support/TestGPUProgramCache.h"

#include <cstring>
#include <string>
#include <vector>

namespace standardfragments
{
// A Direct3D 9 HLSL cache that compiles each program through the D3DX substitute for its profile,
// accepting the targets a device of that profile accepts.
class CompilingCache : public gpucachetest::TestGPUProgramCache
{
public:
    CompilingCache(NiD3DGPUProgramCache::ProgramType type, const char* profile, plat::d3d9::Device* device)
        : TestGPUProgramCache("", 1, false, false, profile),
          m_vertex(type == NiD3DGPUProgramCache::PROGRAM_VERTEX), m_device(device)
    {
        m_language = "hlsl";
        m_platform = "DX9";
        GetAcceptedProfileArray().RemoveAll();
        for (const char* accepted : NiD3DGPUProgramCache::GetAcceptableProfiles(type, profile))
        {
            GetAcceptedProfileArray().Add(NiFixedString(accepted));
        }
    }

    NiGPUProgram* GenerateProgram(const NiFixedString&, const char* source, NiMaterialResourceArray&) override
    {
        namespace dx = plat::d3dx;
        m_source = source;
        m_errors.clear();
        dx::Buffer* code = nullptr;
        dx::Buffer* messages = nullptr;
        const dx::Result result =
            dx::D3DXCompileShader(source, static_cast<uint32_t>(std::strlen(source)), nullptr, nullptr,
                                  "Main", GetProfile(), 0, &code, &messages, nullptr);
        if (messages != nullptr)
        {
            m_errors.assign(static_cast<const char*>(messages->GetBufferPointer()),
                            messages->GetBufferSize());
            messages->Release();
        }
        bool accepted = result == dx::kOk && code != nullptr;
        if (accepted && m_device != nullptr)
        {
            accepted = CreateOnDevice(*code);
        }
        if (code != nullptr)
        {
            code->Release();
        }
        if (!accepted)
        {
            return nullptr;
        }
        m_program = new gpucachetest::TestGPUProgram("");
        return m_program;
    }

    std::string m_source;
    std::string m_errors;
    NiGPUProgramPtr m_program;

private:
    bool CreateOnDevice(plat::d3dx::Buffer& code)
    {
        namespace d3d = plat::d3d9;
        std::vector<uint32_t> words((code.GetBufferSize() + 3) / 4, 0);
        std::memcpy(words.data(), code.GetBufferPointer(), code.GetBufferSize());
        const auto size = static_cast<uint32_t>(words.size());
        d3d::Result result = d3d::kErrorInvalidCall;
        if (m_vertex)
        {
            d3d::VertexShader* shader = nullptr;
            result = m_device->CreateVertexShader(words.data(), size, &shader);
            if (shader != nullptr)
            {
                shader->Release();
            }
        }
        else
        {
            d3d::PixelShader* shader = nullptr;
            result = m_device->CreatePixelShader(words.data(), size, &shader);
            if (shader != nullptr)
            {
                shader->Release();
            }
        }
        if (result != d3d::kOk)
        {
            const auto* gl = dynamic_cast<const d3d::GlDevice*>(m_device);
            m_errors =
                "the device refused the program: " + (gl != nullptr ? gl->GetLastShaderLog() : std::string());
        }
        return result == d3d::kOk;
    }

    bool m_vertex;
    plat::d3d9::Device* m_device;
};

// The smallest program around one fragment: every input fed by a constant of its type, the
// outputs left to the writer's temporaries, and the program's own input and output.
// With a device the compiled program must also be accepted by it.
inline bool CompileInMinimalProgram(NiFragmentNodeLibrary& library, const char* fragmentName, bool vertex,
                                    const char* profile, std::string& report,
                                    plat::d3d9::Device* device = nullptr)
{
    NiPointer<CompilingCache> cache = new CompilingCache(
        vertex ? NiD3DGPUProgramCache::PROGRAM_VERTEX : NiD3DGPUProgramCache::PROGRAM_PIXEL, profile, device);
    NiMaterialProgramGraphPtr graph = new NiMaterialProgramGraph(cache);
    graph->SetDescription(fragmentName);
    NiMaterialResourceProducerNode* in =
        new NiMaterialResourceProducerNode(vertex ? "VertexIn" : "VertexOut", "Vertex");
    graph->AddNode(in);
    NiMaterialResource* position = in->AddOutputResource("float4", "Position", "", "PosProjected");
    NiMaterialResourceProducerNode* uniforms = new NiMaterialResourceProducerNode("Uniforms", "Uniform");
    graph->AddNode(uniforms);
    NiMaterialNodePtr fragment = library.GetFragmentNode(fragmentName);
    if (fragment == nullptr)
    {
        report = "not in the library";
        return false;
    }
    graph->AddNode(fragment);
    NiMaterialResourceConsumerNode* out =
        new NiMaterialResourceConsumerNode(vertex ? "VertexOut" : "PixelOut", vertex ? "Vertex" : "Pixel");
    graph->AddNode(out);
    for (uint32_t i = 0; i < fragment->GetInputCount(); ++i)
    {
        const NiMaterialResource* input = fragment->GetInputAt(i);
        NiMaterialResource* constant = uniforms->AddOutputResource(
            input->GetType(), input->GetSemantic(), "",
            NiFixedString(("g_" + std::string(static_cast<const char*>(input->GetVariable()))).c_str()),
            input->GetCount());
        if (!graph->ConnectToInputByName(fragment, input->GetVariable(), constant))
        {
            report = "no link for " + std::string(static_cast<const char*>(input->GetVariable()));
            return false;
        }
    }
    // The fragment's vector outputs leave the program, so that no compiler drops the fragment as
    // unused: a vertex program hands each on as a texture coordinate, a pixel program as a further
    // colour after its first (three at most), which repeats the position.
    if (!graph->Connect(vertex ? out->AddInputResource("float4", "Position", "", "PosProjected")
                               : out->AddInputResource("float4", "Color", "", "Color"),
                        position))
    {
        report = "no link to the program's output";
        return false;
    }
    uint32_t exits = 0;
    for (uint32_t i = 0; i < fragment->GetOutputCount(); ++i)
    {
        NiMaterialResource* output = fragment->GetOutputAt(i);
        const std::string type = static_cast<const char*>(output->GetType());
        if (type.rfind("float", 0) != 0 || type.find('x') != std::string::npos || (!vertex && exits == 3))
        {
            continue;
        }
        const std::string variable = "Out" + std::to_string(i);
        NiMaterialResource* exit =
            out->AddInputResource(output->GetType(), vertex ? "TexCoord" : "Color", "", variable.c_str());
        if (!graph->Connect(exit, output))
        {
            report = "no link from " + std::string(static_cast<const char*>(output->GetVariable()));
            return false;
        }
        ++exits;
    }
    NiMaterialResourceArray written;
    const bool compiled = graph->WriteProgram(fragmentName, vertex ? 0 : 1, written) != nullptr;
    report = cache->m_errors + "\n" + cache->m_source;
    return compiled;
}

} // namespace standardfragments
