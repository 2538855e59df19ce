// Values, records and result codes of our Direct3D 9 substitute: the formats, states, flags and
// description records the engine's Direct3D 9 renderer passes to the device.
#pragma once

#include <cstdint>

namespace plat::d3d9
{

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrorDeviceLost = static_cast<Result>(0x88760868u);
constexpr Result kErrorDeviceNotReset = static_cast<Result>(0x88760869u);
constexpr Result kErrorInvalidCall = static_cast<Result>(0x8876086Cu);
constexpr Result kErrorNotAvailable = static_cast<Result>(0x8876086Au);
constexpr Result kErrorOutOfVideoMemory = static_cast<Result>(0x8876017Cu);

inline bool Succeeded(Result result)
{
    return result >= 0;
}

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

enum Format : uint32_t
{
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_A8 = 28,
    FMT_X4R4G4B4 = 30,
    FMT_A8B8G8R8 = 32,
    FMT_G16R16 = 34,
    FMT_A16B16G16R16 = 36,
    FMT_P8 = 41,
    FMT_L8 = 50,
    FMT_A8L8 = 51,
    FMT_V8U8 = 60,
    FMT_L6V5U5 = 61,
    FMT_X8L8V8U8 = 62,
    FMT_Q8W8V8U8 = 63,
    FMT_D16_LOCKABLE = 70,
    FMT_D32 = 71,
    FMT_D15S1 = 73,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D24X4S4 = 79,
    FMT_D16 = 80,
    FMT_D24FS8 = 83,
    FMT_VERTEXDATA = 100,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_R16F = 111,
    FMT_G16R16F = 112,
    FMT_A16B16G16R16F = 113,
    FMT_R32F = 114,
    FMT_G32R32F = 115,
    FMT_A32B32G32R32F = 116,
    FMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

// Bits per pixel of a format; 0 for formats the substitute does not store (unknown, vertex data).
uint32_t GetBitsPerPixel(Format format);
bool IsDepthFormat(Format format);
bool IsCompressedFormat(Format format);

enum DeviceType : uint32_t
{
    DEVTYPE_HAL = 1,
    DEVTYPE_REF = 2,
    DEVTYPE_SW = 3
};

enum Pool : uint32_t
{
    POOL_DEFAULT = 0,
    POOL_MANAGED = 1,
    POOL_SYSTEMMEM = 2,
    // CPU-only resources of any size and format; the substitute keeps them as system memory.
    POOL_SCRATCH = 3
};

enum ResourceType : uint32_t
{
    RTYPE_SURFACE = 1,
    RTYPE_VOLUME = 2,
    RTYPE_TEXTURE = 3,
    RTYPE_VOLUMETEXTURE = 4,
    RTYPE_CUBETEXTURE = 5,
    RTYPE_VERTEXBUFFER = 6,
    RTYPE_INDEXBUFFER = 7
};

enum MultiSampleType : uint32_t
{
    MULTISAMPLE_NONE = 0,
    MULTISAMPLE_NONMASKABLE = 1,
    MULTISAMPLE_2_SAMPLES = 2,
    MULTISAMPLE_4_SAMPLES = 4,
    MULTISAMPLE_8_SAMPLES = 8,
    MULTISAMPLE_16_SAMPLES = 16
};

enum SwapEffect : uint32_t
{
    SWAPEFFECT_DISCARD = 1,
    SWAPEFFECT_FLIP = 2,
    SWAPEFFECT_COPY = 3
};

enum PrimitiveType : uint32_t
{
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6
};

enum TransformState : uint32_t
{
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    TS_TEXTURE0 = 16,
    TS_WORLD = 256
};

constexpr uint32_t TransformWorldMatrix(uint32_t index)
{
    return TS_WORLD + index;
}

enum CubeMapFace : uint32_t
{
    CUBEMAP_FACE_POSITIVE_X = 0,
    CUBEMAP_FACE_NEGATIVE_X = 1,
    CUBEMAP_FACE_POSITIVE_Y = 2,
    CUBEMAP_FACE_NEGATIVE_Y = 3,
    CUBEMAP_FACE_POSITIVE_Z = 4,
    CUBEMAP_FACE_NEGATIVE_Z = 5
};

enum TextureFilter : uint32_t
{
    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2
};

// Clear flags of the device (not the engine's).
constexpr uint32_t CLEAR_TARGET = 0x1;
constexpr uint32_t CLEAR_ZBUFFER = 0x2;
constexpr uint32_t CLEAR_STENCIL = 0x4;

// Usage flags.
constexpr uint32_t USAGE_RENDERTARGET = 0x1;
constexpr uint32_t USAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t USAGE_WRITEONLY = 0x8;
constexpr uint32_t USAGE_SOFTWAREPROCESSING = 0x10;
constexpr uint32_t USAGE_DYNAMIC = 0x200;

// Lock flags.
constexpr uint32_t LOCK_READONLY = 0x10;
constexpr uint32_t LOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t LOCK_DISCARD = 0x2000;
// Ours, outside Direct3D's flags: the caller writes every texel of the locked level before the
// unlock, so a level never filled before need not be cleared first. Taken for whole-level locks
// only; a lock of part of a level clears as any other.
constexpr uint32_t LOCK_WRITES_EVERY_TEXEL = 0x40000000;

// Device creation behaviour flags.
constexpr uint32_t CREATE_FPU_PRESERVE = 0x02;
constexpr uint32_t CREATE_MULTITHREADED = 0x04;
constexpr uint32_t CREATE_PUREDEVICE = 0x10;
constexpr uint32_t CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t CREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t CREATE_MIXED_VERTEXPROCESSING = 0x80;

constexpr uint32_t PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr uint32_t PRESENT_INTERVAL_DEFAULT = 0x0;
constexpr uint32_t PRESENT_INTERVAL_ONE = 0x1;
constexpr uint32_t PRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Flexible vertex format bits.
constexpr uint32_t FVF_XYZ = 0x002;
constexpr uint32_t FVF_XYZRHW = 0x004;
constexpr uint32_t FVF_XYZB3 = 0x00A; // position and three blend weights
constexpr uint32_t FVF_NORMAL = 0x010;
constexpr uint32_t FVF_DIFFUSE = 0x040;
constexpr uint32_t FVF_TEX1 = 0x100;

// Capability bits the renderer reads.
constexpr uint32_t CAPS2_DYNAMICTEXTURES = 0x20000000u;
constexpr uint32_t PTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t PTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;
constexpr uint32_t PTEXTURECAPS_MIPCUBEMAP = 0x10000;
constexpr uint32_t PTEXTURECAPS_PROJECTED = 0x400;
constexpr uint32_t PRASTERCAPS_DITHER = 0x1;
constexpr uint32_t PRASTERCAPS_FOGTABLE = 0x100;
constexpr uint32_t PRASTERCAPS_WFOG = 0x100000;
constexpr uint32_t PRASTERCAPS_ANISOTROPY = 0x20000;
constexpr uint32_t PRASTERCAPS_SCISSORTEST = 0x1000000;

constexpr uint32_t kMaxRenderStates = 256;
constexpr uint32_t kMaxTextureStages = 16;
constexpr uint32_t kMaxTextureStageStates = 33;
constexpr uint32_t kMaxSamplerStates = 14;
// Vertex programs sample through samplers 257..260, which the devices keep after the 16 stages.
constexpr uint32_t kVertexSamplerFirst = 257;
constexpr uint32_t kVertexSamplers = 4;
constexpr uint32_t kMaxSamplerUnits = kMaxTextureStages + kVertexSamplers;
// The device's slot of a sampler number, or kMaxSamplerUnits for none.
constexpr uint32_t SamplerSlot(uint32_t sampler)
{
    if (sampler < kMaxTextureStages)
    {
        return sampler;
    }
    if (sampler >= kVertexSamplerFirst && sampler < kVertexSamplerFirst + kVertexSamplers)
    {
        return kMaxTextureStages + (sampler - kVertexSamplerFirst);
    }
    return kMaxSamplerUnits;
}
constexpr uint32_t kMaxRenderTargets = 4;
constexpr uint32_t kMaxClipPlanes = 6;
constexpr uint32_t kMaxStreams = 16;

struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Viewport
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// Row-vector convention: a point p transforms as p * M, rows m[0..3].
struct Matrix
{
    float m[4][4] = {};
};

struct ColorValue
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct Vector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

enum LightType : uint32_t
{
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
    LIGHT_DIRECTIONAL = 3
};

struct Light
{
    LightType type = LIGHT_DIRECTIONAL;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vector position;
    Vector direction;
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

struct Material
{
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0.0f;
};

// One element of a vertex declaration; the list ends with {0xFF, 0, 17, 0, 0, 0}.
struct VertexElement
{
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = 0;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};
constexpr VertexElement kDeclarationEnd{0xFF, 0, 17, 0, 0, 0};

struct PresentParameters
{
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = FMT_UNKNOWN;
    uint32_t backBufferCount = 1;
    MultiSampleType multiSampleType = MULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    SwapEffect swapEffect = SWAPEFFECT_DISCARD;
    void* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = FMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = PRESENT_INTERVAL_DEFAULT;
};

struct SurfaceDesc
{
    Format format = FMT_UNKNOWN;
    ResourceType type = RTYPE_SURFACE;
    uint32_t usage = 0;
    Pool pool = POOL_DEFAULT;
    MultiSampleType multiSampleType = MULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct BufferDesc
{
    Format format = FMT_UNKNOWN;
    ResourceType type = RTYPE_VERTEXBUFFER;
    uint32_t usage = 0;
    Pool pool = POOL_DEFAULT;
    uint32_t size = 0;
    uint32_t fvf = 0;
};

struct LockedRect
{
    int32_t pitch = 0;
    void* bits = nullptr;
};

// A part of a volume: [left, right) x [top, bottom) x [front, back).
struct Box
{
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t front = 0;
    uint32_t back = 0;
};

struct LockedBox
{
    int32_t rowPitch = 0;
    int32_t slicePitch = 0;
    void* bits = nullptr;
};

struct VolumeDesc
{
    Format format = FMT_UNKNOWN;
    ResourceType type = RTYPE_VOLUME;
    uint32_t usage = 0;
    Pool pool = POOL_DEFAULT;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
};

struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = FMT_UNKNOWN;
};

struct AdapterIdentifier
{
    char driver[512] = {};
    char description[512] = {};
    uint64_t driverVersion = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint32_t whqlLevel = 0;
};

struct ShaderCaps
{
    uint32_t caps = 0;
    int32_t dynamicFlowControlDepth = 0;
    int32_t numTemps = 0;
    int32_t numInstructionSlots = 0;
};

// The capability fields the renderer and the shader library read.
struct Caps
{
    DeviceType deviceType = DEVTYPE_HAL;
    uint32_t caps2 = 0;
    uint32_t presentationIntervals = 0;
    uint32_t primitiveMiscCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t textureOpCaps = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxTextureAspectRatio = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t maxVertexBlendMatrices = 0;
    uint32_t maxStreams = 0;
    uint32_t vertexShaderVersion = 0;
    uint32_t maxVertexShaderConst = 0;
    uint32_t pixelShaderVersion = 0;
    uint32_t numSimultaneousRTs = 0;
    uint32_t maxUserClipPlanes = 0;
    uint32_t maxAnisotropy = 0;
    float maxPointSize = 0.0f;
    // The highest world matrix indexed vertex blending may name (0: no indexed blending).
    uint32_t maxVertexBlendMatrixIndex = 0;
    ShaderCaps vs20Caps;
    ShaderCaps ps20Caps;
};

} // namespace plat::d3d9
