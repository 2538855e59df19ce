// The compiled-program blob the D3DX substitute hands out as shader "code": what a device needs to
// run a program translated from HLSL (stage, profile, the constants' registers and where they land
// in the stage's uniform block, the varyings by semantic, and the GLSL text), so that a blob read
// back from a cache needs no compiler. One writer and one validating reader.
//
// Layout, little-endian, offsets from the blob's start:
//   0  4   magic 'Q' 'M' 'S' 'B'
//   4  u16 layout version (kShaderBlobLayoutVersion)
//   6  u8  stage (0 vertex, 1 pixel)
//   7  u8  profile (ShaderProfile numbering)
//   8  u16 translator version
//  10  u16 constant count
//  12  u16 semantic count
//  14  u16 zero
//  16  u32 uniform block size in bytes (0: the stage has no block)
//  20  u32 GLSL length
//  24  u32 deflated GLSL length
//  28  block name: u8 length, bytes
//      constants: u8 name length, name, u8 register set, u16 register index, u16 register count,
//                 u8 class, u8 type, u8 rows, u8 columns, u16 elements, u16 struct members,
//                 u32 bytes, u32 block offset, u16 block stride, u8 copy bytes, u8 block scalar,
//                 u8 GLSL name length, GLSL name
//      semantics: u8 direction (0 input, 1 output), u8 usage, u8 usage index, u8 location,
//                 u8 GLSL name length, GLSL name
//      the zlib stream of the GLSL text
//      0-3 zero bytes to a multiple of 4 (devices take code as 32-bit words)
#pragma once

#include "platform/d3dx/ShaderProfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::d3dx
{

constexpr uint8_t kShaderBlobMagic[4] = {'Q', 'M', 'S', 'B'};
constexpr uint16_t kShaderBlobLayoutVersion = 1;
// The shader cache stores a program's code size in 16 bits.
constexpr size_t kMaxShaderBlobBytes = 65535;

// D3DXREGISTER_SET values.
enum class RegisterSet : uint8_t
{
    Bool = 0,
    Int4 = 1,
    Float4 = 2,
    Sampler = 3
};

// D3DXPARAMETER_CLASS values.
enum class ParameterClass : uint8_t
{
    Scalar = 0,
    Vector = 1,
    MatrixRows = 2,
    MatrixColumns = 3,
    Object = 4,
    Struct = 5
};

// D3DXPARAMETER_TYPE values (the ones HLSL constants take).
enum class ParameterType : uint8_t
{
    Void = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    String = 4,
    Texture = 5,
    Texture1D = 6,
    Texture2D = 7,
    Texture3D = 8,
    TextureCube = 9,
    Sampler = 10,
    Sampler1D = 11,
    Sampler2D = 12,
    Sampler3D = 13,
    SamplerCube = 14
};

// D3DDECLUSAGE values, the semantics of varyings.
enum class SemanticUsage : uint8_t
{
    Position = 0,
    BlendWeight = 1,
    BlendIndices = 2,
    Normal = 3,
    PSize = 4,
    TexCoord = 5,
    Tangent = 6,
    Binormal = 7,
    TessFactor = 8,
    PositionT = 9,
    Color = 10,
    Fog = 11,
    Depth = 12,
    Sample = 13
};

// What the uniform block holds at a constant's place. A device converts from the register file
// the constant lives in: float registers to an int member by truncation and to a bool member as
// "not zero"; bool registers to a bool member as "not zero"; int registers to an int member as is.
enum class BlockScalar : uint8_t
{
    Float = 0,
    Int = 1,
    // 32 bits, zero or one.
    Bool = 2
};

// One constant of the program that Direct3D 9 would give registers (used constants only).
struct BlobConstant
{
    std::string name;
    RegisterSet registerSet = RegisterSet::Float4;
    uint16_t registerIndex = 0;
    uint16_t registerCount = 0;
    ParameterClass parameterClass = ParameterClass::Vector;
    ParameterType type = ParameterType::Float;
    uint8_t rows = 1;
    uint8_t columns = 1;
    uint16_t elements = 1;
    uint16_t structMembers = 0;
    uint32_t bytes = 0;
    // Register k of the constant (k < registerCount) fills copyBytes bytes (whole 4-byte
    // components, converted to blockScalar) at blockOffset + k * blockStride of the stage's uniform
    // block. Samplers have no block place: their GLSL uniform is glslName and sits on the unit of
    // its s register (pixel stage) or of the vertex sampler of that number (vertex stage); an
    // array of samplers is glslName[k] on register registerIndex + k.
    uint32_t blockOffset = 0;
    uint16_t blockStride = 16;
    uint8_t copyBytes = 16;
    BlockScalar blockScalar = BlockScalar::Float;
    std::string glslName;
};

enum class SemanticDirection : uint8_t
{
    Input = 0,
    Output = 1
};

// A stage input or output: vertex inputs are attributes at `location`; vertex outputs and pixel
// inputs are varyings that match by glslName; pixel outputs are colour targets at `location`.
// Built-ins (the vertex POSITION output, the pixel DEPTH output) have location kBuiltInLocation.
struct BlobSemantic
{
    SemanticDirection direction = SemanticDirection::Input;
    SemanticUsage usage = SemanticUsage::Position;
    uint8_t usageIndex = 0;
    uint8_t location = 0;
    std::string glslName;
};
constexpr uint8_t kBuiltInLocation = 0xFF;

struct ShaderBlob
{
    ShaderStage stage = ShaderStage::Vertex;
    ShaderProfile profile = ShaderProfile::vs_3_0;
    uint16_t translatorVersion = 0;
    // The std140 uniform block holding the stage's constants; empty name when there is none.
    std::string blockName;
    uint32_t blockSize = 0;
    std::vector<BlobConstant> constants;
    std::vector<BlobSemantic> semantics;
    std::string glsl;
};

// Serialises the blob; false with a reason when a field does not fit its width, the stage does
// not match the profile, or the result would exceed kMaxShaderBlobBytes.
bool WriteShaderBlob(const ShaderBlob& blob, std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Reads a blob from exactly `size` bytes: every length is checked against the bytes present, the
// GLSL must inflate to its stated length, nothing may follow but the zero padding. False with a
// reason on any fault; `blob` is then unspecified.
bool ReadShaderBlob(const void* data, size_t size, ShaderBlob& blob, std::string* error = nullptr);

// Whether the bytes start with the blob magic (a cheap test before ReadShaderBlob).
bool HasShaderBlobMagic(const void* data, size_t size);
// Whether the bytes start with a Direct3D 9 shader version token (0xFFFE/0xFFFF major minor).
bool IsDirect3DShaderBytecode(const void* data, size_t size);

} // namespace plat::d3dx
