// Turns Direct3D 9 style HLSL into a shader blob: glslang's HLSL front end parses the program in its
// Direct3D 9 mode, the constants get registers the way Direct3D 9 assigns them, and SPIRV-Cross
// writes GLSL 330 in the OpenGL device's conventions:
//  - the constants live in one std140 block per stage ("VertexConstants" / "PixelConstants"); the
//    blob says where each constant's registers land in it;
//  - samplers are uniforms named "vs_<name>" / "ps_<name>", to be put on their s registers' units;
//  - vertex inputs are "in_<SEMANTIC><n>" at the locations the blob lists; varyings are vec4s named
//    "qm_<SEMANTIC><n>" in both stages; the vertex POSITION output is gl_Position, PSIZE
//    gl_PointSize; pixel COLORn outputs are "qm_Target<n>" at location n, DEPTH is gl_FragDepth;
//  - the vertex stage ends with a clip-space adjustment from `uniform vec4 qm_ClipAdjust`
//    (x, y: offsets in units of w, added to x and y; z: 1 flips y; w: 1 maps z from [0, w] to
//    [-w, w]); all zero leaves the position as the program wrote it;
//  - the pixel stage ends with an alpha test from `uniform vec4 qm_AlphaTest` (x: the comparison
//    function 1-8 as the render state numbers it, 0 off; y: the reference in [0, 1]) on the
//    COLOR0 output.
#pragma once

#include "platform/d3dx/ShaderBlob.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx
{

// Bump when the GLSL conventions or the register rules change: blobs of another version are
// stale.
constexpr uint16_t kTranslatorVersion = 1;
// Deepest #include nesting accepted.
constexpr uint32_t kMaxIncludeDepth = 32;

struct HlslDefine
{
    std::string name;
    std::string definition;
};

// Answers the text of an included file, or false when it cannot be found. `system` is true for
// <name> includes; `includer` is the name of the file holding the directive ("" for the source).
using HlslIncludeHandler =
    std::function<bool(bool system, const std::string& name, const std::string& includer, std::string& text)>;

struct HlslSource
{
    std::string_view text;
    // Shown in messages.
    std::string name = "source";
    std::vector<HlslDefine> defines;
    // Without a handler every #include fails.
    HlslIncludeHandler include;
    std::string entryPoint = "main";
    ShaderProfile profile = ShaderProfile::vs_3_0;
};

// Compiles and translates. False with the messages (glslang's, or why registers or translation
// failed) in `errors`.
bool TranslateHlsl(const HlslSource& source, ShaderBlob& blob, std::string& errors);

} // namespace plat::d3dx
