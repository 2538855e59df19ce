// Compiling and linking the device's programs.
#include "platform/d3d9/GlProgram.h"

#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlResources.h"

#include <algorithm>
#include <regex>

namespace plat::d3d9
{
static GLuint CompileStage(GLenum type, const std::string& text, std::string& log)
{
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        log += (type == GL_VERTEX_SHADER ? "vertex: "
                                         : (type == GL_GEOMETRY_SHADER ? "geometry: " : "pixel: ")) +
               text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GlProgram::~GlProgram()
{
    if (m_name != 0)
    {
        glDeleteProgram(m_name);
    }
}

GlShaderCode::~GlShaderCode()
{
    if (shared != nullptr)
    {
        shared->RetireShaderId(id);
        shared->DeleteShader(glShader);
        for (const auto& [form, shader] : foggedShaders)
        {
            shared->DeleteShader(shader);
        }
        shared->DeleteShader(renamedShader);
    }
}

uint32_t GlShaderCode::CompileEnding(const PixelProgramEnding& ending, std::string& log)
{
    std::string form = std::to_string(ending.fog) + "|" + std::to_string(ending.tableFog) + "|" +
                       ending.declarations + "|" + ending.depth + "|" + ending.factor + "|" +
                       std::to_string(ending.srgbTargets);
    for (const std::string& name : ending.srgbSamplers)
    {
        form += "|r" + name;
    }
    for (const std::string& name : ending.spriteCoords)
    {
        form += "|p" + name;
    }
    const auto found = foggedShaders.find(form);
    if (found != foggedShaders.end())
    {
        return found->second;
    }
    const GLuint shader = CompileStage(GL_FRAGMENT_SHADER, AppendPixelProgramEnding(glsl, ending), log);
    if (shader != 0)
    {
        foggedShaders.emplace(std::move(form), shader);
    }
    return shader;
}

std::string GlShaderCode::RenamedOutputsText() const
{
    std::string text = WrapVertexProgram(glsl, WritesPointSize());
    for (const ShaderVarying& varying : varyings)
    {
        if (varying.output && varying.glslName.rfind("gl_", 0) != 0)
        {
            const std::regex name("\\b" + varying.glslName + "\\b");
            text = std::regex_replace(text, name, kRenamedVaryingPrefix + varying.glslName);
        }
    }
    return text;
}

uint32_t GlShaderCode::CompileRenamedOutputs(std::string& log)
{
    if (renamedShader != 0)
    {
        return renamedShader;
    }
    renamedShader = CompileStage(GL_VERTEX_SHADER, RenamedOutputsText(), log);
    return renamedShader;
}

uint32_t GlShaderCode::CompileVertexForm(const std::vector<std::string>& srgbSamplers, bool renamed,
                                         std::string& log)
{
    if (srgbSamplers.empty())
    {
        return renamed ? CompileRenamedOutputs(log) : (Compile(log) ? glShader : 0);
    }
    std::string form = renamed ? "vertex|renamed" : "vertex";
    for (const std::string& name : srgbSamplers)
    {
        form += "|r" + name;
    }
    const auto found = foggedShaders.find(form);
    if (found != foggedShaders.end())
    {
        return found->second;
    }
    const std::string text = renamed ? RenamedOutputsText() : WrapVertexProgram(glsl, WritesPointSize());
    const GLuint shader = CompileStage(GL_VERTEX_SHADER, DecodeSrgbReads(text, srgbSamplers), log);
    if (shader != 0)
    {
        foggedShaders.emplace(std::move(form), shader);
    }
    return shader;
}

bool GlShaderCode::Compile(std::string& log)
{
    if (glShader != 0)
    {
        return true;
    }
    glShader = CompileStage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                            vertex ? WrapVertexProgram(glsl, WritesPointSize()) : glsl, log);
    return glShader != 0;
}

std::unique_ptr<GlProgram> GlProgram::Build(const std::string& vertexText, const std::string& pixelText,
                                            std::string& log, uint32_t vertexShader, uint32_t pixelShader,
                                            const std::string& geometryText)
{
    const GLuint vs = vertexShader != 0 ? vertexShader : CompileStage(GL_VERTEX_SHADER, vertexText, log);
    const GLuint ps =
        vs == 0 ? 0 : (pixelShader != 0 ? pixelShader : CompileStage(GL_FRAGMENT_SHADER, pixelText, log));
    const GLuint gs =
        ps == 0 || geometryText.empty() ? 0 : CompileStage(GL_GEOMETRY_SHADER, geometryText, log);
    auto release = [&]()
    {
        if (gs != 0)
        {
            glDeleteShader(gs);
        }
        if (vs != 0 && vs != vertexShader)
        {
            glDeleteShader(vs);
        }
        if (ps != 0 && ps != pixelShader)
        {
            glDeleteShader(ps);
        }
    };
    if (vs == 0 || ps == 0 || (gs == 0 && !geometryText.empty()))
    {
        release();
        return nullptr;
    }
    std::unique_ptr<GlProgram> program(new GlProgram());
    program->m_name = glCreateProgram();
    glAttachShader(program->m_name, vs);
    glAttachShader(program->m_name, ps);
    if (gs != 0)
    {
        glAttachShader(program->m_name, gs);
    }
    glLinkProgram(program->m_name);
    glDetachShader(program->m_name, vs);
    glDetachShader(program->m_name, ps);
    if (gs != 0)
    {
        glDetachShader(program->m_name, gs);
    }
    release();
    GLint ok = GL_FALSE;
    glGetProgramiv(program->m_name, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        GLint length = 0;
        glGetProgramiv(program->m_name, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program->m_name, length, nullptr, text.data());
        log += "link: " + text;
        return nullptr;
    }
    const GLuint fixed = glGetUniformBlockIndex(program->m_name, kFixedStateBlock);
    if (fixed != GL_INVALID_INDEX)
    {
        glUniformBlockBinding(program->m_name, fixed, kFixedBlockBinding);
        program->m_fixedBlock = true;
    }
    const GLuint palette = glGetUniformBlockIndex(program->m_name, kFixedPaletteBlock);
    if (palette != GL_INVALID_INDEX)
    {
        glUniformBlockBinding(program->m_name, palette, kPaletteBlockBinding);
        program->m_palette = true;
    }
    program->m_fixupLocation = glGetUniformLocation(program->m_name, kPositionFixupUniform);
    program->m_alphaTestLocation = glGetUniformLocation(program->m_name, "qm_AlphaTest");
    program->m_clipPlaneLocation = glGetUniformLocation(program->m_name, kClipPlaneUniform);
    program->m_pointLimitsLocation = glGetUniformLocation(program->m_name, kPointLimitsUniform);
    return program;
}

bool GlShaderCode::WritesPointSize() const
{
    return vertex && std::any_of(varyings.begin(), varyings.end(),
                                 [](const ShaderVarying& varying)
                                 { return varying.output && varying.glslName == "gl_PointSize"; });
}

std::string WrapVertexProgram(const std::string& glsl, bool pointSize)
{
    // The translated main becomes qm_main; ours calls it and moves the position into OpenGL's
    // conventions.
    static const std::regex kMain(R"(\bvoid\s+main\s*\(\s*(void)?\s*\))");
    std::string text =
        std::regex_replace(glsl, kMain, "void qm_main()", std::regex_constants::format_first_only);
    text += "uniform vec4 ";
    text += kPositionFixupUniform;
    text += ";\nuniform vec4 ";
    text += kClipPlaneUniform;
    text += "[6];\n";
    if (pointSize)
    {
        text += "uniform vec4 ";
        text += kPointLimitsUniform;
        text += ";\n";
    }
    text += "void main()\n{\n    qm_main();\n";
    if (pointSize)
    {
        // The program's size within the device's limits (POINTSIZE_MIN and _MAX), as the fixed
        // pipeline's.
        const std::string limits = kPointLimitsUniform;
        text += "    gl_PointSize = clamp(gl_PointSize, " + limits + ".x, " + limits + ".y);\n";
    }
    // Programs give their planes in their own clip space, before it becomes OpenGL's.
    text += ClipDistanceGlsl(kClipPlaneUniform, "gl_Position");
    text += PositionFixupGlsl("gl_Position");
    text += "}\n";
    return text;
}

} // namespace plat::d3d9
