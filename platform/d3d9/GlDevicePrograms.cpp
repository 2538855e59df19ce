// The OpenGL device's program choice: the program a draw needs is named by a key (see
// GlDeviceProgramKeys.cpp), found in the cache by it, or else generated or compiled, linked and
// connected to the device's units, blocks and attribute locations.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlProgram.h"

#include <iterator>

namespace plat::d3d9
{
namespace
{
// Fixed-function attribute locations and the usage each takes.
constexpr ProgramInput kFixedInputs[] = {
    {kAttribPosition, kDeviceUsagePosition, 0},
    {kAttribBlendWeight, kDeviceUsageBlendWeight, 0},
    {kAttribBlendIndices, kDeviceUsageBlendIndices, 0},
    {kAttribNormal, kDeviceUsageNormal, 0},
    {kAttribColor0, kDeviceUsageColor, 0},
    {kAttribColor1, kDeviceUsageColor, 1},
    {kAttribTexCoord0 + 0, kDeviceUsageTexCoord, 0},
    {kAttribTexCoord0 + 1, kDeviceUsageTexCoord, 1},
    {kAttribTexCoord0 + 2, kDeviceUsageTexCoord, 2},
    {kAttribTexCoord0 + 3, kDeviceUsageTexCoord, 3},
    {kAttribTexCoord0 + 4, kDeviceUsageTexCoord, 4},
    {kAttribTexCoord0 + 5, kDeviceUsageTexCoord, 5},
    {kAttribTexCoord0 + 6, kDeviceUsageTexCoord, 6},
    {kAttribTexCoord0 + 7, kDeviceUsageTexCoord, 7},
    {kAttribPointSize, kDeviceUsagePSize, 0},
    {kAttribFog, kDeviceUsageFog, 0},
};

// A translated vertex program's inputs, by the locations its varyings were given, with the
// integer ones marked (their arrays are pointed at without conversion to floats).
void ReadTranslatedInputs(GlProgram& program, const GlShaderCode& code)
{
    program.inputs.clear();
    uint32_t integerLocations = 0;
    GLint attributes = 0;
    glGetProgramiv(program.GetName(), GL_ACTIVE_ATTRIBUTES, &attributes);
    for (GLint a = 0; a < attributes; ++a)
    {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program.GetName(), static_cast<GLuint>(a), sizeof(name), &length, &size, &type,
                          name);
        const bool integer = type == GL_INT || type == GL_INT_VEC2 || type == GL_INT_VEC3 ||
                             type == GL_INT_VEC4 || type == GL_UNSIGNED_INT || type == GL_UNSIGNED_INT_VEC2 ||
                             type == GL_UNSIGNED_INT_VEC3 || type == GL_UNSIGNED_INT_VEC4;
        const GLint location = integer ? glGetAttribLocation(program.GetName(), name) : -1;
        if (location >= 0 && location < 32)
        {
            integerLocations |= 1u << location;
        }
    }
    for (const ShaderVarying& varying : code.varyings)
    {
        if (!varying.output)
        {
            const bool integer = varying.location < 32 && (integerLocations >> varying.location & 1u) != 0;
            program.inputs.push_back({varying.location, varying.usage, varying.usageIndex, integer});
        }
    }
    // The translated program's own clip adjustment stays off: the wrapper does it.
    const GLint adjust = glGetUniformLocation(program.GetName(), "qm_ClipAdjust");
    if (adjust >= 0)
    {
        glUniform4f(adjust, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}
} // namespace

// The texts and compiled stages a program is linked from.
struct GlDevice::ProgramSources
{
    std::string vertexText;
    std::string pixelText;
    std::string geometryText;
    uint32_t vertexShader = 0;
    uint32_t pixelShader = 0;
};

void GlDevice::ProgramStatesChanged()
{
    m_programDirty = true;
    ++m_programStates;
}

void GlDevice::ClearProgramCache()
{
    MakeCurrent();
    glUseProgram(0);
    m_currentProgram = nullptr;
    ProgramStatesChanged();
    for (RecentProgram& recent : m_recentPrograms)
    {
        recent = RecentProgram{};
    }
    // A program made later may take a freed one's address.
    m_vertexInputsSet.program = nullptr;
    m_programs.clear();
    m_programKeysByShader.clear();
}

void GlDevice::DropProgramsOfReleasedShaders()
{
    for (const uint32_t id : m_shared->TakeRetiredShaderIds())
    {
        const auto keys = m_programKeysByShader.find(id);
        if (keys == m_programKeysByShader.end())
        {
            continue;
        }
        for (const std::string& key : keys->second)
        {
            const auto found = m_programs.find(key);
            if (found == m_programs.end())
            {
                continue; // dropped with the program's other shader
            }
            const GlProgram* program = found->second.get();
            if (program == m_currentProgram)
            {
                GlCommandQueue::FlushThread();
                glUseProgram(0);
                m_currentProgram = nullptr;
                m_programDirty = true;
            }
            for (RecentProgram& recent : m_recentPrograms)
            {
                if (recent.program == program)
                {
                    recent = RecentProgram{};
                }
            }
            // A program made later may take a freed one's address.
            if (m_vertexInputsSet.program == program)
            {
                m_vertexInputsSet.program = nullptr;
            }
            m_programs.erase(found);
        }
        m_programKeysByShader.erase(keys);
    }
}

GlProgram* GlDevice::SelectProgram(const std::vector<VertexElement>& elements)
{
    ProgramRecipe recipe;
    // Kept between draws so that building the key does not allocate once warm.
    std::string& key = m_programKey;
    key.clear();
    BeginProgramRecipe(recipe);
    AppendVertexStage(elements, recipe, key);
    AppendPixelStage(recipe, key);
    AppendPixelEnding(recipe, key);

    auto found = m_programs.find(key);
    if (found != m_programs.end())
    {
        ++m_stats.programCacheHits;
        return found->second.get();
    }
    std::unique_ptr<GlProgram> program = BuildProgram(recipe);
    if (program == nullptr)
    {
        return nullptr;
    }
    ++m_stats.programsLinked;
    ConnectProgram(*program, recipe);
    m_currentProgram = nullptr;
    GlProgram* result = program.get();
    for (const GlShaderCode* shader : {m_vertexShader, m_pixelShader})
    {
        if (shader != nullptr)
        {
            m_programKeysByShader[shader->id].push_back(key);
        }
    }
    m_programs.emplace(std::move(key), std::move(program));
    return result;
}

std::unique_ptr<GlProgram> GlDevice::BuildProgram(const ProgramRecipe& recipe)
{
    ProgramSources sources;
    std::string log;
    if (!PrepareVertexStage(recipe, sources, log) || !PreparePixelStage(recipe, sources, log))
    {
        return nullptr;
    }
    std::unique_ptr<GlProgram> program =
        GlProgram::Build(sources.vertexText, sources.pixelText, log, sources.vertexShader,
                         sources.pixelShader, sources.geometryText);
    if (program == nullptr)
    {
        // A generated program that does not build is our fault; a translated one is the caller's.
        m_context->AddMessage(m_vertexShader == nullptr && m_pixelShader == nullptr,
                              "program build failed: " + log);
        m_lastShaderLog = log;
        return nullptr;
    }
    return program;
}

bool GlDevice::PrepareVertexStage(const ProgramRecipe& recipe, ProgramSources& sources, std::string& log)
{
    if (m_vertexShader == nullptr)
    {
        const VaryingNamer namer = DefaultVaryingName;
        if (NeedsWrapGeometry(recipe.vertexKey))
        {
            // The vertex stage's varyings take other names, which the geometry stage passes on.
            const VaryingNamer inner = [](uint8_t usage, uint8_t usageIndex)
            { return kRenamedVaryingPrefix + DefaultVaryingName(usage, usageIndex); };
            sources.vertexText = GenerateFixedVertexShader(recipe.vertexKey, inner);
            sources.geometryText = GenerateWrapGeometryShader(recipe.vertexKey, inner, namer);
        }
        else
        {
            sources.vertexText = GenerateFixedVertexShader(recipe.vertexKey, namer);
        }
        return true;
    }
    const std::vector<std::string>& vertexSrgbSamplers = recipe.vertexSrgbSamplers;
    if (!recipe.programWraps.empty())
    {
        std::vector<WrapVarying> varyings;
        for (const ShaderVarying& varying : m_vertexShader->varyings)
        {
            if (varying.output && varying.glslName.rfind("gl_", 0) != 0)
            {
                WrapVarying v;
                v.in = kRenamedVaryingPrefix + varying.glslName;
                v.out = varying.glslName;
                if (varying.usage == kDeviceUsageTexCoord && varying.usageIndex < 16)
                {
                    v.wrap = static_cast<uint8_t>(recipe.programWraps[varying.usageIndex]);
                }
                varyings.push_back(std::move(v));
            }
        }
        sources.geometryText = GenerateWrapGeometryShader(varyings, m_drawingLines);
        if (m_vertexShader->Compile(log))
        {
            sources.vertexShader = m_vertexShader->CompileVertexForm(vertexSrgbSamplers, true, log);
        }
        if (sources.vertexShader == 0)
        {
            m_lastShaderLog = log;
            return false;
        }
        return true;
    }
    if (!m_vertexShader->Compile(log))
    {
        m_lastShaderLog = log;
        return false;
    }
    sources.vertexShader = m_vertexShader->glShader;
    if (!vertexSrgbSamplers.empty())
    {
        sources.vertexShader = m_vertexShader->CompileVertexForm(vertexSrgbSamplers, false, log);
        if (sources.vertexShader == 0)
        {
            m_context->AddMessage(true, "vertex program decoding sRGB failed: " + log);
            m_lastShaderLog = log;
            return false;
        }
    }
    return true;
}

bool GlDevice::PreparePixelStage(const ProgramRecipe& recipe, ProgramSources& sources, std::string& log)
{
    if (m_pixelShader == nullptr)
    {
        // The fog factor keeps the name the vertex program gave it.
        const std::string& programFogName = recipe.programFogName;
        const VaryingNamer pixelNamer = programFogName.empty()
                                            ? VaryingNamer(DefaultVaryingName)
                                            : VaryingNamer(
                                                  [&programFogName](uint8_t usage, uint8_t usageIndex) {
                                                      return usage == kDeviceUsageFog
                                                                 ? programFogName
                                                                 : DefaultVaryingName(usage, usageIndex);
                                                  });
        sources.pixelText = GenerateFixedPixelShader(recipe.pixelKey, pixelNamer);
        return true;
    }
    if (!m_pixelShader->Compile(log))
    {
        m_lastShaderLog = log;
        return false;
    }
    const PixelProgramEnding& ending = recipe.ending;
    if (ending.fog || ending.srgbTargets != 0 || !ending.srgbSamplers.empty() || !ending.spriteCoords.empty())
    {
        sources.pixelShader = m_pixelShader->CompileEnding(ending, log);
        if (sources.pixelShader == 0)
        {
            m_context->AddMessage(true, "pixel program with the device's ending failed: " + log);
            m_lastShaderLog = log;
            return false;
        }
    }
    else
    {
        sources.pixelShader = m_pixelShader->glShader;
    }
    return true;
}

void GlDevice::ConnectProgram(GlProgram& program, const ProgramRecipe& recipe)
{
    glUseProgram(program.GetName());
    if (m_vertexShader == nullptr)
    {
        program.inputs.assign(std::begin(kFixedInputs), std::end(kFixedInputs));
    }
    if (m_pixelShader == nullptr)
    {
        for (uint32_t stage = 0; stage < kFixedStages; ++stage)
        {
            const GLint location = glGetUniformLocation(program.GetName(), FixedSamplerName(stage).c_str());
            if (location >= 0)
            {
                glUniform1i(location, static_cast<GLint>(stage));
                program.units[stage] = static_cast<TextureKind>(recipe.pixelKey.stages[stage].texture);
            }
        }
    }
    for (const GlShaderCode* code :
         {static_cast<const GlShaderCode*>(m_vertexShader), static_cast<const GlShaderCode*>(m_pixelShader)})
    {
        if (code == nullptr)
        {
            continue;
        }
        if (!code->blockName.empty())
        {
            const GLuint block = glGetUniformBlockIndex(program.GetName(), code->blockName.c_str());
            if (block != GL_INVALID_INDEX)
            {
                glUniformBlockBinding(program.GetName(), block,
                                      code->vertex ? kVertexBlockBinding : kPixelBlockBinding);
            }
        }
        for (const ShaderConstantPlace& place : code->constants)
        {
            if (place.set != ConstantSet::Sampler)
            {
                continue;
            }
            // Vertex programs' samplers sit on the units after the stages'.
            const uint32_t first = code->vertex ? kMaxTextureStages : 0;
            const uint32_t count = code->vertex ? kVertexSamplers : kMaxTextureStages;
            for (uint32_t k = 0; k < place.registerCount && place.registerIndex + k < count; ++k)
            {
                const std::string name = SamplerElementName(place, k);
                const GLint location = glGetUniformLocation(program.GetName(), name.c_str());
                if (location >= 0)
                {
                    glUniform1i(location, static_cast<GLint>(first + place.registerIndex + k));
                    program.units[first + place.registerIndex + k] = place.samplerKind;
                }
            }
        }
        if (code->vertex)
        {
            ReadTranslatedInputs(program, *code);
        }
    }
    program.vertexCode = m_vertexShader;
    program.pixelCode = m_pixelShader;
    program.programPointSize = m_vertexShader == nullptr || m_vertexShader->WritesPointSize();
    for (uint32_t unit = 0; unit < kMaxSamplerUnits; ++unit)
    {
        if (program.units[unit] != TextureKind::None)
        {
            program.sampledUnits |= 1u << unit;
        }
    }
}

} // namespace plat::d3d9
