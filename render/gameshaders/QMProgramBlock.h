// One HLSL program of a game shader with the values bound to it by name: samplers, parameters
// (each 0 or 1, compiled in as macros; one program per combination, made on first use) and float
// vectors. The game's HLSL shaders keep one block per stage. The programs come from a shader
// compiler of the source, so a current compiled-program cache beside the source spares the HLSL
// compiler; the device objects are made when a program is first applied.
#pragma once

#include "engine/core/NiPointer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NiDX9RenderState;
class NiTexture;
class ShaderCompiler;
namespace plat::d3d9
{
class Device;
class PixelShader;
class VertexShader;
} // namespace plat::d3d9
namespace plat::d3dx
{
class ConstantTable;
}

class QMProgramBlock
{
public:
    enum Stage : uint32_t
    {
        VERTEX = 0,
        PIXEL = 1
    };

    explicit QMProgramBlock(Stage stage);
    ~QMProgramBlock();
    QMProgramBlock(const QMProgramBlock&) = delete;
    QMProgramBlock& operator=(const QMProgramBlock&) = delete;

    // Bindings, in the order the shader declares them; each answers its index.
    uint32_t AddSampler(const char* name);
    uint32_t AddParameter(const char* name);
    uint32_t AddFloats(const char* name, uint32_t registers);

    // Loads the program file (its "//#" parameters and target, and its compiled-program cache when
    // that is current) and makes the program with every parameter 0; false when the file is found
    // nowhere, targets the other stage or does not compile. A second attach starts again.
    bool Attach(const char* fileName);
    bool IsAttached() const { return m_pkCompiler != nullptr; }

    void SetSampler(uint32_t index, NiTexture* texture, uint32_t clampMode, uint32_t filterMode);
    NiTexture* GetSamplerTexture(uint32_t index) const;
    void SetParameter(uint32_t index, uint32_t value);
    uint32_t GetParameter(uint32_t index) const;
    // Copies registers x 4 floats.
    void SetFloats(uint32_t index, const float* values);
    const float* GetFloats(uint32_t index) const;

    // Sets the program of the current parameters on the device, its float registers in the
    // constant cache and its samplers' textures and sampler states (a vertex program also sets
    // each of stages 0-7 to read its own texture coordinate set); false when it cannot be made.
    bool Apply(NiDX9RenderState* renderState);

    // Around a device reset: the device programs are released and made again from their code.
    void DestroyRendererData(NiDX9RenderState* renderState);
    void RecreateRendererData();
    // The number of programs made so far (one per parameter combination used).
    uint32_t GetProgramCount() const { return static_cast<uint32_t>(m_kPrograms.size()); }
    // How many times the HLSL compiler ran for this block since its attach.
    uint32_t GetCompileCount() const;

private:
    struct Program
    {
        std::vector<uint8_t> code;
        plat::d3d9::VertexShader* vertex = nullptr;
        plat::d3d9::PixelShader* pixel = nullptr;
        // Register and count per float binding, register per sampler; -1 where the program has
        // no such constant.
        std::vector<int32_t> floatRegisters;
        std::vector<uint32_t> floatCounts;
        std::vector<int32_t> samplerRegisters;
    };
    struct Sampler
    {
        std::string name;
        NiPointer<NiTexture> texture;
        uint32_t clamp = 0;
        uint32_t filter = 0;
    };
    struct Floats
    {
        std::string name;
        uint32_t registers = 0;
        std::vector<float> values;
    };

    Program* GetProgram(uint32_t key);
    bool Compile(uint32_t key, Program& program);
    bool CreateDeviceObject(Program& program);
    void ReleaseProgram(Program& program, NiDX9RenderState* renderState);
    uint32_t CurrentKey() const;
    // The compiler's permutation key of a combination of the block's parameters.
    uint64_t CompilerKey(uint32_t key) const;

    Stage m_eStage;
    std::string m_kFileName;
    std::unique_ptr<ShaderCompiler> m_pkCompiler;
    std::vector<Sampler> m_kSamplers;
    std::vector<std::string> m_kParameterNames;
    std::vector<uint32_t> m_kParameters;
    std::vector<Floats> m_kFloats;
    std::map<uint32_t, Program> m_kPrograms;
};
