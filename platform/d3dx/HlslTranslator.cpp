// HLSL to shader blob. glslang parses in its Direct3D 9 mode and tells which constants carry an
// explicit register; SPIRV-Cross tells which constants the code uses, gets the block re-laid out
// in std140 (the block copies registers by place, so its layout need not mirror them) and writes
// the GLSL, which is then finished by text: varyings widened to vec4 and the stage epilogues.
#include "platform/d3dx/HlslTranslator.h"

#include <glslang/Include/Types.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace plat::d3dx
{

namespace
{

std::mutex& CompilerMutex()
{
    static std::mutex mutex;
    return mutex;
}

void InitializeGlslangOnce()
{
    static const bool initialized = glslang::InitializeProcess();
    (void)initialized;
}

// Feeds #include through the caller's handler, nesting at most kMaxIncludeDepth deep.
class IncludeBridge : public glslang::TShader::Includer
{
public:
    explicit IncludeBridge(const HlslIncludeHandler& handler) : m_handler(handler) {}

    IncludeResult* includeSystem(const char* name, const char* includer, size_t depth) override
    {
        return Include(true, name, includer, depth);
    }
    IncludeResult* includeLocal(const char* name, const char* includer, size_t depth) override
    {
        return Include(false, name, includer, depth);
    }
    void releaseInclude(IncludeResult* result) override
    {
        if (result != nullptr)
        {
            delete static_cast<std::string*>(result->userData);
            delete result;
        }
    }

private:
    IncludeResult* Include(bool system, const char* name, const char* includer, size_t depth)
    {
        if (depth > kMaxIncludeDepth)
        {
            return Failure("includes nest more than 32 deep");
        }
        auto text = std::make_unique<std::string>();
        if (!m_handler ||
            !m_handler(system, name != nullptr ? name : "", includer != nullptr ? includer : "", *text))
        {
            return Failure(std::string("cannot open include file \"") + (name != nullptr ? name : "") + "\"");
        }
        std::string* owned = text.release();
        return new IncludeResult(name, owned->data(), owned->size(), owned);
    }
    IncludeResult* Failure(const std::string& why)
    {
        auto* owned = new std::string(why);
        return new IncludeResult("", owned->data(), owned->size(), owned);
    }

    const HlslIncludeHandler& m_handler;
};

struct Semantic
{
    SemanticUsage usage = SemanticUsage::TexCoord;
    uint8_t index = 0;
    std::string text; // upper case name and index, e.g. "TEXCOORD1"
};

std::optional<Semantic> ParseSemantic(const std::string& written)
{
    std::string upper;
    for (char c : written)
    {
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1])))
    {
        --digits;
    }
    std::string base = upper.substr(0, digits);
    const std::string number = upper.substr(digits);
    if (number.size() > 2)
    {
        return std::nullopt;
    }
    Semantic semantic;
    semantic.index = number.empty() ? 0 : static_cast<uint8_t>(std::stoi(number));
    static const std::pair<const char*, SemanticUsage> kNames[] = {
        {"POSITION", SemanticUsage::Position},
        {"SV_POSITION", SemanticUsage::Position},
        {"BLENDWEIGHT", SemanticUsage::BlendWeight},
        {"BLENDINDICES", SemanticUsage::BlendIndices},
        {"NORMAL", SemanticUsage::Normal},
        {"PSIZE", SemanticUsage::PSize},
        {"TEXCOORD", SemanticUsage::TexCoord},
        {"TANGENT", SemanticUsage::Tangent},
        {"BINORMAL", SemanticUsage::Binormal},
        {"TESSFACTOR", SemanticUsage::TessFactor},
        {"POSITIONT", SemanticUsage::PositionT},
        {"COLOR", SemanticUsage::Color},
        {"SV_TARGET", SemanticUsage::Color},
        {"FOG", SemanticUsage::Fog},
        {"DEPTH", SemanticUsage::Depth},
        {"SV_DEPTH", SemanticUsage::Depth},
        {"SAMPLE", SemanticUsage::Sample},
    };
    for (const auto& [name, usage] : kNames)
    {
        if (base == name)
        {
            semantic.usage = usage;
            if (base.rfind("SV_", 0) == 0)
            {
                base = base == "SV_TARGET" ? "COLOR" : base.substr(3);
            }
            semantic.text = base + std::to_string(semantic.index);
            return semantic;
        }
    }
    return std::nullopt;
}

struct Std140
{
    uint32_t size = 0;
    uint32_t align = 4;
};

uint32_t RoundUp(uint32_t value, uint32_t to)
{
    return (value + to - 1) / to * to;
}

// Lays a type out by std140 rules, writing the offsets, array and matrix strides it needs.
Std140 LayOut(spirv_cross::CompilerGLSL& compiler, uint32_t typeId, bool rowMajor)
{
    const spirv_cross::SPIRType& type = compiler.get_type(typeId);
    Std140 element;
    if (type.basetype == spirv_cross::SPIRType::Struct)
    {
        uint32_t offset = 0;
        for (uint32_t i = 0; i < type.member_types.size(); ++i)
        {
            const bool memberRowMajor = compiler.has_member_decoration(typeId, i, spv::DecorationRowMajor);
            const Std140 member = LayOut(compiler, type.member_types[i], memberRowMajor);
            offset = RoundUp(offset, member.align);
            compiler.set_member_decoration(typeId, i, spv::DecorationOffset, offset);
            const spirv_cross::SPIRType& memberType = compiler.get_type(type.member_types[i]);
            if (memberType.columns > 1)
            {
                compiler.set_member_decoration(typeId, i, spv::DecorationMatrixStride, 16);
            }
            offset += member.size;
        }
        element = {RoundUp(offset, 16), 16};
    }
    else if (type.columns > 1)
    {
        // Each column (each row when row-major) is a vec4 slot.
        const uint32_t vectors = rowMajor ? type.vecsize : type.columns;
        element = {vectors * 16, 16};
    }
    else
    {
        const uint32_t n = type.vecsize;
        element = {4 * n, n == 1 ? 4u : (n == 2 ? 8u : 16u)};
    }
    if (type.array.empty())
    {
        return element;
    }
    uint32_t count = 1;
    for (uint32_t length : type.array)
    {
        count *= std::max(1u, length);
    }
    const uint32_t stride = RoundUp(element.size, 16);
    compiler.set_decoration(typeId, spv::DecorationArrayStride, stride);
    return {stride * count, 16};
}

struct GlslangFacts
{
    // Per constant name: the register the source gave with register(...), if any.
    std::map<std::string, uint32_t> explicitConstants;
    std::map<std::string, uint32_t> explicitSamplers;
    std::set<std::string> bools;
};

std::string ReflectionName(std::string name)
{
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos)
    {
        name.resize(bracket);
    }
    return name;
}

GlslangFacts CollectFacts(glslang::TProgram& program)
{
    GlslangFacts facts;
    for (int i = 0; i < program.getNumUniformVariables(); ++i)
    {
        const glslang::TObjectReflection& uniform = program.getUniform(i);
        const glslang::TType* type = uniform.getType();
        if (type == nullptr)
        {
            continue;
        }
        const std::string name = ReflectionName(uniform.name);
        const glslang::TQualifier& qualifier = type->getQualifier();
        if (type->getBasicType() == glslang::EbtSampler)
        {
            if (qualifier.hasBinding())
            {
                facts.explicitSamplers[name] = qualifier.layoutBinding;
            }
            continue;
        }
        if (type->getBasicType() == glslang::EbtBool)
        {
            facts.bools.insert(name);
        }
        if (qualifier.hasOffset())
        {
            facts.explicitConstants[name] = static_cast<uint32_t>(qualifier.layoutOffset) / 16;
        }
        else if (qualifier.hasBinding())
        {
            facts.explicitConstants[name] = qualifier.layoutBinding;
        }
    }
    return facts;
}

// Which registers of one register file are taken.
class RegisterFile
{
public:
    RegisterFile(const char* letter, uint32_t size) : m_letter(letter), m_taken(size, false) {}

    bool Reserve(uint32_t first, uint32_t count, std::string& errors, const std::string& name)
    {
        if (static_cast<uint64_t>(first) + count > m_taken.size())
        {
            errors += "error: " + name + " needs " + m_letter + std::to_string(first) + "-" + m_letter +
                      std::to_string(first + count - 1) + ", beyond the profile's " +
                      std::to_string(m_taken.size()) + " " + m_letter + " registers\n";
            return false;
        }
        for (uint32_t r = first; r < first + count; ++r)
        {
            if (m_taken[r])
            {
                errors +=
                    "error: " + name + " overlaps another constant at " + m_letter + std::to_string(r) + "\n";
                return false;
            }
            m_taken[r] = true;
        }
        return true;
    }
    bool Allocate(uint32_t count, uint32_t& first, std::string& errors, const std::string& name)
    {
        for (uint32_t start = 0; start + count <= m_taken.size(); ++start)
        {
            if (std::none_of(m_taken.begin() + start, m_taken.begin() + start + count,
                             [](bool b) { return b; }))
            {
                first = start;
                return Reserve(start, count, errors, name);
            }
        }
        errors += "error: too many " + std::string(m_letter) + " registers: " + name + " needs " +
                  std::to_string(count) + " more than the profile's " + std::to_string(m_taken.size()) +
                  " hold\n";
        return false;
    }

private:
    const char* m_letter;
    std::vector<bool> m_taken;
};

struct PendingConstant
{
    BlobConstant constant;
    std::optional<uint32_t> explicitRegister;
};

// The Direct3D 9 description of one block member; false (with a message) for a type constants
// cannot have in these profiles.
bool DescribeMember(const spirv_cross::CompilerGLSL& compiler, uint32_t blockTypeId, uint32_t index,
                    const GlslangFacts& facts, const ProfileLimits& limits, BlobConstant& out,
                    std::string& errors)
{
    const spirv_cross::SPIRType& blockType = compiler.get_type(blockTypeId);
    const spirv_cross::SPIRType& type = compiler.get_type(blockType.member_types[index]);
    out.name = compiler.get_member_name(blockTypeId, index);
    if (type.basetype == spirv_cross::SPIRType::Struct)
    {
        errors += "error: " + out.name + ": structure constants are not supported\n";
        return false;
    }
    uint32_t elements = 1;
    for (uint32_t length : type.array)
    {
        elements *= std::max(1u, length);
    }
    out.elements = static_cast<uint16_t>(elements);
    out.blockOffset = compiler.type_struct_member_offset(blockType, index);
    out.blockStride = 16;

    const bool isBool = facts.bools.count(out.name) != 0;
    switch (type.basetype)
    {
    case spirv_cross::SPIRType::Float:
        out.type = ParameterType::Float;
        out.blockScalar = BlockScalar::Float;
        break;
    case spirv_cross::SPIRType::Int:
    case spirv_cross::SPIRType::UInt:
    case spirv_cross::SPIRType::Boolean:
        out.type = isBool || type.basetype == spirv_cross::SPIRType::Boolean ? ParameterType::Bool
                                                                             : ParameterType::Int;
        out.blockScalar = out.type == ParameterType::Bool ? BlockScalar::Bool : BlockScalar::Int;
        break;
    default:
        errors += "error: " + out.name + ": this constant type is not supported\n";
        return false;
    }

    uint32_t registersPerElement = 1;
    if (type.columns > 1)
    {
        // glslang turns HLSL's rows into SPIR-V columns and column-major into RowMajor.
        out.rows = static_cast<uint8_t>(type.columns);
        out.columns = static_cast<uint8_t>(type.vecsize);
        const bool columnMajor = compiler.has_member_decoration(blockTypeId, index, spv::DecorationRowMajor);
        out.parameterClass = columnMajor ? ParameterClass::MatrixColumns : ParameterClass::MatrixRows;
        registersPerElement = columnMajor ? out.columns : out.rows;
        out.copyBytes = static_cast<uint8_t>(4 * (columnMajor ? out.rows : out.columns));
    }
    else
    {
        out.rows = 1;
        out.columns = static_cast<uint8_t>(type.vecsize);
        out.parameterClass = type.vecsize == 1 ? ParameterClass::Scalar : ParameterClass::Vector;
        out.copyBytes = static_cast<uint8_t>(4 * type.vecsize);
    }
    out.bytes = 4u * out.rows * out.columns * elements;

    // Bool scalars go to b registers and int scalars and vectors to i registers where the profile
    // has them; everything else, and everything in a profile without them, to c registers.
    out.registerSet = RegisterSet::Float4;
    if (out.type == ParameterType::Bool && out.parameterClass == ParameterClass::Scalar &&
        limits.boolRegisters > 0)
    {
        out.registerSet = RegisterSet::Bool;
    }
    else if (out.type == ParameterType::Int &&
             (out.parameterClass == ParameterClass::Scalar || out.parameterClass == ParameterClass::Vector) &&
             limits.intRegisters > 0)
    {
        out.registerSet = RegisterSet::Int4;
    }
    const uint32_t registers = registersPerElement * elements;
    if (registers > 0xFFFF)
    {
        errors += "error: " + out.name + " is too large\n";
        return false;
    }
    out.registerCount = static_cast<uint16_t>(registers);
    return true;
}

ParameterType SamplerType(const spirv_cross::SPIRType& type)
{
    switch (type.image.dim)
    {
    case spv::Dim1D:
        return ParameterType::Sampler1D;
    case spv::Dim3D:
        return ParameterType::Sampler3D;
    case spv::DimCube:
        return ParameterType::SamplerCube;
    default:
        return ParameterType::Sampler2D;
    }
}

const char* FloatVectorName(uint32_t size)
{
    switch (size)
    {
    case 1:
        return "float";
    case 2:
        return "vec2";
    case 3:
        return "vec3";
    default:
        return "vec4";
    }
}

const char* Swizzle(uint32_t size)
{
    switch (size)
    {
    case 1:
        return ".x";
    case 2:
        return ".xy";
    case 3:
        return ".xyz";
    default:
        return "";
    }
}

// A varying SPIRV-Cross declares narrower than vec4: its declaration line is replaced by a vec4
// under the semantic's name and the old name becomes a swizzle of it.
struct WidenedVarying
{
    std::string oldName;
    std::string newName;
    uint32_t size = 4;
    bool output = false;
};

bool ReplaceDeclaration(std::string& glsl, const std::string& line, const std::string& replacement)
{
    const size_t at = glsl.find("\n" + line + "\n");
    if (at == std::string::npos)
    {
        return false;
    }
    glsl.replace(at + 1, line.size(), replacement);
    return true;
}

bool FinishGlsl(std::string& glsl, ShaderStage stage, const std::vector<WidenedVarying>& widened,
                const std::string& colorOutput, std::string& errors)
{
    std::string prologue;
    for (const WidenedVarying& varying : widened)
    {
        const std::string declaration = std::string(varying.output ? "out " : "in ") +
                                        FloatVectorName(varying.size) + " " + varying.oldName + ";";
        const std::string replacement = std::string(varying.output ? "out" : "in") + " vec4 " +
                                        varying.newName + ";\n#define " + varying.oldName + " " +
                                        varying.newName + Swizzle(varying.size);
        if (!ReplaceDeclaration(glsl, declaration, replacement))
        {
            errors += "error: internal: varying " + varying.oldName + " not found in the translation\n";
            return false;
        }
        if (varying.output)
        {
            prologue += "    " + varying.newName + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        }
    }

    const std::string entry = "\nvoid main()\n";
    const size_t at = glsl.rfind(entry);
    if (at == std::string::npos)
    {
        errors += "error: internal: no entry point in the translation\n";
        return false;
    }
    glsl.replace(at, entry.size(), "\nvoid qm_entry()\n");
    if (stage == ShaderStage::Vertex)
    {
        glsl +=
            "\nuniform vec4 qm_ClipAdjust;\n\nvoid main()\n{\n" + prologue +
            "    qm_entry();\n"
            "    gl_Position.xy += qm_ClipAdjust.xy * gl_Position.w;\n"
            "    gl_Position.y *= 1.0 - 2.0 * qm_ClipAdjust.z;\n"
            "    gl_Position.z = mix(gl_Position.z, 2.0 * gl_Position.z - gl_Position.w, qm_ClipAdjust.w);\n"
            "}\n";
    }
    else
    {
        std::string test;
        if (!colorOutput.empty())
        {
            test = "    int qm_f = int(qm_AlphaTest.x);\n"
                   "    float qm_a = " +
                   colorOutput +
                   ".a;\n"
                   "    float qm_r = qm_AlphaTest.y;\n"
                   "    bool qm_pass = qm_f == 0 || qm_f == 8 || (qm_f == 2 && qm_a < qm_r) ||\n"
                   "                   (qm_f == 3 && qm_a == qm_r) || (qm_f == 4 && qm_a <= qm_r) ||\n"
                   "                   (qm_f == 5 && qm_a > qm_r) || (qm_f == 6 && qm_a != qm_r) ||\n"
                   "                   (qm_f == 7 && qm_a >= qm_r);\n"
                   "    if (!qm_pass)\n"
                   "    {\n"
                   "        discard;\n"
                   "    }\n";
        }
        glsl += "\nuniform vec4 qm_AlphaTest;\n\nvoid main()\n{\n" + prologue + "    qm_entry();\n" + test +
                "}\n";
    }
    return true;
}

class Translation
{
public:
    Translation(const HlslSource& source, ShaderBlob& blob, std::string& errors)
        : m_source(source), m_blob(blob), m_errors(errors), m_stage(GetShaderStage(source.profile)),
          m_limits(GetProfileLimits(source.profile))
    {
    }

    bool Run()
    {
        const EShLanguage language = m_stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
        glslang::TShader shader(language);
        const char* text = m_source.text.data();
        const int length = static_cast<int>(m_source.text.size());
        const char* name = m_source.name.c_str();
        shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
        std::string preamble;
        for (const HlslDefine& define : m_source.defines)
        {
            preamble += "#define " + define.name + " " + define.definition + "\n";
        }
        shader.setPreamble(preamble.c_str());
        shader.setEntryPoint(m_source.entryPoint.c_str());
        shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
        shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
        shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
        shader.setEnvTargetHlslFunctionality1();
        shader.setHlslIoMapping(true);
        const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgReadHlsl |
                                                       EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
        IncludeBridge includer(m_source.include);
        if (!shader.parse(GetDefaultResources(), 100, false, messages, includer))
        {
            m_errors += shader.getInfoLog();
            return false;
        }
        glslang::TProgram program;
        program.addShader(&shader);
        if (!program.link(messages) || !program.mapIO())
        {
            m_errors += program.getInfoLog();
            return false;
        }
        program.buildReflection(EShReflectionDefault);
        const GlslangFacts facts = CollectFacts(program);

        std::vector<uint32_t> spirv;
        glslang::SpvOptions options;
        options.disableOptimizer = false;
        options.validate = false;
        glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &options);
        if (spirv.empty())
        {
            m_errors += "error: the program could not be translated\n";
            return false;
        }
        try
        {
            spirv_cross::CompilerGLSL compiler(std::move(spirv));
            return Translate(compiler, facts);
        }
        catch (const std::exception& failure)
        {
            m_errors += std::string("error: translation failed: ") + failure.what() + "\n";
            return false;
        }
    }

private:
    bool Translate(spirv_cross::CompilerGLSL& compiler, const GlslangFacts& facts)
    {
        const spirv_cross::ShaderResources resources = compiler.get_shader_resources();
        const std::unordered_set<spirv_cross::VariableID> active = compiler.get_active_interface_variables();
        const char* prefix = m_stage == ShaderStage::Vertex ? "vs_" : "ps_";

        std::vector<PendingConstant> pending;
        m_blob.blockName.clear();
        m_blob.blockSize = 0;
        if (resources.uniform_buffers.size() > 1 || !resources.storage_buffers.empty() ||
            !resources.storage_images.empty() || !resources.separate_images.empty())
        {
            m_errors += "error: only global constants and samplers are supported in Direct3D 9 profiles\n";
            return false;
        }
        if (!resources.uniform_buffers.empty())
        {
            const spirv_cross::Resource& block = resources.uniform_buffers.front();
            const uint32_t typeId = block.base_type_id;
            m_blob.blockName = m_stage == ShaderStage::Vertex ? "VertexConstants" : "PixelConstants";
            compiler.set_name(typeId, m_blob.blockName);
            compiler.set_name(block.id, m_stage == ShaderStage::Vertex ? "qm_vc" : "qm_pc");
            m_blob.blockSize = LayOut(compiler, typeId, false).size;

            std::set<uint32_t> used;
            for (const spirv_cross::BufferRange& range : compiler.get_active_buffer_ranges(block.id))
            {
                used.insert(range.index);
            }
            const spirv_cross::SPIRType& type = compiler.get_type(typeId);
            for (uint32_t i = 0; i < type.member_types.size(); ++i)
            {
                if (used.count(i) == 0)
                {
                    continue;
                }
                PendingConstant entry;
                if (!DescribeMember(compiler, typeId, i, facts, m_limits, entry.constant, m_errors))
                {
                    return false;
                }
                const auto found = facts.explicitConstants.find(entry.constant.name);
                if (found != facts.explicitConstants.end())
                {
                    entry.explicitRegister = found->second;
                }
                pending.push_back(std::move(entry));
            }
        }

        for (const spirv_cross::Resource& sampler : resources.sampled_images)
        {
            if (active.count(sampler.id) == 0)
            {
                continue;
            }
            const spirv_cross::SPIRType& type = compiler.get_type(sampler.type_id);
            PendingConstant entry;
            entry.constant.name = compiler.get_name(sampler.id);
            entry.constant.registerSet = RegisterSet::Sampler;
            entry.constant.parameterClass = ParameterClass::Object;
            entry.constant.type = SamplerType(type);
            entry.constant.elements = 1;
            for (uint32_t length : type.array)
            {
                entry.constant.elements =
                    static_cast<uint16_t>(entry.constant.elements * std::max(1u, length));
            }
            entry.constant.registerCount = entry.constant.elements;
            entry.constant.bytes = 4u * entry.constant.elements;
            entry.constant.copyBytes = 0;
            entry.constant.glslName = prefix + entry.constant.name;
            compiler.set_name(sampler.id, entry.constant.glslName);
            const auto found = facts.explicitSamplers.find(entry.constant.name);
            if (found != facts.explicitSamplers.end())
            {
                entry.explicitRegister = found->second;
            }
            pending.push_back(std::move(entry));
        }

        if (!AssignRegisters(pending))
        {
            return false;
        }
        for (PendingConstant& entry : pending)
        {
            m_blob.constants.push_back(std::move(entry.constant));
        }

        std::vector<WidenedVarying> widened;
        std::string colorOutput;
        if (!MapStageIo(compiler, resources, widened, colorOutput))
        {
            return false;
        }

        spirv_cross::CompilerGLSL::Options options;
        options.version = 330;
        options.es = false;
        options.enable_420pack_extension = false;
        options.vertex.fixup_clipspace = false;
        options.vertex.flip_vert_y = false;
        // The load workaround has a helper for single matrices only: a bone palette handed whole
        // to a function would call it with an array. GLSL 330 reads row_major block members itself.
        options.enable_row_major_load_workaround = false;
        compiler.set_common_options(options);
        std::string glsl = compiler.compile();
        if (glsl.find("#extension") != std::string::npos)
        {
            m_errors += "error: the program needs more than GLSL 330 offers\n";
            return false;
        }
        if (!FinishGlsl(glsl, m_stage, widened, colorOutput, m_errors))
        {
            return false;
        }
        m_blob.stage = m_stage;
        m_blob.profile = m_source.profile;
        m_blob.translatorVersion = kTranslatorVersion;
        m_blob.glsl = std::move(glsl);
        return true;
    }

    bool AssignRegisters(std::vector<PendingConstant>& pending)
    {
        RegisterFile floats("c", m_limits.floatRegisters);
        RegisterFile ints("i", m_limits.intRegisters);
        RegisterFile bools("b", m_limits.boolRegisters);
        RegisterFile samplers("s", m_limits.samplers);
        const auto fileOf = [&](RegisterSet set) -> RegisterFile&
        {
            switch (set)
            {
            case RegisterSet::Bool:
                return bools;
            case RegisterSet::Int4:
                return ints;
            case RegisterSet::Sampler:
                return samplers;
            default:
                return floats;
            }
        };
        // Explicit registers first, then the rest in declaration order into the lowest free run.
        for (PendingConstant& entry : pending)
        {
            if (entry.explicitRegister && !fileOf(entry.constant.registerSet)
                                               .Reserve(*entry.explicitRegister, entry.constant.registerCount,
                                                        m_errors, entry.constant.name))
            {
                return false;
            }
            if (entry.explicitRegister)
            {
                entry.constant.registerIndex = static_cast<uint16_t>(*entry.explicitRegister);
            }
        }
        for (PendingConstant& entry : pending)
        {
            if (entry.explicitRegister)
            {
                continue;
            }
            uint32_t first = 0;
            if (!fileOf(entry.constant.registerSet)
                     .Allocate(entry.constant.registerCount, first, m_errors, entry.constant.name))
            {
                return false;
            }
            entry.constant.registerIndex = static_cast<uint16_t>(first);
        }
        return true;
    }

    bool MapStageIo(spirv_cross::CompilerGLSL& compiler, const spirv_cross::ShaderResources& resources,
                    std::vector<WidenedVarying>& widened, std::string& colorOutput)
    {
        std::set<std::string> seen;
        const auto map = [&](const spirv_cross::Resource& resource, bool output) -> bool
        {
            const uint32_t id = resource.id;
            if (compiler.has_decoration(id, spv::DecorationBuiltIn))
            {
                return true;
            }
            const std::string written = compiler.get_decoration_string(id, spv::DecorationHlslSemanticGOOGLE);
            const std::optional<Semantic> semantic = ParseSemantic(written);
            if (!semantic)
            {
                m_errors += "error: unknown semantic \"" + written + "\"\n";
                return false;
            }
            if (!seen.insert((output ? "out " : "in ") + semantic->text).second)
            {
                m_errors += "error: semantic " + semantic->text + " used twice\n";
                return false;
            }
            const spirv_cross::SPIRType& type = compiler.get_type(resource.type_id);
            BlobSemantic record;
            record.direction = output ? SemanticDirection::Output : SemanticDirection::Input;
            record.usage = semantic->usage;
            record.usageIndex = semantic->index;

            const bool vertex = m_stage == ShaderStage::Vertex;
            if (vertex && !output)
            {
                record.glslName = "in_" + semantic->text;
                record.location = static_cast<uint8_t>(compiler.get_decoration(id, spv::DecorationLocation));
                compiler.set_name(id, record.glslName);
            }
            else if (vertex && output && semantic->usage == SemanticUsage::Position && semantic->index == 0)
            {
                compiler.unset_decoration(id, spv::DecorationLocation);
                compiler.set_decoration(id, spv::DecorationBuiltIn, spv::BuiltInPosition);
                record.glslName = "gl_Position";
                record.location = kBuiltInLocation;
            }
            else if (vertex && output && semantic->usage == SemanticUsage::PSize)
            {
                compiler.unset_decoration(id, spv::DecorationLocation);
                compiler.set_decoration(id, spv::DecorationBuiltIn, spv::BuiltInPointSize);
                record.glslName = "gl_PointSize";
                record.location = kBuiltInLocation;
            }
            else if (!vertex && output && semantic->usage == SemanticUsage::Depth)
            {
                compiler.unset_decoration(id, spv::DecorationLocation);
                compiler.set_decoration(id, spv::DecorationBuiltIn, spv::BuiltInFragDepth);
                record.glslName = "gl_FragDepth";
                record.location = kBuiltInLocation;
            }
            else if (!vertex && output)
            {
                if (semantic->usage != SemanticUsage::Color || semantic->index > 3)
                {
                    m_errors += "error: a pixel program cannot output " + semantic->text + "\n";
                    return false;
                }
                record.glslName = "qm_Target" + std::to_string(semantic->index);
                record.location = semantic->index;
                compiler.set_decoration(id, spv::DecorationLocation, semantic->index);
                compiler.set_name(id, record.glslName);
                if (semantic->index == 0)
                {
                    colorOutput = record.glslName;
                }
            }
            else
            {
                // A varying: matched between the stages by name, always a vec4 so that the stages
                // may declare it with different widths.
                record.glslName = "qm_" + semantic->text;
                record.location = static_cast<uint8_t>(compiler.get_decoration(id, spv::DecorationLocation));
                compiler.unset_decoration(id, spv::DecorationLocation);
                if (type.basetype != spirv_cross::SPIRType::Float || !type.array.empty() || type.columns > 1)
                {
                    m_errors += "error: varying " + semantic->text + " must be a float vector\n";
                    return false;
                }
                if (type.vecsize < 4)
                {
                    const std::string oldName = "qm_w_" + semantic->text;
                    compiler.set_name(id, oldName);
                    widened.push_back({oldName, record.glslName, type.vecsize, output});
                }
                else
                {
                    compiler.set_name(id, record.glslName);
                }
            }
            m_blob.semantics.push_back(std::move(record));
            return true;
        };
        for (const spirv_cross::Resource& input : resources.stage_inputs)
        {
            if (!map(input, false))
            {
                return false;
            }
        }
        for (const spirv_cross::Resource& output : resources.stage_outputs)
        {
            if (!map(output, true))
            {
                return false;
            }
        }
        return true;
    }

    const HlslSource& m_source;
    ShaderBlob& m_blob;
    std::string& m_errors;
    ShaderStage m_stage;
    ProfileLimits m_limits;
};

} // namespace

bool TranslateHlsl(const HlslSource& source, ShaderBlob& blob, std::string& errors)
{
    errors.clear();
    blob = ShaderBlob{};
    if (!IsValidShaderProfile(static_cast<uint8_t>(source.profile)))
    {
        errors = "error: unknown profile\n";
        return false;
    }
    std::lock_guard<std::mutex> lock(CompilerMutex());
    InitializeGlslangOnce();
    Translation translation(source, blob, errors);
    if (!translation.Run())
    {
        if (errors.empty())
        {
            errors = "error: compilation failed\n";
        }
        return false;
    }
    return true;
}

} // namespace plat::d3dx
