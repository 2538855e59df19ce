// The fixed-function pipeline as generated GLSL 330: a key holds every state that changes the
// program's text (vertex layout, lighting, texture-coordinate generation, the eight texture
// stages, fog and alpha test); values that only change numbers live in the qm_FixedState block.
// Text generation needs no OpenGL, so it is tested and fuzzed on its own.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::d3d9
{

constexpr uint32_t kFixedStages = 8;
constexpr uint32_t kFixedLights = 8;
constexpr uint32_t kFixedBlendMatrices = 4;
// World matrices indexed vertex blending can name.
constexpr uint32_t kFixedPaletteMatrices = 64;

// Attribute locations of the fixed-function vertex inputs, by declaration usage.
enum FixedAttribute : uint8_t
{
    kAttribPosition = 0,
    kAttribBlendWeight = 1,
    kAttribBlendIndices = 2,
    kAttribNormal = 3,
    kAttribColor0 = 4,
    kAttribColor1 = 5,
    kAttribTexCoord0 = 6, // 6..13
    kAttribPointSize = 14,
    kAttribFog = 15,
};

enum class TextureKind : uint8_t
{
    None = 0,
    Texture2D = 1,
    Cube = 2,
    Volume = 3
};

// Bytes only, so the key has no padding and compares as memory.
struct FixedVertexKey
{
    uint8_t positionT = 0;    // XYZRHW
    uint8_t blendWeights = 0; // VERTEXBLEND weights used (0..3)
    uint8_t hasNormal = 0;
    uint8_t hasColor0 = 0;
    uint8_t hasColor1 = 0;
    uint8_t lighting = 0;
    uint8_t normalizeNormals = 0;
    uint8_t localViewer = 0;
    uint8_t specular = 0;
    // Material sources after COLORVERTEX and the vertex's colours are considered (0 material,
    // 1 diffuse colour, 2 specular colour).
    uint8_t diffuseSource = 0;
    uint8_t ambientSource = 0;
    uint8_t specularSource = 0;
    uint8_t emissiveSource = 0;
    uint8_t lightCount = 0;
    uint8_t lightType[kFixedLights] = {};
    uint8_t vertexFog = 0; // FOGMODE of per-vertex fog, 0 none
    uint8_t rangeFog = 0;
    uint8_t fogFromSpecular = 0; // fog enabled with neither vertex nor table mode
    uint8_t flat = 0;
    uint8_t texCoordSize[8] = {}; // components of each vertex texture-coordinate set, 0 absent
    // Per stage: TCI generation mode (TEXCOORDINDEX >> 16), the set index, the transform count
    // (0 no transform) and whether the stage's coordinates are output at all.
    uint8_t texGen[kFixedStages] = {};
    uint8_t texIndex[kFixedStages] = {};
    uint8_t texTransform[kFixedStages] = {};
    uint8_t stageUsed[kFixedStages] = {};
    // Set when a translated pixel program reads this stage's varyings (no flat shading then).
    uint8_t toProgram = 0;
    // Per stage: the components (bit 0 u .. bit 3 q) of its coordinates that wrap around the
    // texture the short way across a triangle; any set bit puts a geometry stage in the program.
    uint8_t wrap[kFixedStages] = {};
    // The vertex gives its point size (PSIZE); sizes scale with eye distance (POINTSCALEENABLE).
    uint8_t hasPointSize = 0;
    uint8_t pointScale = 0;
    // Indexed vertex blending: the matrices come from the palette by the vertex's BLENDINDICES
    // (1 as bytes, 2 as a D3DCOLOR read 0..1); blendWeights may then be 0 (one matrix).
    uint8_t indexedBlend = 0;
    // The wrapped primitives are lines, not triangles.
    uint8_t wrapLines = 0;
};

struct FixedStageKey
{
    uint8_t colorOp = 0;
    uint8_t colorArg[3] = {}; // arg0, arg1, arg2
    uint8_t alphaOp = 0;
    uint8_t alphaArg[3] = {};
    uint8_t resultArg = 0;
    uint8_t texture = 0;   // TextureKind
    uint8_t projected = 0; // divisor component + 1, 0 none
    uint8_t srgbRead = 0;  // texels decoded from sRGB (SRGBTEXTURE)
};

struct FixedPixelKey
{
    FixedStageKey stages[kFixedStages];
    uint8_t alphaFunc = 8; // CMP_ALWAYS
    uint8_t tableFog = 0;  // FOGMODE of per-pixel fog, 0 none
    uint8_t vertexFog = 0; // per-vertex fog factor to apply
    uint8_t specularAdd = 0;
    uint8_t flat = 0;
    // Set when a translated vertex program feeds this stage: only the varyings it writes exist
    // (bit 0 COLOR0, bit 1 COLOR1; bit n TEXCOORDn), and it has no fog or depth varyings.
    uint8_t fromProgram = 0;
    uint8_t colorsWritten = 0;
    uint8_t texCoordsWritten = 0;
    // Points drawn as sprites: every stage's coordinates run 0..1 across the point.
    uint8_t pointSprite = 0;
    // The translated vertex program writes a fog factor (its FOG output, a vec4 read in x).
    uint8_t programFog = 0;
    // The colour is encoded to sRGB as it is written (SRGBWRITEENABLE on an 8-bit target).
    uint8_t srgbWrite = 0;
};

// The varying that carries a semantic between the stages; both generators ask it, so the
// fixed-function stage can meet a translated program's names.
using VaryingNamer = std::function<std::string(uint8_t usage, uint8_t usageIndex)>;
std::string DefaultVaryingName(uint8_t usage, uint8_t usageIndex);

// The world-view and normal matrices of indexed vertex blending, in a block of their own.
constexpr const char* kFixedPaletteBlock = "qm_Palette";

struct FixedPalette
{
    float worldView[kFixedPaletteMatrices][16];
    float normalMatrix[kFixedPaletteMatrices][16];
};

// Name of the std140 block that holds the fixed-function values, and its C++ mirror.
constexpr const char* kFixedStateBlock = "qm_FixedState";

struct FixedState
{
    float worldView[kFixedBlendMatrices][16];
    float normalMatrix[kFixedBlendMatrices][16];
    float projection[16];
    float textureMatrix[kFixedStages][16];
    float lightDiffuse[kFixedLights][4];
    float lightSpecular[kFixedLights][4];
    float lightAmbient[kFixedLights][4];
    float lightPosition[kFixedLights][4];
    float lightDirection[kFixedLights][4];
    float lightAttenuation[kFixedLights][4]; // a0, a1, a2, range
    float lightSpot[kFixedLights][4];        // cos(theta/2), cos(phi/2), falloff
    float materialDiffuse[4];
    float materialAmbient[4];
    float materialSpecular[4];
    float materialEmissive[4];
    float globalAmbient[4];
    float fogColor[4];
    float fogParams[4]; // start, end, density
    float textureFactor[4];
    float stageConstant[kFixedStages][4];
    float bumpMatrix[kFixedStages][4];    // 00, 01, 10, 11
    float bumpLuminance[kFixedStages][4]; // scale, offset
    float viewport[4];                    // x, y, width, height
    float misc[4];                        // power, alpha reference (0..255)
    float eyeClipPlane[6][4];             // user clip planes in eye space
    float pointParams[4];                 // size, minimum, maximum
    float pointScale[4];                  // A, B, C, viewport height
};

// The common ending of every vertex program: Direct3D clip space to OpenGL's (rows top-down,
// depth 0..1, pixel centres on integers). qm_PositionFixup holds (2/width, 2/height) halved.
constexpr const char* kPositionFixupUniform = "qm_PositionFixup";
std::string PositionFixupGlsl(const char* position);

// The user clip planes of translated vertex programs, in their clip space.
constexpr const char* kClipPlaneUniform = "qm_ClipPlane";
// Writes the six plane distances of a position against an array of planes.
std::string ClipDistanceGlsl(const char* planes, const char* position);

std::string GenerateFixedVertexShader(const FixedVertexKey& key, const VaryingNamer& namer);
// Whether the key's triangles (or lines, by wrapLines) need the wrapping geometry stage.
bool NeedsWrapGeometry(const FixedVertexKey& key);
// The geometry stage between a fixed-function vertex stage whose varyings are named by `inner`
// and a pixel stage that reads them by `outer`: each wrapped coordinate of a triangle's corners is
// moved by whole turns to within half a turn of the first corner's (a line's: its first end's).
std::string GenerateWrapGeometryShader(const FixedVertexKey& key, const VaryingNamer& inner,
                                       const VaryingNamer& outer);
// The same between any vertex and pixel stages: each varying read as `in`, written as `out`.
struct WrapVarying
{
    std::string in;
    std::string out;
    const char* type = "vec4";
    bool flat = false;
    uint8_t wrap = 0; // bit 0 x .. bit 3 w
};
std::string GenerateWrapGeometryShader(const std::vector<WrapVarying>& varyings, bool lines = false);
std::string GenerateFixedPixelShader(const FixedPixelKey& key, const VaryingNamer& namer);
// Sets the arguments that the stage's colour and alpha operations do not read to 0, so that a
// value left over from an earlier draw neither splits a program nor samples a texture for nothing.
void ClearUnreadArguments(FixedStageKey& stage);

// The fog that the device applies after a pixel program below shader model 3 (and the sRGB
// encoding of its outputs), as text appended to
// the program: `depth` and `factor` are GLSL expressions for the table fog's eye depth and the
// vertex fog factor (empty: none), `declarations` the inputs they read. The program's main becomes
// the function it calls before blending its first colour output with the fog colour.
// `srgbTargets` (bit i: qm_Target<i>) are then encoded to sRGB. Reads of `srgbSamplers` are
// decoded, and `spriteCoords` take the point sprite's coordinates. Without any of these the text
// is returned unchanged.
struct PixelProgramEnding
{
    bool fog = false;
    uint8_t tableFog = 0;
    std::string declarations;
    std::string depth;
    std::string factor;
    uint8_t srgbTargets = 0;
    // Samplers whose texels are decoded from sRGB as they are read (a name, or an element of a
    // sampler array as "name[k]").
    std::vector<std::string> srgbSamplers;
    // Inputs (texture coordinates) that become the position across a point sprite.
    std::vector<std::string> spriteCoords;
};
std::string AppendPixelProgramEnding(const std::string& glsl, const PixelProgramEnding& ending);

// Every texture read of the named samplers in `glsl` (their first argument spelt as given, an
// array element by a literal index) wrapped in a decode from sRGB; the decoding functions are
// added when anything was wrapped.
std::string DecodeSrgbReads(const std::string& glsl, const std::vector<std::string>& samplers);

// The sampler uniform of stage s.
std::string FixedSamplerName(uint32_t stage);

} // namespace plat::d3d9
