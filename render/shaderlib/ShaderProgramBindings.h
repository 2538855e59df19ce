// Binding sets: one counted owner of a constant block attached to one HLSL source and of the
// bindings that name the source's float constants, parameters, samplers and colour-space
// parameters. Each descriptor type loads one source (by fixed name, or by the caller's name
// where the source comes in variants) and attaches its fixed list of names in a fixed order.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "render/shaderlib/ShaderConstantBlock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NiDX9RenderState;
class NiTexture;

class ShaderProgramBindings : public NiRefObject
{
public:
    ~ShaderProgramBindings() override;

    ShaderConstantBlock& GetBlock() { return m_kBlock; }
    const ShaderConstantBlock& GetBlock() const { return m_kBlock; }
    uint32_t GetBindingCount() const { return static_cast<uint32_t>(m_kBindings.size()); }
    ShaderConstantBinding* GetBinding(uint32_t index) const
    {
        return index < m_kBindings.size() ? m_kBindings[index].get() : nullptr;
    }
    // The binding of that name (as bound; colour-space parameters with their suffix), or none.
    ShaderConstantBinding* Find(const char* name) const;
    bool IsVertexProgram() const { return m_bVertex; }
    const std::string& GetSourceName() const { return m_kSource; }

    // Selects the variant for the parameter values, uploads constants and samplers and sets the
    // stage's shader.
    void Apply(NiDX9RenderState* renderState);
    // Highest float register used + 1, and per sampler index its texture; false without a
    // current program.
    bool GetRegisterUsage(uint32_t& floatRegisters, uint32_t& samplers, NiTexture** textures,
                          uint32_t textureCapacity) const
    {
        return m_kBlock.GetRegisterUsage(floatRegisters, samplers, textures, textureCapacity);
    }

    // Binding builders, attached in call order.
    ShaderConstantBinding& AddConstant(const char* name, int32_t registers);
    ShaderConstantBinding& AddParameter(const char* name);
    ShaderConstantBinding& AddSampler(const char* name);
    ShaderConstantBinding& AddColorSpaceParameter(const char* prefix);

protected:
    ShaderProgramBindings() = default;
    // Loads the source into the block and attaches the bindings of `layout` ("c:name:registers",
    // "p:name", "s:name", "x:prefix", separated by blanks) in order; whether the source loaded.
    bool LoadWithLayout(const char* source, bool vertex, const char* layout);

private:
    ShaderConstantBlock m_kBlock;
    std::vector<std::unique_ptr<ShaderConstantBinding>> m_kBindings;
    std::string m_kSource;
    bool m_bVertex = true;
};

NiSmartPointer(ShaderProgramBindings);

// One descriptor type per source: Load attaches the source's names.
#define QM_SHADER_PROGRAM_DESCRIPTOR(ClassName)                                                              \
    class ClassName final : public ShaderProgramBindings                                                     \
    {                                                                                                        \
    public:                                                                                                  \
        static const char* const kSource;                                                                    \
        static const char* const kLayout;                                                                    \
        bool Load();                                                                                         \
    };                                                                                                       \
    NiSmartPointer(ClassName)

#define QM_SHADER_PROGRAM_VARIANT_DESCRIPTOR(ClassName)                                                      \
    class ClassName final : public ShaderProgramBindings                                                     \
    {                                                                                                        \
    public:                                                                                                  \
        static const char* const kLayout;                                                                    \
        bool Load(const char* source);                                                                       \
    };                                                                                                       \
    NiSmartPointer(ClassName)

QM_SHADER_PROGRAM_DESCRIPTOR(ColorVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(ColorPixelProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(DepthOnlyVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(DepthOnlyPixelProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(ShadowMapVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(ShadowMapPixelProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(WaterVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(WaterPixelProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(UiVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(UiPixelProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(UIDecalVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(UIDecalPixelProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(PostProcessVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(PostProcessPixelProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(AtlasTerrainVertexProgram);
QM_SHADER_PROGRAM_DESCRIPTOR(AtlasTerrainPixelProgram);
QM_SHADER_PROGRAM_VARIANT_DESCRIPTOR(GameTerrainVertexProgram);
QM_SHADER_PROGRAM_VARIANT_DESCRIPTOR(GameTerrainPixelProgram);
QM_SHADER_PROGRAM_VARIANT_DESCRIPTOR(GenericVertexProgram);
QM_SHADER_PROGRAM_VARIANT_DESCRIPTOR(GenericPixelProgram);

#undef QM_SHADER_PROGRAM_DESCRIPTOR
#undef QM_SHADER_PROGRAM_VARIANT_DESCRIPTOR
