// GLSL text for the fixed-function pipeline. The formulas are Direct3D 9's: lighting in camera
// space, colours saturated after lighting and after every texture stage, fog factors 1 = no fog.
#include "platform/d3d9/FixedFunction.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace plat::d3d9
{
namespace
{

// Texture-stage values used here.
enum : uint8_t
{
    kOpDisable = 1,
    kOpSelectArg1 = 2,
    kOpSelectArg2 = 3,
    kOpModulate = 4,
    kOpModulate2x = 5,
    kOpModulate4x = 6,
    kOpAdd = 7,
    kOpAddSigned = 8,
    kOpAddSigned2x = 9,
    kOpSubtract = 10,
    kOpAddSmooth = 11,
    kOpBlendDiffuseAlpha = 12,
    kOpBlendTextureAlpha = 13,
    kOpBlendFactorAlpha = 14,
    kOpBlendTextureAlphaPm = 15,
    kOpBlendCurrentAlpha = 16,
    kOpPremodulate = 17,
    kOpModulateAlphaAddColor = 18,
    kOpModulateColorAddAlpha = 19,
    kOpModulateInvAlphaAddColor = 20,
    kOpModulateInvColorAddAlpha = 21,
    kOpBumpEnvMap = 22,
    kOpBumpEnvMapLuminance = 23,
    kOpDotProduct3 = 24,
    kOpMultiplyAdd = 25,
    kOpLerp = 26,
};

enum : uint8_t
{
    kArgDiffuse = 0,
    kArgCurrent = 1,
    kArgTexture = 2,
    kArgFactor = 3,
    kArgSpecular = 4,
    kArgTemp = 5,
    kArgConstant = 6,
    kArgSelectMask = 0x0F,
    kArgComplement = 0x10,
    kArgAlphaReplicate = 0x20,
};

enum : uint8_t
{
    kTciPassThru = 0,
    kTciCameraNormal = 1,
    kTciCameraPosition = 2,
    kTciCameraReflection = 3,
    kTciSphereMap = 4,
};

enum : uint8_t
{
    kFogNone = 0,
    kFogExp = 1,
    kFogExp2 = 2,
    kFogLinear = 3,
};

enum : uint8_t
{
    kLightPoint = 1,
    kLightSpot = 2,
    kLightDirectional = 3,
};

// Semantics (declaration usages) of the varyings.
constexpr uint8_t kUsageTexCoord = 5;
constexpr uint8_t kUsageColor = 10;
constexpr uint8_t kUsageFog = 11;
constexpr uint8_t kUsageDepth = 12;

std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

const char* kBlockText = R"(layout(std140) uniform qm_FixedState
{
    mat4 qm_WorldView[4];
    mat4 qm_NormalMatrix[4];
    mat4 qm_Projection;
    mat4 qm_TextureMatrix[8];
    vec4 qm_LightDiffuse[8];
    vec4 qm_LightSpecular[8];
    vec4 qm_LightAmbient[8];
    vec4 qm_LightPosition[8];
    vec4 qm_LightDirection[8];
    vec4 qm_LightAttenuation[8];
    vec4 qm_LightSpot[8];
    vec4 qm_MaterialDiffuse;
    vec4 qm_MaterialAmbient;
    vec4 qm_MaterialSpecular;
    vec4 qm_MaterialEmissive;
    vec4 qm_GlobalAmbient;
    vec4 qm_FogColor;
    vec4 qm_FogParams;
    vec4 qm_TextureFactor;
    vec4 qm_StageConstant[8];
    vec4 qm_BumpMatrix[8];
    vec4 qm_BumpLuminance[8];
    vec4 qm_Viewport;
    vec4 qm_Misc;
    vec4 qm_EyeClipPlane[6];
    vec4 qm_PointParams;
    vec4 qm_PointScale;
};
)";

const char* kFogFunction = R"(float qm_FogFactor(int mode, float d)
{
    if (mode == 1)
        return clamp(exp(-d * qm_FogParams.z), 0.0, 1.0);
    if (mode == 2)
    {
        float e = d * qm_FogParams.z;
        return clamp(exp(-e * e), 0.0, 1.0);
    }
    float range = qm_FogParams.y - qm_FogParams.x;
    return range != 0.0 ? clamp((qm_FogParams.y - d) / range, 0.0, 1.0) : (d < qm_FogParams.y ? 1.0 : 0.0);
}
)";

const char* kSrgbFunctions = R"(vec3 qm_SrgbToLinear(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 qm_LinearToSrgb(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
)";

// A texel read from an sRGB texture, made linear; alpha is linear already.
const char* kSrgbTexelFunction = R"(vec4 qm_SrgbTexel(vec4 c)
{
    return vec4(qm_SrgbToLinear(c.rgb), c.a);
}
)";

// The colour a material source names.
std::string Source(uint8_t source, const char* material)
{
    if (source == 1)
    {
        return "qm_in_COLOR0";
    }
    if (source == 2)
    {
        return "qm_in_COLOR1";
    }
    return material;
}

} // namespace

std::string DefaultVaryingName(uint8_t usage, uint8_t usageIndex)
{
    switch (usage)
    {
    case kUsageColor:
        return Text("qm_COLOR%u", usageIndex);
    case kUsageTexCoord:
        return Text("qm_TEXCOORD%u", usageIndex);
    case kUsageFog:
        return "qm_FOG";
    case kUsageDepth:
        return "qm_EYEDEPTH";
    default:
        return Text("qm_VARYING%u_%u", usage, usageIndex);
    }
}

namespace
{

// Where text may go after the version and extension lines.
size_t AfterDirectives(const std::string& glsl)
{
    size_t at = 0;
    while (at < glsl.size())
    {
        const size_t end = glsl.find('\n', at);
        const size_t next = end == std::string::npos ? glsl.size() : end + 1;
        const std::string line = glsl.substr(at, next - at);
        if (line.rfind("#version", 0) != 0 && line.rfind("#extension", 0) != 0 &&
            line.find_first_not_of(" \t\r\n") != std::string::npos)
        {
            break;
        }
        at = next;
    }
    return at;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The sampler a read names when its first argument is a plain name or an element at a literal
// index ("name[k]", spaces dropped); empty otherwise. `at` is just after the opening parenthesis.
std::string SamplerArgument(const std::string& glsl, size_t at)
{
    auto skipSpaces = [&]()
    {
        while (at < glsl.size() && (glsl[at] == ' ' || glsl[at] == '\t' || glsl[at] == '\n'))
        {
            ++at;
        }
    };
    skipSpaces();
    std::string name;
    while (at < glsl.size() && IsWordChar(glsl[at]))
    {
        name += glsl[at++];
    }
    skipSpaces();
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) != 0)
    {
        return {};
    }
    if (at < glsl.size() && glsl[at] == '[')
    {
        ++at;
        skipSpaces();
        std::string index;
        while (at < glsl.size() && std::isdigit(static_cast<unsigned char>(glsl[at])) != 0)
        {
            index += glsl[at++];
        }
        skipSpaces();
        if (index.empty() || at >= glsl.size() || glsl[at] != ']')
        {
            return {};
        }
        ++at;
        skipSpaces();
        name += "[" + index + "]";
    }
    return at < glsl.size() && glsl[at] == ',' ? name : std::string();
}

// The reads wrapped, without the functions they call. One pass: a wrapped read is closed when the
// parenthesis depth falls back to where it started, so nested reads cost nothing more.
std::string WrapSrgbReads(const std::string& glsl, const std::vector<std::string>& samplers, bool& wrapped)
{
    // The reads that give a colour; textureSize and the like are left alone.
    static const char* const kReads[] = {
        "texture",         "textureProj",          "textureLod",        "textureOffset",
        "texelFetch",      "texelFetchOffset",     "textureProjOffset", "textureLodOffset",
        "textureProjLod",  "textureProjLodOffset", "textureGrad",       "textureGradOffset",
        "textureProjGrad", "textureProjGradOffset"};
    std::string out;
    out.reserve(glsl.size() + 64);
    std::vector<long> closings;
    long depth = 0;
    size_t at = 0;
    while (at < glsl.size())
    {
        const char c = glsl[at];
        if (IsWordChar(c))
        {
            size_t wordEnd = at;
            while (wordEnd < glsl.size() && IsWordChar(glsl[wordEnd]))
            {
                ++wordEnd;
            }
            const std::string word = glsl.substr(at, wordEnd - at);
            size_t open = wordEnd;
            while (open < glsl.size() && (glsl[open] == ' ' || glsl[open] == '\t'))
            {
                ++open;
            }
            const bool read =
                std::find_if(std::begin(kReads), std::end(kReads),
                             [&](const char* name) { return word == name; }) != std::end(kReads);
            if (read && open < glsl.size() && glsl[open] == '(')
            {
                const std::string sampler = SamplerArgument(glsl, open + 1);
                if (!sampler.empty() &&
                    std::find(samplers.begin(), samplers.end(), sampler) != samplers.end())
                {
                    out += "qm_SrgbTexel(";
                    closings.push_back(depth);
                    wrapped = true;
                }
            }
            out += word;
            at = wordEnd;
            continue;
        }
        out += c;
        ++at;
        if (c == '(')
        {
            ++depth;
        }
        else if (c == ')')
        {
            --depth;
            if (!closings.empty() && closings.back() == depth)
            {
                out += ')';
                closings.pop_back();
            }
        }
    }
    return out;
}

// The declaration "in vec4 name;" (with the qualifiers before it on its line) becomes a plain
// global "vec4 name;". False when there is none. Each candidate is judged by the few words around
// it, so the text is read about once whatever it holds.
bool ReplaceInputDeclaration(std::string& glsl, const std::string& name)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Whether `word` ends just before `end`, standing alone.
    auto wordBefore = [&](size_t end, const char* word)
    {
        const size_t length = std::strlen(word);
        return end >= length && glsl.compare(end - length, length, word) == 0 &&
               (end == length || !IsWordChar(glsl[end - length - 1]));
    };
    for (size_t found = glsl.find(name); found != std::string::npos; found = glsl.find(name, found + 1))
    {
        const size_t after = found + name.size();
        if ((found > 0 && IsWordChar(glsl[found - 1])) || (after < glsl.size() && IsWordChar(glsl[after])))
        {
            continue;
        }
        size_t end = after;
        while (end < glsl.size() && blank(glsl[end]))
        {
            ++end;
        }
        if (end >= glsl.size() || glsl[end] != ';')
        {
            continue;
        }
        size_t at = found;
        while (at > 0 && blank(glsl[at - 1]))
        {
            --at;
        }
        if (at == found || !wordBefore(at, "vec4"))
        {
            continue;
        }
        at -= 4;
        const size_t typeStart = at;
        while (at > 0 && blank(glsl[at - 1]))
        {
            --at;
        }
        if (at == typeStart || !wordBefore(at, "in"))
        {
            continue;
        }
        // From the start of its line (or the statement before it on the line).
        size_t start = at - 2;
        while (start > 0 && glsl[start - 1] != '\n' && glsl[start - 1] != ';')
        {
            --start;
        }
        glsl.replace(start, end + 1 - start, "vec4 " + name + ";");
        return true;
    }
    return false;
}

} // namespace

std::string DecodeSrgbReads(const std::string& glsl, const std::vector<std::string>& samplers)
{
    bool wrapped = false;
    std::string out = samplers.empty() ? glsl : WrapSrgbReads(glsl, samplers, wrapped);
    if (wrapped)
    {
        out.insert(AfterDirectives(out), std::string(kSrgbFunctions) + kSrgbTexelFunction);
    }
    return out;
}

std::string AppendPixelProgramEnding(const std::string& glsl, const PixelProgramEnding& ending)
{
    static const std::string kMain = "\nvoid main()\n";
    if (glsl.rfind(kMain) == std::string::npos ||
        (!ending.fog && ending.srgbTargets == 0 && ending.srgbSamplers.empty() &&
         ending.spriteCoords.empty()))
    {
        return glsl;
    }
    std::string s = DecodeSrgbReads(glsl, ending.srgbSamplers);
    const bool haveSrgbFunctions = s.size() != glsl.size();
    // Sprite coordinates are no longer inputs but values set before the program runs.
    std::string spriteSetup;
    for (const std::string& name : ending.spriteCoords)
    {
        if (ReplaceInputDeclaration(s, name))
        {
            spriteSetup += "    " + name + " = vec4(gl_PointCoord, 0.0, 1.0);\n";
        }
    }
    const size_t at = s.rfind(kMain);
    s.replace(at, kMain.size(), "\nvoid qm_unfogged()\n");
    if (ending.fog)
    {
        s += kBlockText;
        s += kFogFunction;
        s += ending.declarations;
    }
    if (ending.srgbTargets != 0 && !haveSrgbFunctions)
    {
        s += kSrgbFunctions;
    }
    s += "void main()\n{\n" + spriteSetup + "    qm_unfogged();\n";
    if (ending.fog)
    {
        if (ending.tableFog != kFogNone && !ending.depth.empty())
        {
            s += Text("    float qm_fog = qm_FogFactor(%u, abs(%s));\n", ending.tableFog,
                      ending.depth.c_str());
        }
        else if (!ending.factor.empty())
        {
            s += Text("    float qm_fog = clamp(%s, 0.0, 1.0);\n", ending.factor.c_str());
        }
        else
        {
            s += "    float qm_fog = 1.0;\n";
        }
        s += "    qm_Target0.rgb = mix(qm_FogColor.rgb, qm_Target0.rgb, qm_fog);\n";
    }
    for (uint32_t i = 0; i < 4; ++i)
    {
        if ((ending.srgbTargets >> i & 1u) != 0)
        {
            s += Text("    qm_Target%u.rgb = qm_LinearToSrgb(qm_Target%u.rgb);\n", i, i);
        }
    }
    s += "}\n";
    return s;
}

std::string FixedSamplerName(uint32_t stage)
{
    return Text("qm_Sampler%u", stage);
}

std::string PositionFixupGlsl(const char* position)
{
    // Negating y keeps rows top-down in every target; z goes from 0..w to -w..w; the offset moves
    // Direct3D's integer pixel centres onto OpenGL's half-integer ones.
    return Text("    %s.y = -%s.y;\n"
                "    %s.xy += %s.xy * %s.w;\n"
                "    %s.z = 2.0 * %s.z - %s.w;\n",
                position, position, position, kPositionFixupUniform, position, position, position, position);
}

std::string ClipDistanceGlsl(const char* planes, const char* position)
{
    std::string s;
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
    {
        s += Text("    gl_ClipDistance[%u] = dot(%s[%u], %s);\n", i, planes, i, position);
    }
    return s;
}

bool NeedsWrapGeometry(const FixedVertexKey& key)
{
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
    {
        if (key.stageUsed[stage] && (key.wrap[stage] & 0xF) != 0)
        {
            return true;
        }
    }
    return false;
}

std::string GenerateWrapGeometryShader(const FixedVertexKey& key, const VaryingNamer& inner,
                                       const VaryingNamer& outer)
{
    std::vector<WrapVarying> varyings;
    const bool flat = key.flat && !key.toProgram;
    for (uint8_t index = 0; index < 2; ++index)
    {
        varyings.push_back({inner(kUsageColor, index), outer(kUsageColor, index), "vec4", flat, 0});
    }
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
    {
        if (key.stageUsed[stage])
        {
            const auto index = static_cast<uint8_t>(stage);
            varyings.push_back({inner(kUsageTexCoord, index), outer(kUsageTexCoord, index), "vec4", false,
                                static_cast<uint8_t>(key.wrap[stage] & 0xF)});
        }
    }
    varyings.push_back({inner(kUsageFog, 0), outer(kUsageFog, 0), "float", false, 0});
    varyings.push_back({inner(kUsageDepth, 0), outer(kUsageDepth, 0), "float", false, 0});
    return GenerateWrapGeometryShader(varyings, key.wrapLines != 0);
}

std::string GenerateWrapGeometryShader(const std::vector<WrapVarying>& varyings, bool lines)
{
    const uint32_t corners = lines ? 2 : 3;
    std::string s = "#version 330 core\n";
    s += lines ? "layout(lines) in;\nlayout(line_strip, max_vertices = 2) out;\n"
               : "layout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n";
    for (const WrapVarying& v : varyings)
    {
        const char* qualifier = v.flat ? "flat " : "";
        s += Text("%sin %s %s[];\n%sout %s %s;\n", qualifier, v.type, v.in.c_str(), qualifier, v.type,
                  v.out.c_str());
    }
    s += Text("void main()\n{\n    for (int i = 0; i < %u; ++i)\n    {\n", corners);
    s += "        gl_Position = gl_in[i].gl_Position;\n";
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
    {
        s += Text("        gl_ClipDistance[%u] = gl_in[i].gl_ClipDistance[%u];\n", i, i);
    }
    static const char* const kComponents[4] = {"x", "y", "z", "w"};
    for (const WrapVarying& v : varyings)
    {
        s += Text("        %s = %s[i];\n", v.out.c_str(), v.in.c_str());
        for (uint32_t c = 0; c < 4; ++c)
        {
            if ((v.wrap >> c & 1u) != 0)
            {
                s += Text("        %s.%s += round(%s[0].%s - %s[i].%s);\n", v.out.c_str(), kComponents[c],
                          v.in.c_str(), kComponents[c], v.in.c_str(), kComponents[c]);
            }
        }
    }
    s += "        EmitVertex();\n    }\n    EndPrimitive();\n}\n";
    return s;
}

std::string GenerateFixedVertexShader(const FixedVertexKey& key, const VaryingNamer& namer)
{
    std::string s = "#version 330 core\n";
    s += kBlockText;
    s += Text("uniform vec4 %s;\n", kPositionFixupUniform);
    s += Text("layout(location = %d) in vec4 qm_in_POSITION0;\n", kAttribPosition);
    if (key.blendWeights > 0 && !key.positionT)
    {
        s += Text("layout(location = %d) in vec4 qm_in_BLENDWEIGHT0;\n", kAttribBlendWeight);
    }
    if (key.indexedBlend && !key.positionT)
    {
        s += Text("layout(location = %d) in vec4 qm_in_BLENDINDICES0;\n", kAttribBlendIndices);
        s += Text("layout(std140) uniform %s\n{\n    mat4 qm_PaletteWorldView[%u];\n"
                  "    mat4 qm_PaletteNormal[%u];\n};\n",
                  kFixedPaletteBlock, kFixedPaletteMatrices, kFixedPaletteMatrices);
    }
    if (key.hasNormal)
    {
        s += Text("layout(location = %d) in vec3 qm_in_NORMAL0;\n", kAttribNormal);
    }
    if (key.hasPointSize)
    {
        s += Text("layout(location = %d) in float qm_in_PSIZE0;\n", kAttribPointSize);
    }
    s += Text("layout(location = %d) in vec4 qm_in_COLOR0;\n", kAttribColor0);
    s += Text("layout(location = %d) in vec4 qm_in_COLOR1;\n", kAttribColor1);
    for (uint32_t set = 0; set < 8; ++set)
    {
        if (key.texCoordSize[set] != 0)
        {
            s += Text("layout(location = %u) in vec4 qm_in_TEXCOORD%u;\n", kAttribTexCoord0 + set, set);
        }
    }
    const char* flat = key.flat && !key.toProgram ? "flat " : "";
    s += Text("%sout vec4 %s;\n", flat, namer(kUsageColor, 0).c_str());
    s += Text("%sout vec4 %s;\n", flat, namer(kUsageColor, 1).c_str());
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
    {
        if (key.stageUsed[stage])
        {
            s += Text("out vec4 %s;\n", namer(kUsageTexCoord, static_cast<uint8_t>(stage)).c_str());
        }
    }
    s += Text("out float %s;\n", namer(kUsageFog, 0).c_str());
    s += Text("out float %s;\n", namer(kUsageDepth, 0).c_str());
    s += kFogFunction;
    s += "void main()\n{\n";

    // Position, eye position and normal.
    if (key.positionT)
    {
        s += "    vec4 p = qm_in_POSITION0;\n"
             "    float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
             "    vec2 ndc = vec2((p.x - qm_Viewport.x) / qm_Viewport.z * 2.0 - 1.0,\n"
             "                    1.0 - (p.y - qm_Viewport.y) / qm_Viewport.w * 2.0);\n"
             "    gl_Position = vec4(ndc * w, p.z * w, w);\n"
             "    vec4 eye = vec4(0.0, 0.0, w, 1.0);\n"
             "    vec3 normal = vec3(0.0, 0.0, 1.0);\n";
    }
    else
    {
        s += "    vec4 p = vec4(qm_in_POSITION0.xyz, 1.0);\n";
        if (key.indexedBlend)
        {
            const uint32_t matrices = key.blendWeights + 1u;
            s += "    float weights[4];\n    float last = 1.0;\n";
            for (uint32_t i = 0; i < key.blendWeights; ++i)
            {
                s += Text("    weights[%u] = qm_in_BLENDWEIGHT0[%u];\n    last -= weights[%u];\n", i, i, i);
            }
            s += Text("    weights[%u] = last;\n", matrices - 1);
            s += Text("    ivec4 indices = clamp(ivec4(qm_in_BLENDINDICES0 * %s + 0.5), 0, %u);\n",
                      key.indexedBlend == 2 ? "255.0" : "1.0", kFixedPaletteMatrices - 1);
            s += "    vec4 eye = vec4(0.0);\n    vec3 normal = vec3(0.0);\n";
            s += Text("    for (int i = 0; i < %u; ++i)\n    {\n", matrices);
            s += "        eye += weights[i] * (qm_PaletteWorldView[indices[i]] * p);\n";
            if (key.hasNormal)
            {
                s += "        normal += weights[i] * (mat3(qm_PaletteNormal[indices[i]]) * qm_in_NORMAL0);\n";
            }
            s += "    }\n";
        }
        else if (key.blendWeights > 0)
        {
            const uint32_t matrices = key.blendWeights + 1u;
            s += "    float weights[4];\n    float last = 1.0;\n";
            for (uint32_t i = 0; i < key.blendWeights; ++i)
            {
                s += Text("    weights[%u] = qm_in_BLENDWEIGHT0[%u];\n    last -= weights[%u];\n", i, i, i);
            }
            s += Text("    weights[%u] = last;\n", matrices - 1);
            s += "    vec4 eye = vec4(0.0);\n    vec3 normal = vec3(0.0);\n";
            s += Text("    for (int i = 0; i < %u; ++i)\n    {\n", matrices);
            s += "        eye += weights[i] * (qm_WorldView[i] * p);\n";
            if (key.hasNormal)
            {
                s += "        normal += weights[i] * (mat3(qm_NormalMatrix[i]) * qm_in_NORMAL0);\n";
            }
            s += "    }\n";
        }
        else
        {
            s += "    vec4 eye = qm_WorldView[0] * p;\n";
            s += key.hasNormal ? "    vec3 normal = mat3(qm_NormalMatrix[0]) * qm_in_NORMAL0;\n"
                               : "    vec3 normal = vec3(0.0);\n";
        }
        if (key.hasNormal && key.normalizeNormals)
        {
            s += "    normal = length(normal) > 0.0 ? normalize(normal) : normal;\n";
        }
        s += "    gl_Position = qm_Projection * eye;\n";
    }

    // Colours.
    const std::string diffuseOut = namer(kUsageColor, 0);
    const std::string specularOut = namer(kUsageColor, 1);
    if (key.lighting && !key.positionT)
    {
        s += Text("    vec4 matDiffuse = %s;\n", Source(key.diffuseSource, "qm_MaterialDiffuse").c_str());
        s += Text("    vec4 matAmbient = %s;\n", Source(key.ambientSource, "qm_MaterialAmbient").c_str());
        s += Text("    vec4 matSpecular = %s;\n", Source(key.specularSource, "qm_MaterialSpecular").c_str());
        s += Text("    vec4 matEmissive = %s;\n", Source(key.emissiveSource, "qm_MaterialEmissive").c_str());
        s += "    vec3 ambient = qm_GlobalAmbient.rgb;\n"
             "    vec3 diffuse = vec3(0.0);\n"
             "    vec3 specular = vec3(0.0);\n";
        s += key.localViewer
                 ? "    vec3 toViewer = length(eye.xyz) > 0.0 ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);\n"
                 : "    vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
        for (uint32_t light = 0; light < key.lightCount && light < kFixedLights; ++light)
        {
            const uint8_t type = key.lightType[light];
            s += "    {\n";
            if (type == kLightDirectional)
            {
                s += Text("        vec3 l = -qm_LightDirection[%u].xyz;\n"
                          "        float atten = 1.0;\n",
                          light);
            }
            else
            {
                s += Text("        vec3 toLight = qm_LightPosition[%u].xyz - eye.xyz;\n"
                          "        float d = length(toLight);\n"
                          "        vec3 l = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);\n"
                          "        vec4 a = qm_LightAttenuation[%u];\n"
                          "        float denom = a.x + a.y * d + a.z * d * d;\n"
                          "        float atten = d > a.w ? 0.0 : (denom > 0.0 ? 1.0 / denom : 1.0);\n",
                          light, light);
                if (type == kLightSpot)
                {
                    s += Text("        vec4 spot = qm_LightSpot[%u];\n"
                              "        float rho = dot(-l, qm_LightDirection[%u].xyz);\n"
                              "        if (rho <= spot.y)\n"
                              "            atten = 0.0;\n"
                              "        else if (rho < spot.x)\n"
                              "            atten *= pow(clamp((rho - spot.y) / (spot.x - spot.y), 0.0, 1.0), "
                              "spot.z);\n",
                              light, light);
                }
            }
            s += Text("        ambient += qm_LightAmbient[%u].rgb * atten;\n", light);
            if (key.hasNormal)
            {
                s += Text("        float nl = max(dot(normal, l), 0.0);\n"
                          "        diffuse += qm_LightDiffuse[%u].rgb * nl * atten;\n",
                          light);
                if (key.specular)
                {
                    s += Text(
                        "        vec3 h = normalize(toViewer + l);\n"
                        "        float nh = max(dot(normal, h), 0.0);\n"
                        "        if (nl > 0.0 && qm_Misc.x > 0.0)\n"
                        "            specular += qm_LightSpecular[%u].rgb * pow(nh, qm_Misc.x) * atten;\n",
                        light);
                }
            }
            s += "    }\n";
        }
        s +=
            Text("    %s = clamp(vec4(matEmissive.rgb + matAmbient.rgb * ambient + matDiffuse.rgb * diffuse, "
                 "matDiffuse.a), 0.0, 1.0);\n",
                 diffuseOut.c_str());
        s += Text("    %s = clamp(vec4(matSpecular.rgb * specular, matSpecular.a), 0.0, 1.0);\n",
                  specularOut.c_str());
    }
    else
    {
        s += Text("    %s = %s;\n", diffuseOut.c_str(), key.hasColor0 ? "qm_in_COLOR0" : "vec4(1.0)");
        s += Text("    %s = %s;\n", specularOut.c_str(), key.hasColor1 ? "qm_in_COLOR1" : "vec4(0.0)");
    }

    // Texture coordinates per stage.
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
    {
        if (!key.stageUsed[stage])
        {
            continue;
        }
        std::string coord;
        switch (key.texGen[stage])
        {
        case kTciCameraNormal:
            coord = "vec4(normal, 1.0)";
            break;
        case kTciCameraPosition:
            coord = "vec4(eye.xyz, 1.0)";
            break;
        case kTciCameraReflection:
            coord = "vec4(reflect(normalize(eye.xyz), normal), 1.0)";
            break;
        case kTciSphereMap:
            coord = "qm_SphereMap(eye.xyz, normal)";
            break;
        default:
        {
            const uint8_t set = key.texIndex[stage] & 7;
            const uint8_t size = key.texCoordSize[set];
            // Missing components are 1 right after the given ones, then 0, as the transform expects.
            if (size == 0)
            {
                coord = "vec4(0.0, 0.0, 0.0, 1.0)";
            }
            else if (size == 1)
            {
                coord = Text("vec4(qm_in_TEXCOORD%u.x, 1.0, 0.0, 0.0)", set);
            }
            else if (size == 2)
            {
                coord = Text("vec4(qm_in_TEXCOORD%u.xy, 1.0, 0.0)", set);
            }
            else if (size == 3)
            {
                coord = Text("vec4(qm_in_TEXCOORD%u.xyz, 1.0)", set);
            }
            else
            {
                coord = Text("qm_in_TEXCOORD%u", set);
            }
            break;
        }
        }
        if (key.texTransform[stage] != 0)
        {
            coord = Text("(qm_TextureMatrix[%u] * %s)", stage, coord.c_str());
        }
        s +=
            Text("    %s = %s;\n", namer(kUsageTexCoord, static_cast<uint8_t>(stage)).c_str(), coord.c_str());
    }

    // Fog.
    const std::string fogOut = namer(kUsageFog, 0);
    if (key.vertexFog != kFogNone && !key.positionT)
    {
        s += Text("    %s = qm_FogFactor(%u, %s);\n", fogOut.c_str(), key.vertexFog,
                  key.rangeFog ? "length(eye.xyz)" : "abs(eye.z)");
    }
    else if (key.fogFromSpecular || (key.vertexFog != kFogNone && key.positionT))
    {
        s += Text("    %s = %s;\n", fogOut.c_str(), key.hasColor1 ? "qm_in_COLOR1.a" : "1.0");
    }
    else
    {
        s += Text("    %s = 1.0;\n", fogOut.c_str());
    }
    s += Text("    %s = eye.z;\n", namer(kUsageDepth, 0).c_str());
    // Point size: the vertex's or the state's, scaled by eye distance for transformed points.
    s += Text("    float pointSize = %s;\n", key.hasPointSize ? "qm_in_PSIZE0" : "qm_PointParams.x");
    if (key.pointScale && !key.positionT)
    {
        s += "    {\n        float d = length(eye.xyz);\n"
             "        float q = qm_PointScale.x + qm_PointScale.y * d + qm_PointScale.z * d * d;\n"
             "        pointSize *= qm_PointScale.w * (q > 0.0 ? sqrt(1.0 / q) : 0.0);\n    }\n";
    }
    s += "    gl_PointSize = min(max(pointSize, qm_PointParams.y), qm_PointParams.z);\n";
    if (key.positionT)
    {
        // Screen positions are past every clip plane.
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
        {
            s += Text("    gl_ClipDistance[%u] = 1.0;\n", i);
        }
    }
    else
    {
        s += ClipDistanceGlsl("qm_EyeClipPlane", "vec4(eye.xyz, 1.0)");
    }
    s += PositionFixupGlsl("gl_Position");
    s += "}\n";

    if (s.find("qm_SphereMap(") != std::string::npos)
    {
        const size_t main = s.find("void main()");
        s.insert(
            main,
            "vec4 qm_SphereMap(vec3 eye, vec3 n)\n{\n"
            "    vec3 r = reflect(length(eye) > 0.0 ? normalize(eye) : vec3(0.0, 0.0, 1.0), n);\n"
            "    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z - 1.0) * (r.z - 1.0));\n"
            "    return m > 0.0 ? vec4(r.x / m + 0.5, r.y / m + 0.5, 1.0, 1.0) : vec4(0.5, 0.5, 1.0, 1.0);\n"
            "}\n");
    }
    return s;
}

namespace
{

std::string ArgText(uint8_t arg, bool alpha, uint32_t stage)
{
    std::string value;
    switch (arg & kArgSelectMask)
    {
    case kArgDiffuse:
        value = "diffuse";
        break;
    case kArgCurrent:
        value = "current";
        break;
    case kArgTexture:
        value = Text("tex%u", stage);
        break;
    case kArgFactor:
        value = "qm_TextureFactor";
        break;
    case kArgSpecular:
        value = "specular";
        break;
    case kArgTemp:
        value = "temp";
        break;
    case kArgConstant:
        value = Text("qm_StageConstant[%u]", stage);
        break;
    default:
        value = "vec4(0.0)";
        break;
    }
    if ((arg & kArgAlphaReplicate) != 0 || alpha)
    {
        value = alpha ? "(" + value + ").a" : "vec3((" + value + ").a)";
    }
    else
    {
        value = "(" + value + ").rgb";
    }
    if ((arg & kArgComplement) != 0)
    {
        value = "(1.0 - " + value + ")";
    }
    return value;
}

// The result of an operation over rgb (alpha false) or a (alpha true); empty for "keep current".
std::string OpText(uint8_t op, const uint8_t args[3], bool alpha, uint32_t stage)
{
    const std::string a0 = ArgText(args[0], alpha, stage);
    const std::string a1 = ArgText(args[1], alpha, stage);
    const std::string a2 = ArgText(args[2], alpha, stage);
    const char* part = alpha ? ".a" : ".rgb";
    const std::string tex = Text("tex%u%s", stage, alpha ? ".a" : ".aaa");
    auto alphaOf = [&](const char* v) { return alpha ? Text("%s.a", v) : Text("vec3(%s.a)", v); };
    (void)part;
    switch (op)
    {
    case kOpSelectArg1:
        return a1;
    case kOpSelectArg2:
        return a2;
    case kOpModulate:
    case kOpPremodulate:
        return a1 + " * " + a2;
    case kOpModulate2x:
        return "2.0 * " + a1 + " * " + a2;
    case kOpModulate4x:
        return "4.0 * " + a1 + " * " + a2;
    case kOpAdd:
        return a1 + " + " + a2;
    case kOpAddSigned:
        return a1 + " + " + a2 + " - 0.5";
    case kOpAddSigned2x:
        return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case kOpSubtract:
        return a1 + " - " + a2;
    case kOpAddSmooth:
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case kOpBlendDiffuseAlpha:
        return "mix(" + a2 + ", " + a1 + ", " + alphaOf("diffuse") + ")";
    case kOpBlendTextureAlpha:
        return "mix(" + a2 + ", " + a1 + ", " + alphaOf(Text("tex%u", stage).c_str()) + ")";
    case kOpBlendFactorAlpha:
        return "mix(" + a2 + ", " + a1 + ", " + alphaOf("qm_TextureFactor") + ")";
    case kOpBlendTextureAlphaPm:
        return a1 + " + " + a2 + " * (1.0 - " + alphaOf(Text("tex%u", stage).c_str()) + ")";
    case kOpBlendCurrentAlpha:
        return "mix(" + a2 + ", " + a1 + ", " + alphaOf("current") + ")";
    case kOpModulateAlphaAddColor:
        return alpha ? a1
                     : ArgText(args[1], false, stage) + " + " + ArgText(args[1], true, stage) + " * " + a2;
    case kOpModulateColorAddAlpha:
        return alpha ? a1 : a1 + " * " + a2 + " + " + ArgText(args[1], true, stage);
    case kOpModulateInvAlphaAddColor:
        return alpha ? a1 : "(1.0 - " + ArgText(args[1], true, stage) + ") * " + a2 + " + " + a1;
    case kOpModulateInvColorAddAlpha:
        return alpha ? a1 : "(1.0 - " + a1 + ") * " + a2 + " + " + ArgText(args[1], true, stage);
    case kOpDotProduct3:
    {
        const std::string c1 = ArgText(args[1], false, stage);
        const std::string c2 = ArgText(args[2], false, stage);
        const std::string dot = "4.0 * dot(" + c1 + " - 0.5, " + c2 + " - 0.5)";
        return alpha ? dot : "vec3(" + dot + ")";
    }
    case kOpMultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case kOpLerp:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    case kOpBumpEnvMap:
    case kOpBumpEnvMapLuminance:
    default:
        return {};
    }
}

bool UsesTexture(const FixedStageKey& stage)
{
    auto uses = [](uint8_t arg) { return (arg & kArgSelectMask) == kArgTexture; };
    for (int i = 0; i < 3; ++i)
    {
        if (uses(stage.colorArg[i]) || uses(stage.alphaArg[i]))
        {
            return true;
        }
    }
    return stage.colorOp == kOpBlendTextureAlpha || stage.colorOp == kOpBlendTextureAlphaPm ||
           stage.alphaOp == kOpBlendTextureAlpha || stage.alphaOp == kOpBlendTextureAlphaPm ||
           stage.colorOp == kOpBumpEnvMap || stage.colorOp == kOpBumpEnvMapLuminance;
}

} // namespace

namespace
{
// The arguments an operation reads, bit n for argument n; it follows OpText.
uint32_t ReadArguments(uint8_t op, bool alpha)
{
    switch (op)
    {
    case kOpSelectArg1:
        return 0b010;
    case kOpSelectArg2:
        return 0b100;
    case kOpModulateAlphaAddColor:
    case kOpModulateColorAddAlpha:
    case kOpModulateInvAlphaAddColor:
    case kOpModulateInvColorAddAlpha:
        return alpha ? 0b010 : 0b110;
    case kOpMultiplyAdd:
    case kOpLerp:
        return 0b111;
    case kOpModulate:
    case kOpPremodulate:
    case kOpModulate2x:
    case kOpModulate4x:
    case kOpAdd:
    case kOpAddSigned:
    case kOpAddSigned2x:
    case kOpSubtract:
    case kOpAddSmooth:
    case kOpBlendDiffuseAlpha:
    case kOpBlendTextureAlpha:
    case kOpBlendFactorAlpha:
    case kOpBlendTextureAlphaPm:
    case kOpBlendCurrentAlpha:
    case kOpDotProduct3:
        return 0b110;
    default:
        return 0;
    }
}
} // namespace

void ClearUnreadArguments(FixedStageKey& stage)
{
    // A bump-mapping stage passes the colour on and has no alpha operation of its own.
    const bool bump = stage.colorOp == kOpBumpEnvMap || stage.colorOp == kOpBumpEnvMapLuminance;
    const uint32_t colour = ReadArguments(stage.colorOp, false);
    const uint32_t alpha = bump ? 0 : ReadArguments(stage.alphaOp, true);
    for (uint32_t arg = 0; arg < 3; ++arg)
    {
        if ((colour >> arg & 1u) == 0)
        {
            stage.colorArg[arg] = 0;
        }
        if ((alpha >> arg & 1u) == 0)
        {
            stage.alphaArg[arg] = 0;
        }
    }
}

std::string GenerateFixedPixelShader(const FixedPixelKey& key, const VaryingNamer& namer)
{
    // Stages run until the first disabled colour operation.
    uint32_t stageCount = 0;
    while (stageCount < kFixedStages && key.stages[stageCount].colorOp != kOpDisable &&
           key.stages[stageCount].colorOp != 0)
    {
        ++stageCount;
    }

    std::string s = "#version 330 core\n";
    s += kBlockText;
    const bool program = key.fromProgram != 0;
    const char* flat = key.flat && !program ? "flat " : "";
    const bool hasColor0 = !program || (key.colorsWritten & 1) != 0;
    const bool hasColor1 = !program || (key.colorsWritten & 2) != 0;
    if (hasColor0)
    {
        s += Text("%sin vec4 %s;\n", flat, namer(kUsageColor, 0).c_str());
    }
    if (hasColor1)
    {
        s += Text("%sin vec4 %s;\n", flat, namer(kUsageColor, 1).c_str());
    }
    if (!program)
    {
        s += Text("in float %s;\n", namer(kUsageFog, 0).c_str());
        s += Text("in float %s;\n", namer(kUsageDepth, 0).c_str());
    }
    else if (key.programFog && key.vertexFog)
    {
        s += Text("in vec4 %s;\n", namer(kUsageFog, 0).c_str());
    }
    for (uint32_t stage = 0; stage < stageCount; ++stage)
    {
        const FixedStageKey& st = key.stages[stage];
        if (!UsesTexture(st))
        {
            continue;
        }
        if (!program || (key.texCoordsWritten & (1u << stage)) != 0)
        {
            s += Text("in vec4 %s;\n", namer(kUsageTexCoord, static_cast<uint8_t>(stage)).c_str());
        }
        const char* type = nullptr;
        switch (static_cast<TextureKind>(st.texture))
        {
        case TextureKind::Texture2D:
            type = "sampler2D";
            break;
        case TextureKind::Cube:
            type = "samplerCube";
            break;
        case TextureKind::Volume:
            type = "sampler3D";
            break;
        default:
            break;
        }
        if (type != nullptr)
        {
            s += Text("uniform %s %s;\n", type, FixedSamplerName(stage).c_str());
        }
    }
    s += "layout(location = 0) out vec4 qm_FragColor;\n";
    s += kFogFunction;
    s += kSrgbFunctions;
    s += "void main()\n{\n";
    s += Text("    vec4 diffuse = %s;\n", hasColor0 ? namer(kUsageColor, 0).c_str() : "vec4(1.0)");
    s += Text("    vec4 specular = %s;\n", hasColor1 ? namer(kUsageColor, 1).c_str() : "vec4(0.0)");
    s += "    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n    vec2 bump = vec2(0.0);\n"
         "    float luminance = 1.0;\n    bool bumped = false;\n";
    for (uint32_t stage = 0; stage < stageCount; ++stage)
    {
        const FixedStageKey& st = key.stages[stage];
        s += Text("    // stage %u\n", stage);
        if (UsesTexture(st))
        {
            std::string coordName = !program || (key.texCoordsWritten & (1u << stage)) != 0
                                        ? namer(kUsageTexCoord, static_cast<uint8_t>(stage))
                                        : std::string("vec4(0.0)");
            if (key.pointSprite)
            {
                // Rows are drawn upside down, so the point's top is OpenGL's lower edge.
                coordName = "vec4(gl_PointCoord, 0.0, 1.0)";
            }
            std::string coord = Text("%s", coordName.c_str());
            const auto kind = static_cast<TextureKind>(st.texture);
            if (kind == TextureKind::None)
            {
                s += Text("    vec4 tex%u = vec4(1.0);\n", stage);
            }
            else
            {
                if (kind == TextureKind::Texture2D)
                {
                    if (st.projected != 0)
                    {
                        const char comp = "xyzw"[(st.projected - 1) & 3];
                        s += Text("    vec2 uv%u = %s.xy / (%s.%c != 0.0 ? %s.%c : 1.0);\n", stage,
                                  coord.c_str(), coord.c_str(), comp, coord.c_str(), comp);
                    }
                    else
                    {
                        s += Text("    vec2 uv%u = %s.xy;\n", stage, coord.c_str());
                    }
                    s += Text("    if (bumped)\n        uv%u += bump;\n", stage);
                    s += Text("    vec4 tex%u = texture(%s, uv%u);\n", stage, FixedSamplerName(stage).c_str(),
                              stage);
                }
                else
                {
                    s += Text("    vec4 tex%u = texture(%s, %s.xyz);\n", stage,
                              FixedSamplerName(stage).c_str(), coord.c_str());
                }
                if (st.srgbRead)
                {
                    s += Text("    tex%u.rgb = qm_SrgbToLinear(tex%u.rgb);\n", stage, stage);
                }
            }
        }
        if (st.colorOp == kOpBumpEnvMap || st.colorOp == kOpBumpEnvMapLuminance)
        {
            // The perturbation applies to the next stage's coordinates; the colour passes on.
            s += Text("    {\n        vec4 m = qm_BumpMatrix[%u];\n"
                      "        bump = vec2(tex%u.x * m.x + tex%u.y * m.z, tex%u.x * m.y + tex%u.y * m.w);\n"
                      "        bumped = true;\n",
                      stage, stage, stage, stage, stage);
            if (st.colorOp == kOpBumpEnvMapLuminance)
            {
                s += Text(
                    "        luminance = clamp(tex%u.z * qm_BumpLuminance[%u].x + qm_BumpLuminance[%u].y, "
                    "0.0, 1.0);\n",
                    stage, stage, stage);
            }
            s += "    }\n";
            continue;
        }
        const std::string colour = OpText(st.colorOp, st.colorArg, false, stage);
        const std::string alpha = st.alphaOp == kOpDisable || st.alphaOp == 0
                                      ? std::string()
                                      : OpText(st.alphaOp, st.alphaArg, true, stage);
        s += "    {\n";
        s += Text("        vec3 rgb = %s;\n", colour.empty() ? "current.rgb" : colour.c_str());
        s += Text("        float a = %s;\n", alpha.empty() ? "current.a" : alpha.c_str());
        s += "        vec4 result = clamp(vec4(rgb, a), 0.0, 1.0);\n";
        if (stage > 0 && (key.stages[stage - 1].colorOp == kOpBumpEnvMapLuminance))
        {
            s += "        result.rgb *= luminance;\n";
        }
        s += (st.resultArg & kArgSelectMask) == kArgTemp ? "        temp = result;\n"
                                                         : "        current = result;\n";
        s += "        bumped = false;\n";
        s += "    }\n";
    }
    if (key.specularAdd)
    {
        s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    }
    if (program && key.tableFog != kFogNone)
    {
        // A program's eye depth is its clip w, which OpenGL keeps as 1 / gl_FragCoord.w.
        s += Text("    float fog = qm_FogFactor(%u, abs(1.0 / gl_FragCoord.w));\n", key.tableFog);
        s += "    current.rgb = mix(qm_FogColor.rgb, current.rgb, fog);\n";
    }
    else if (program)
    {
        if (key.programFog && key.vertexFog)
        {
            s += Text("    current.rgb = mix(qm_FogColor.rgb, current.rgb, clamp(%s.x, 0.0, 1.0));\n",
                      namer(kUsageFog, 0).c_str());
        }
    }
    else if (key.tableFog != kFogNone)
    {
        s +=
            Text("    float fog = qm_FogFactor(%u, abs(%s));\n", key.tableFog, namer(kUsageDepth, 0).c_str());
        s += "    current.rgb = mix(qm_FogColor.rgb, current.rgb, fog);\n";
    }
    else if (key.vertexFog)
    {
        s += Text("    current.rgb = mix(qm_FogColor.rgb, current.rgb, clamp(%s, 0.0, 1.0));\n",
                  namer(kUsageFog, 0).c_str());
    }
    if (key.alphaFunc != 8 && key.alphaFunc != 0)
    {
        // Direct3D compares the 8-bit alpha with the reference.
        static const char* const kCompare[] = {"false", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
        const uint8_t func = key.alphaFunc <= 8 ? key.alphaFunc : 8;
        if (func == 1)
        {
            s += "    discard;\n";
        }
        else
        {
            s += Text("    float alpha8 = floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5);\n"
                      "    if (!(alpha8 %s qm_Misc.y))\n        discard;\n",
                      kCompare[func]);
        }
    }
    if (key.srgbWrite)
    {
        s += "    current.rgb = qm_LinearToSrgb(current.rgb);\n";
    }
    s += "    qm_FragColor = current;\n}\n";
    return s;
}

} // namespace plat::d3d9
