// The fragment evaluator: program text around one fragment, constants laid out in registers the
// way the constant table says, one quad into a 1 x 1 A32B32G32R32F target, and its read-back.
#include "tests/support/render/FragmentEvaluator.h"

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3dx/D3DXShader.h"

#include <algorithm>
#include <cstring>

namespace d3d = plat::d3d9;
namespace d3dx = plat::d3dx;

namespace qm::test
{

namespace
{
// The target is cleared to this colour (as floats: alpha 1/255, red 2/255, green 3/255, blue
// 4/255), a value no test's program writes: a discarded pixel keeps it.
constexpr uint32_t kMarkerColour = 0x01020304;

bool IsMarker(const float* rgba)
{
    const float marker[4] = {2.0f / 255.0f, 3.0f / 255.0f, 4.0f / 255.0f, 1.0f / 255.0f};
    for (int i = 0; i < 4; ++i)
    {
        if (rgba[i] < marker[i] - 1e-6f || rgba[i] > marker[i] + 1e-6f)
        {
            return false;
        }
    }
    return true;
}

std::string Declaration(const FragmentFunction::Parameter& parameter, const std::string& prefix)
{
    std::string text = parameter.type + " " + prefix + parameter.variable;
    if (parameter.count != 1)
    {
        text += "[" + std::to_string(parameter.count) + "]";
    }
    return text;
}
} // namespace

std::string WrapFragmentInPixelProgram(const FragmentFunction& fragment,
                                       const std::map<std::string, std::string>& literals,
                                       const std::string& result)
{
    std::string text = "// Evaluates " + fragment.name + "\n";
    for (const auto& input : fragment.inputs)
    {
        if (literals.count(input.variable) == 0)
        {
            text += Declaration(input, "g_") + ";\n";
        }
    }
    // The function keeps a name of its own: an output may be named like the fragment.
    text += "\nvoid EvaluatedFragment(";
    bool first = true;
    for (const auto& input : fragment.inputs)
    {
        text += (first ? "" : ",\n    ") + Declaration(input, "");
        first = false;
    }
    for (const auto& output : fragment.outputs)
    {
        text += (first ? "out " : ",\n    out ") + Declaration(output, "");
        first = false;
    }
    text += ")\n{\n" + fragment.body + "\n}\n\nfloat4 Main() : COLOR0\n{\n";
    for (const auto& output : fragment.outputs)
    {
        text += "    " + Declaration(output, "") + ";\n";
    }
    for (const auto& input : fragment.inputs)
    {
        if (input.count != 1 && literals.count(input.variable) == 0)
        {
            text += "    " + Declaration(input, "a_") + ";\n";
            for (uint32_t i = 0; i < input.count; ++i)
            {
                const std::string index = "[" + std::to_string(i) + "]";
                text += "    a_" + input.variable + index + " = g_" + input.variable + index + ";\n";
            }
        }
    }
    text += "    EvaluatedFragment(";
    first = true;
    for (const auto& input : fragment.inputs)
    {
        const auto literal = literals.find(input.variable);
        std::string argument = (input.count != 1 ? "a_" : "g_") + input.variable;
        if (literal != literals.end())
        {
            argument = literal->second;
        }
        text += (first ? "" : ", ") + argument;
        first = false;
    }
    for (const auto& output : fragment.outputs)
    {
        text += (first ? "" : ", ") + output.variable;
        first = false;
    }
    text += ");\n    return " + result + ";\n}\n";
    return text;
}

PixelProgramEvaluator::PixelProgramEvaluator(d3d::Device* device) : m_device(device) {}

PixelProgramEvaluator::~PixelProgramEvaluator()
{
    Unload();
}

void PixelProgramEvaluator::Unload()
{
    if (m_pixelShader != nullptr)
    {
        m_device->SetPixelShader(nullptr);
        m_pixelShader->Release();
        m_pixelShader = nullptr;
    }
    for (uint32_t unit = 0; unit < 16; ++unit)
    {
        m_device->SetTexture(unit, nullptr);
    }
    m_constants.clear();
}

bool PixelProgramEvaluator::Load(const std::string& source, const char* profile, std::string& errors)
{
    Unload();
    d3dx::Buffer* code = nullptr;
    d3dx::Buffer* messages = nullptr;
    d3dx::ConstantTable* table = nullptr;
    const d3dx::Result result =
        d3dx::D3DXCompileShader(source.c_str(), static_cast<uint32_t>(source.size()), nullptr, nullptr,
                                "Main", profile, 0, &code, &messages, &table);
    if (messages != nullptr)
    {
        errors.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        messages->Release();
    }
    bool loaded = false;
    if (result == d3dx::kOk && code != nullptr && table != nullptr)
    {
        std::vector<uint32_t> words((code->GetBufferSize() + 3) / 4, 0);
        std::memcpy(words.data(), code->GetBufferPointer(), code->GetBufferSize());
        loaded = m_device->CreatePixelShader(words.data(), static_cast<uint32_t>(words.size()),
                                             &m_pixelShader) == d3d::kOk;
        d3dx::ConstantTableDesc tableDesc;
        table->GetDesc(tableDesc);
        for (uint32_t i = 0; loaded && i < tableDesc.constants; ++i)
        {
            d3dx::ConstantDesc desc;
            uint32_t count = 1;
            if (table->GetConstantDesc(table->GetConstant(nullptr, i), &desc, &count) != d3dx::kOk ||
                count == 0)
            {
                continue;
            }
            Constant constant;
            constant.name = desc.name != nullptr ? desc.name : "";
            constant.registerSet = static_cast<uint32_t>(desc.registerSet);
            constant.registerIndex = desc.registerIndex;
            constant.registerCount = desc.registerCount;
            constant.parameterClass = static_cast<uint32_t>(desc.parameterClass);
            constant.rows = desc.rows;
            constant.columns = desc.columns;
            constant.elements = std::max<uint32_t>(desc.elements, 1);
            m_constants.push_back(constant);
        }
        if (!loaded)
        {
            errors += "\nthe device refused the program";
            if (const auto* gl = dynamic_cast<const d3d::GlDevice*>(m_device); gl != nullptr)
            {
                errors += ": " + gl->GetLastShaderLog();
            }
        }
    }
    if (code != nullptr)
    {
        code->Release();
    }
    if (table != nullptr)
    {
        table->Release();
    }
    if (loaded)
    {
        m_device->SetPixelShader(m_pixelShader);
    }
    return loaded;
}

const PixelProgramEvaluator::Constant* PixelProgramEvaluator::FindConstant(const std::string& name) const
{
    for (const Constant& constant : m_constants)
    {
        if (constant.name == name)
        {
            return &constant;
        }
    }
    return nullptr;
}

bool PixelProgramEvaluator::SetConstant(const std::string& name, const std::vector<float>& values)
{
    const Constant* constant = FindConstant(name);
    if (constant == nullptr || constant->registerSet == static_cast<uint32_t>(d3dx::RegisterSet::Sampler))
    {
        return false;
    }
    // Registers of four values each, filled per element and per register as the class lays out a
    // row-major value: a column-major matrix keeps one column in each register.
    const uint32_t rows = std::max<uint32_t>(constant->rows, 1);
    const uint32_t columns = std::max<uint32_t>(constant->columns, 1);
    const bool byColumns =
        constant->parameterClass == static_cast<uint32_t>(d3dx::ParameterClass::MatrixColumns);
    const uint32_t registersPerElement = byColumns ? columns : rows;
    std::vector<float> registers(static_cast<size_t>(constant->elements) * registersPerElement * 4, 0.0f);
    for (uint32_t e = 0; e < constant->elements; ++e)
    {
        for (uint32_t r = 0; r < rows; ++r)
        {
            for (uint32_t c = 0; c < columns; ++c)
            {
                const size_t source = (static_cast<size_t>(e) * rows + r) * columns + c;
                if (source >= values.size())
                {
                    continue;
                }
                const size_t reg = static_cast<size_t>(e) * registersPerElement + (byColumns ? c : r);
                registers[reg * 4 + (byColumns ? r : c)] = values[source];
            }
        }
    }
    const uint32_t count =
        std::min<uint32_t>(constant->registerCount, static_cast<uint32_t>(registers.size() / 4));
    switch (static_cast<d3dx::RegisterSet>(constant->registerSet))
    {
    case d3dx::RegisterSet::Float4:
        return m_device->SetPixelShaderConstantF(constant->registerIndex, registers.data(), count) ==
               d3d::kOk;
    case d3dx::RegisterSet::Int4:
    {
        std::vector<int32_t> ints(registers.begin(), registers.end());
        return m_device->SetPixelShaderConstantI(constant->registerIndex, ints.data(), count) == d3d::kOk;
    }
    case d3dx::RegisterSet::Bool:
    {
        // One bool per register.
        std::vector<int32_t> bools;
        for (size_t i = 0; i < values.size() && i < count; ++i)
        {
            bools.push_back(values[i] != 0.0f ? 1 : 0);
        }
        return !bools.empty() &&
               m_device->SetPixelShaderConstantB(constant->registerIndex, bools.data(),
                                                 static_cast<uint32_t>(bools.size())) == d3d::kOk;
    }
    default:
        return false;
    }
}

bool PixelProgramEvaluator::SetTexture(const std::string& name, d3d::BaseTexture* texture)
{
    const Constant* constant = FindConstant(name);
    if (constant == nullptr || constant->registerSet != static_cast<uint32_t>(d3dx::RegisterSet::Sampler))
    {
        return false;
    }
    const uint32_t unit = constant->registerIndex;
    m_device->SetSamplerState(unit, d3d::SAMP_MINFILTER, d3d::TEXF_POINT);
    m_device->SetSamplerState(unit, d3d::SAMP_MAGFILTER, d3d::TEXF_POINT);
    m_device->SetSamplerState(unit, d3d::SAMP_MIPFILTER, d3d::TEXF_NONE);
    m_device->SetSamplerState(unit, d3d::SAMP_ADDRESSU, d3d::TADDRESS_CLAMP);
    m_device->SetSamplerState(unit, d3d::SAMP_ADDRESSV, d3d::TADDRESS_CLAMP);
    m_device->SetSamplerState(unit, d3d::SAMP_ADDRESSW, d3d::TADDRESS_CLAMP);
    return m_device->SetTexture(unit, texture) == d3d::kOk;
}

EvaluatedPixel PixelProgramEvaluator::Draw()
{
    EvaluatedPixel pixel;
    d3d::Surface* target = nullptr;
    if (m_device->CreateRenderTarget(1, 1, d3d::FMT_A32B32G32R32F, d3d::MULTISAMPLE_NONE, 0, true, &target) !=
        d3d::kOk)
    {
        return pixel;
    }
    d3d::Surface* previousTarget = nullptr;
    d3d::Surface* previousDepth = nullptr;
    m_device->GetRenderTarget(0, &previousTarget);
    m_device->GetDepthStencilSurface(&previousDepth);
    m_device->SetRenderTarget(0, target);
    m_device->SetDepthStencilSurface(nullptr);
    m_device->SetRenderState(d3d::RS_ZENABLE, 0);
    m_device->SetRenderState(d3d::RS_CULLMODE, 1);
    m_device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    m_device->SetRenderState(d3d::RS_LIGHTING, 0);

    m_device->Clear(0, nullptr, 0x1, kMarkerColour, 1.0f, 0);

    struct Vertex
    {
        float x, y, z, rhw;
    };
    // Two triangles well past the one pixel.
    const Vertex vertices[6] = {{-2, -2, 0.5f, 1}, {3, -2, 0.5f, 1}, {-2, 3, 0.5f, 1},
                                {3, -2, 0.5f, 1},  {3, 3, 0.5f, 1},  {-2, 3, 0.5f, 1}};
    d3d::VertexBuffer* buffer = nullptr;
    if (m_device->CreateVertexBuffer(sizeof(vertices), 0, d3d::FVF_XYZRHW, d3d::POOL_MANAGED, &buffer) ==
        d3d::kOk)
    {
        void* data = nullptr;
        if (buffer->Lock(0, sizeof(vertices), &data, 0) == d3d::kOk)
        {
            std::memcpy(data, vertices, sizeof(vertices));
            buffer->Unlock();
        }
        m_device->SetFVF(d3d::FVF_XYZRHW);
        m_device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        m_device->BeginScene();
        m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2);
        m_device->EndScene();
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    d3d::LockedRect locked;
    if (target->LockRect(locked, nullptr, d3d::LOCK_READONLY) == d3d::kOk)
    {
        std::memcpy(pixel.value, locked.bits, sizeof(pixel.value));
        target->UnlockRect();
        pixel.drawn = !IsMarker(pixel.value);
    }
    m_device->SetRenderTarget(0, previousTarget);
    m_device->SetDepthStencilSurface(previousDepth);
    if (previousTarget != nullptr)
    {
        previousTarget->Release();
    }
    if (previousDepth != nullptr)
    {
        previousDepth->Release();
    }
    target->Release();
    return pixel;
}

d3d::BaseTexture* PixelProgramEvaluator::CreateFloatTexture(uint32_t width, uint32_t height,
                                                            const std::vector<float>& texels)
{
    d3d::Texture* texture = nullptr;
    if (m_device->CreateTexture(width, height, 1, 0, d3d::FMT_A32B32G32R32F, d3d::POOL_MANAGED, &texture) !=
        d3d::kOk)
    {
        return nullptr;
    }
    d3d::LockedRect locked;
    if (texture->LockRect(0, locked, nullptr, 0) == d3d::kOk)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            const size_t rowFloats = static_cast<size_t>(width) * 4;
            const size_t first = y * rowFloats;
            const size_t available = texels.size() > first ? std::min(rowFloats, texels.size() - first) : 0;
            auto* row = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(locked.pitch) * y;
            std::memset(row, 0, rowFloats * sizeof(float));
            std::memcpy(row, texels.data() + first, available * sizeof(float));
        }
        texture->UnlockRect(0);
    }
    return texture;
}

d3d::BaseTexture* PixelProgramEvaluator::CreateFloatCubeTexture(uint32_t edge,
                                                                const std::vector<std::vector<float>>& faces)
{
    d3d::CubeTexture* texture = nullptr;
    if (m_device->CreateCubeTexture(edge, 1, 0, d3d::FMT_A32B32G32R32F, d3d::POOL_MANAGED, &texture) !=
        d3d::kOk)
    {
        return nullptr;
    }
    for (uint32_t face = 0; face < 6; ++face)
    {
        d3d::LockedRect locked;
        if (texture->LockRect(static_cast<d3d::CubeMapFace>(face), 0, locked, nullptr, 0) != d3d::kOk)
        {
            continue;
        }
        const std::vector<float> none;
        const std::vector<float>& texels = face < faces.size() ? faces[face] : none;
        for (uint32_t y = 0; y < edge; ++y)
        {
            const size_t rowFloats = static_cast<size_t>(edge) * 4;
            const size_t first = y * rowFloats;
            const size_t available = texels.size() > first ? std::min(rowFloats, texels.size() - first) : 0;
            auto* row = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(locked.pitch) * y;
            std::memset(row, 0, rowFloats * sizeof(float));
            std::memcpy(row, texels.data() + first, available * sizeof(float));
        }
        texture->UnlockRect(static_cast<d3d::CubeMapFace>(face), 0);
    }
    return texture;
}

} // namespace qm::test
