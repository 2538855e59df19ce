// Linked OpenGL programs of the device: a vertex and a pixel half, each either a translated
// program (GlShaderCode) or generated fixed-function text, with the attribute inputs by usage, the
// uniform blocks bound to fixed binding points and the samplers on the units of their registers.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/FixedFunction.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::d3d9
{

// Uniform block binding points.
constexpr uint32_t kFixedBlockBinding = 0;
constexpr uint32_t kVertexBlockBinding = 1;
constexpr uint32_t kPixelBlockBinding = 2;
constexpr uint32_t kPaletteBlockBinding = 3;

// Register sets of a translated program's constants (as D3DX numbers them).
enum class ConstantSet : uint8_t
{
    Bool = 0,
    Int4 = 1,
    Float4 = 2,
    Sampler = 3
};

struct ShaderConstantPlace
{
    ConstantSet set = ConstantSet::Float4;
    uint16_t registerIndex = 0;
    uint16_t registerCount = 0;
    uint32_t blockOffset = 0;
    uint16_t blockStride = 16;
    uint8_t copyBytes = 16;
    // What the block member holds: 0 float, 1 int, 2 bool (32 bits, zero or one).
    uint8_t blockScalar = 0;
    TextureKind samplerKind = TextureKind::Texture2D;
    std::string glslName;
};

struct ShaderVarying
{
    bool output = false;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
    uint8_t location = 0;
    std::string glslName;
};

// A program stage made from a D3DX blob: its GLSL and how its inputs, outputs and constants map.
class GlShared;

class GlShaderCode
{
public:
    virtual ~GlShaderCode();
    // Compiles the stage's OpenGL shader once (context thread); false with the compiler's log.
    bool Compile(std::string& log);
    // The pixel stage with the device's fog or sRGB encoding appended (see AppendPixelProgramEnding),
    // compiled once per form; 0 with the compiler's log.
    uint32_t CompileEnding(const PixelProgramEnding& ending, std::string& log);
    // The vertex stage with its varyings renamed by kRenamedVaryingPrefix, for a geometry stage to
    // pass on under their own names; compiled once, 0 with the compiler's log.
    uint32_t CompileRenamedOutputs(std::string& log);
    // The vertex stage (its outputs renamed or not) with the reads of `srgbSamplers` decoded from
    // sRGB (see DecodeSrgbReads); without samplers, the plain forms above. 0 with the log.
    uint32_t CompileVertexForm(const std::vector<std::string>& srgbSamplers, bool renamed, std::string& log);
    // A vertex program with a PSIZE output.
    bool WritesPointSize() const;
    // The vertex stage's text with its varyings renamed by kRenamedVaryingPrefix.
    std::string RenamedOutputsText() const;

    std::shared_ptr<GlShared> shared;
    uint32_t glShader = 0;
    bool vertex = true;
    uint32_t id = 0;
    std::string glsl;
    std::string blockName;
    uint32_t blockSize = 0;
    std::vector<ShaderConstantPlace> constants;
    std::vector<ShaderVarying> varyings;
    uint32_t codeSize = 0;
    // A pixel program below shader model 3: the device fogs its colour as the fixed pipeline would.
    bool fogAfter = false;
    // Its other forms (fogged, decoding sRGB reads, ...), by the text that makes them.
    std::map<std::string, uint32_t> foggedShaders;
    uint32_t renamedShader = 0;
};

template <class Interface> class GlShader : public Interface, public GlShaderCode
{
public:
    uint32_t GetFunctionSize() const override { return codeSize; }

protected:
    ~GlShader() override = default;
};

struct ProgramInput
{
    uint8_t location = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
    // An integer input (blend indices declared int4) reads its data unconverted.
    bool integer = false;
};

class GlProgram
{
public:
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; null with the compiler's or linker's log.
    // A stage given as an already compiled shader (non-zero name) is attached instead of its text;
    // geometry text, when given, adds a geometry stage between them.
    static std::unique_ptr<GlProgram> Build(const std::string& vertexText, const std::string& pixelText,
                                            std::string& log, uint32_t vertexShader = 0,
                                            uint32_t pixelShader = 0, const std::string& geometryText = {});

    uint32_t GetName() const { return m_name; }
    int32_t GetFixupLocation() const { return m_fixupLocation; }
    int32_t GetAlphaTestLocation() const { return m_alphaTestLocation; }
    // The clip-space planes of a translated vertex program (-1 for generated ones).
    int32_t GetClipPlaneLocation() const { return m_clipPlaneLocation; }
    // The point size limits of a translated vertex program that writes its size (-1 otherwise).
    int32_t GetPointLimitsLocation() const { return m_pointLimitsLocation; }
    bool UsesFixedBlock() const { return m_fixedBlock; }
    bool UsesPalette() const { return m_palette; }

    std::vector<ProgramInput> inputs;
    // Texture kind expected on each unit (None: the unit is not sampled).
    TextureKind units[kMaxSamplerUnits] = {};
    // The units whose kind is not None, as a bit mask, known once the program is made.
    uint32_t sampledUnits = 0;
    static_assert(kMaxSamplerUnits <= 32);
    const GlShaderCode* vertexCode = nullptr;
    const GlShaderCode* pixelCode = nullptr;
    // The vertex stage gives each point its size (a generated stage, or a translated one with a
    // PSIZE output): known once the program is made, as programs switch at many draws.
    bool programPointSize = true;
    // What the per-draw uniforms last received, so that repeated values are not sent again.
    float fixupSent[2] = {0.0f, 0.0f};
    float alphaTestSent[2] = {0.0f, 0.0f};
    float pointLimitsSent[2] = {-1.0f, -1.0f};
    bool fixupKnown = false;
    bool alphaTestKnown = false;
    // The device's plane serial when the planes were last sent (0 never).
    uint32_t clipPlanesSent = 0;

private:
    GlProgram() = default;

    uint32_t m_name = 0;
    int32_t m_fixupLocation = -1;
    int32_t m_alphaTestLocation = -1;
    int32_t m_clipPlaneLocation = -1;
    int32_t m_pointLimitsLocation = -1;
    bool m_fixedBlock = false;
    bool m_palette = false;
};

constexpr const char* kRenamedVaryingPrefix = "qm_vs_";

// The GLSL of a translated vertex program with the substitute's position fix-up appended to its
// main function; `pointSize`: the program writes gl_PointSize, which is then kept within
// qm_PointLimits (x least, y most).
constexpr const char* kPointLimitsUniform = "qm_PointLimits";
std::string WrapVertexProgram(const std::string& glsl, bool pointSize = false);

} // namespace plat::d3d9
