// The OpenGL device: shadowed states realised at draw time, targets as framebuffer objects with
// Direct3D's top-down rows, fixed-function programs generated and cached by key, read-back, the
// lost-device emulation and Reset's default-pool rule.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/GlFormats.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"
#include "platform/d3d9/GlShaderTranslation.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <typeinfo>

namespace plat::d3d9
{
namespace
{

// Render states used here.
enum : uint32_t
{
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_RANGEFOGENABLE = 48,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_TEXTUREFACTOR = 60,
    RS_WRAP0 = 128,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_FOGVERTEXMODE = 140,
    RS_COLORVERTEX = 141,
    RS_LOCALVIEWER = 142,
    RS_NORMALIZENORMALS = 143,
    RS_DIFFUSEMATERIALSOURCE = 145,
    RS_SPECULARMATERIALSOURCE = 146,
    RS_AMBIENTMATERIALSOURCE = 147,
    RS_EMISSIVEMATERIALSOURCE = 148,
    RS_VERTEXBLEND = 151,
    RS_INDEXEDVERTEXBLENDENABLE = 167,
    RS_CLIPPLANEENABLE = 152,
    RS_POINTSIZE = 154,
    RS_POINTSIZE_MIN = 155,
    RS_POINTSPRITEENABLE = 156,
    RS_POINTSCALEENABLE = 157,
    RS_POINTSCALE_A = 158,
    RS_POINTSCALE_B = 159,
    RS_POINTSCALE_C = 160,
    RS_POINTSIZE_MAX = 166,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_MULTISAMPLEMASK = 162,
    RS_COLORWRITEENABLE = 168,
    RS_BLENDOP = 171,
    RS_SCISSORTESTENABLE = 174,
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_TWOSIDEDSTENCILMODE = 185,
    RS_CCW_STENCILFAIL = 186,
    RS_CCW_STENCILZFAIL = 187,
    RS_CCW_STENCILPASS = 188,
    RS_CCW_STENCILFUNC = 189,
    RS_COLORWRITEENABLE1 = 190,
    RS_BLENDFACTOR = 193,
    RS_SRGBWRITEENABLE = 194,
    RS_DEPTHBIAS = 195,
    RS_WRAP8 = 198,
    RS_SEPARATEALPHABLENDENABLE = 206,
    RS_SRCBLENDALPHA = 207,
    RS_DESTBLENDALPHA = 208,
    RS_BLENDOPALPHA = 209,
};

// Texture-stage states.
enum : uint32_t
{
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_BUMPENVMAT00 = 7,
    TSS_TEXCOORDINDEX = 11,
    TSS_BUMPENVLSCALE = 22,
    TSS_BUMPENVLOFFSET = 23,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TSS_COLORARG0 = 26,
    TSS_ALPHAARG0 = 27,
    TSS_RESULTARG = 28,
    TSS_CONSTANT = 32,
};

// Sampler states.
enum : uint32_t
{
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXMIPLEVEL = 9,
    SAMP_MAXANISOTROPY = 10,
    SAMP_SRGBTEXTURE = 11,
};

constexpr uint32_t kFilterAnisotropic = 3;
constexpr uint8_t kDeclTypeColor = 4;

constexpr uint8_t kDeviceUsagePosition = 0;
constexpr uint8_t kDeviceUsageBlendWeight = 1;
constexpr uint8_t kDeviceUsageBlendIndices = 2;
constexpr uint8_t kDeviceUsageNormal = 3;
constexpr uint8_t kDeviceUsagePSize = 4;
constexpr uint8_t kDeviceUsageTexCoord = 5;
constexpr uint8_t kDeviceUsagePositionT = 9;
constexpr uint8_t kDeviceUsageColor = 10;
constexpr uint8_t kDeviceUsageFog = 11;
// The generated stages' own varying for the eye depth.
constexpr uint8_t kDeviceUsageDepthVarying = 12;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void ColorToFloats(uint32_t color, float out[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

void ColorValueToFloats(const ColorValue& color, float out[4])
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

// Whether a target takes sRGB-encoded writes: the 8-bit colour formats. Blending then works on the
// encoded values, as on the hardware of this interface's time.
bool SrgbWritable(const GlSurface* target)
{
    if (target == nullptr)
    {
        return false;
    }
    const Format format = target->GetStore().GetFormat();
    return format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8 || format == FMT_A8B8G8R8;
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    return r;
}

// The row-vector normal matrix of a transform: the inverse transpose of its 3x3 part.
Matrix NormalMatrix(const Matrix& m)
{
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Matrix r;
    if (std::fabs(det) < 1e-20f)
    {
        r = m;
        r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
        return r;
    }
    const float s = 1.0f / det;
    // Cofactor matrix divided by the determinant is the inverse transpose.
    r.m[0][0] = (e * i - f * h) * s;
    r.m[0][1] = -(d * i - f * g) * s;
    r.m[0][2] = (d * h - e * g) * s;
    r.m[1][0] = -(b * i - c * h) * s;
    r.m[1][1] = (a * i - c * g) * s;
    r.m[1][2] = -(a * h - b * g) * s;
    r.m[2][0] = (b * f - c * e) * s;
    r.m[2][1] = -(a * f - c * d) * s;
    r.m[2][2] = (a * e - b * d) * s;
    r.m[3][3] = 1.0f;
    return r;
}

// The full inverse by Gauss-Jordan elimination with partial pivoting; a singular matrix gives the
// identity (nothing sensible can be made of it).
Matrix Inverse(const Matrix& m)
{
    double a[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = m.m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    Matrix result;
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
        {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
            {
                pivot = r;
            }
        }
        if (std::fabs(a[pivot][col]) < 1e-20)
        {
            for (int i = 0; i < 4; ++i)
            {
                result.m[i][i] = 1.0f;
            }
            return result;
        }
        std::swap(a[pivot], a[col]);
        const double scale = 1.0 / a[col][col];
        for (double& value : a[col])
        {
            value *= scale;
        }
        for (int r = 0; r < 4; ++r)
        {
            if (r != col && a[r][col] != 0.0)
            {
                const double factor = a[r][col];
                for (int c = 0; c < 8; ++c)
                {
                    a[r][c] -= factor * a[col][c];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            result.m[r][c] = static_cast<float>(a[r][c + 4]);
        }
    }
    return result;
}

void StoreMatrix(const Matrix& m, float out[16])
{
    std::memcpy(out, m.m, sizeof(float) * 16);
}

GLenum BlendFactor(uint32_t blend, bool targetHasAlpha)
{
    switch (blend)
    {
    case 1:
        return GL_ZERO;
    case 2:
        return GL_ONE;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    case 5:
    case 12:
        return GL_SRC_ALPHA;
    case 6:
    case 13:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return targetHasAlpha ? GL_DST_ALPHA : GL_ONE;
    case 8:
        return targetHasAlpha ? GL_ONE_MINUS_DST_ALPHA : GL_ZERO;
    case 9:
        return GL_DST_COLOR;
    case 10:
        return GL_ONE_MINUS_DST_COLOR;
    case 11:
        return GL_SRC_ALPHA_SATURATE;
    case 14:
        return GL_CONSTANT_COLOR;
    case 15:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(uint32_t op)
{
    switch (op)
    {
    case 2:
        return GL_FUNC_SUBTRACT;
    case 3:
        return GL_FUNC_REVERSE_SUBTRACT;
    case 4:
        return GL_MIN;
    case 5:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum Compare(uint32_t func)
{
    return func >= 1 && func <= 8 ? GL_NEVER + (func - 1) : GL_ALWAYS;
}

GLenum StencilOp(uint32_t op)
{
    switch (op)
    {
    case 2:
        return GL_ZERO;
    case 3:
        return GL_REPLACE;
    case 4:
        return GL_INCR;
    case 5:
        return GL_DECR;
    case 6:
        return GL_INVERT;
    case 7:
        return GL_INCR_WRAP;
    case 8:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum AddressMode(uint32_t mode)
{
    switch (mode)
    {
    case 2:
        return GL_MIRRORED_REPEAT;
    case 3:
    case 5:
        return GL_CLAMP_TO_EDGE;
    case 4:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

bool TargetHasAlpha(Format format)
{
    return format != FMT_X8R8G8B8 && format != FMT_X1R5G5B5 && format != FMT_R5G6B5 &&
           format != FMT_X4R4G4B4 && format != FMT_R16F && format != FMT_R32F && format != FMT_G16R16F &&
           format != FMT_G32R32F && format != FMT_G16R16;
}

struct AttributeFormat
{
    GLint size;
    GLenum type;
    GLboolean normalized;
};

bool DeclTypeFormat(uint8_t type, AttributeFormat& out)
{
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        out = {type + 1, GL_FLOAT, GL_FALSE};
        return true;
    case 4:
        out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
        return true;
    case 5:
        out = {4, GL_UNSIGNED_BYTE, GL_FALSE};
        return true;
    case 6:
        out = {2, GL_SHORT, GL_FALSE};
        return true;
    case 7:
        out = {4, GL_SHORT, GL_FALSE};
        return true;
    case 8:
        out = {4, GL_UNSIGNED_BYTE, GL_TRUE};
        return true;
    case 9:
        out = {2, GL_SHORT, GL_TRUE};
        return true;
    case 10:
        out = {4, GL_SHORT, GL_TRUE};
        return true;
    case 11:
        out = {2, GL_UNSIGNED_SHORT, GL_TRUE};
        return true;
    case 12:
        out = {4, GL_UNSIGNED_SHORT, GL_TRUE};
        return true;
    case 13:
        out = {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
        return true;
    case 14:
        out = {4, GL_INT_2_10_10_10_REV, GL_TRUE};
        return true;
    case 15:
        out = {2, GL_HALF_FLOAT, GL_FALSE};
        return true;
    case 16:
        out = {4, GL_HALF_FLOAT, GL_FALSE};
        return true;
    default:
        return false;
    }
}

uint8_t DeclTypeComponents(uint8_t type)
{
    switch (type)
    {
    case 0:
        return 1;
    case 1:
    case 6:
    case 9:
    case 11:
    case 15:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

bool PrimitiveVertices(PrimitiveType type, uint32_t primitives, GLenum& mode, GLsizei& count)
{
    switch (type)
    {
    case PT_POINTLIST:
        mode = GL_POINTS;
        count = static_cast<GLsizei>(primitives);
        return true;
    case PT_LINELIST:
        mode = GL_LINES;
        count = static_cast<GLsizei>(primitives * 2);
        return true;
    case PT_LINESTRIP:
        mode = GL_LINE_STRIP;
        count = static_cast<GLsizei>(primitives + 1);
        return true;
    case PT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        count = static_cast<GLsizei>(primitives * 3);
        return true;
    case PT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        count = static_cast<GLsizei>(primitives + 2);
        return true;
    case PT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        count = static_cast<GLsizei>(primitives + 2);
        return true;
    default:
        return false;
    }
}

// The device's own objects are known by their exact type before the checked cast: a cast across
// the interfaces' hierarchy costs a draw more than the rest of its texture and buffer setup.
// Objects of any other type still go through the checked cast.
template <class To, class From> To* OwnObject(From* object)
{
    if (object != nullptr && typeid(*object) == typeid(To))
    {
        return static_cast<To*>(object);
    }
    return dynamic_cast<To*>(object);
}

bool SameElements(const std::vector<VertexElement>& a, const std::vector<VertexElement>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const VertexElement& x, const VertexElement& y)
                      {
                          return x.stream == y.stream && x.offset == y.offset && x.type == y.type &&
                                 x.method == y.method && x.usage == y.usage && x.usageIndex == y.usageIndex;
                      });
}

GlImageStore* StoreOf(BaseTexture* texture)
{
    if (texture == nullptr)
    {
        return nullptr;
    }
    const std::type_info& type = typeid(*texture);
    if (type == typeid(GlTexture))
    {
        return &static_cast<GlTexture*>(texture)->GetStore();
    }
    if (type == typeid(GlCubeTexture))
    {
        return &static_cast<GlCubeTexture*>(texture)->GetStore();
    }
    if (type == typeid(GlVolumeTexture))
    {
        return &static_cast<GlVolumeTexture*>(texture)->GetStore();
    }
    auto* base = dynamic_cast<GlTextureBase*>(texture);
    return base != nullptr ? &base->GetStore() : nullptr;
}

TextureKind KindOf(const GlImageStore* store)
{
    if (store == nullptr)
    {
        return TextureKind::None;
    }
    switch (store->GetKind())
    {
    case RTYPE_CUBETEXTURE:
        return TextureKind::Cube;
    case RTYPE_VOLUMETEXTURE:
        return TextureKind::Volume;
    default:
        return TextureKind::Texture2D;
    }
}

template <class T> void Hold(T*& slot, T* value)
{
    if (value != nullptr)
    {
        value->AddRef();
    }
    if (slot != nullptr)
    {
        slot->Release();
    }
    slot = value;
}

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

} // namespace

GlDevice* GlDevice::Create(SDL_Window* window, const PresentParameters& parameters, const Caps& caps,
                           const GlContextOptions& options, std::string& error)
{
    auto* device = new GlDevice();
    if (!device->Initialise(window, parameters, caps, options, error))
    {
        device->Release();
        return nullptr;
    }
    return device;
}

bool GlDevice::Initialise(SDL_Window* window, const PresentParameters& parameters, const Caps& caps,
                          const GlContextOptions& options, std::string& error)
{
    m_context = GlContext::Create(window, options, error);
    if (m_context == nullptr)
    {
        return false;
    }
    m_shared = std::make_shared<GlShared>();
    m_shared->contextThread = std::this_thread::get_id();
    m_shared->context = m_context->GetNativeContext();
    m_shared->owner = m_context.get();
    m_caps = caps;
    m_parameters = parameters;
    if (m_parameters.backBufferWidth == 0 || m_parameters.backBufferHeight == 0)
    {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(m_context->GetWindow(), &width, &height);
        m_parameters.backBufferWidth = m_parameters.backBufferWidth != 0
                                           ? m_parameters.backBufferWidth
                                           : static_cast<uint32_t>(std::max(width, 1));
        m_parameters.backBufferHeight = m_parameters.backBufferHeight != 0
                                            ? m_parameters.backBufferHeight
                                            : static_cast<uint32_t>(std::max(height, 1));
    }
    if (m_parameters.backBufferFormat == FMT_UNKNOWN)
    {
        m_parameters.backBufferFormat = FMT_X8R8G8B8;
    }
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glGenFramebuffers(1, &m_drawFramebuffer);
    glGenFramebuffers(1, &m_readFramebuffer);
    glGenBuffers(1, &m_fixedBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_fixedBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedState), nullptr, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFixedBlockBinding, m_fixedBuffer);
    glGenBuffers(1, &m_paletteBuffer);
    m_paletteDirty = true;
    glGenBuffers(1, &m_vertexConstantBuffer);
    glGenBuffers(1, &m_pixelConstantBuffer);
    // The new buffers hold nothing yet, so no block matches them.
    m_vertexConstants.block.clear();
    m_pixelConstants.block.clear();
    glGenSamplers(kMaxSamplerUnits, m_samplers);
    for (uint32_t unit = 0; unit < kMaxSamplerUnits; ++unit)
    {
        glBindSampler(unit, m_samplers[unit]);
    }
    m_fixedUploaded = std::make_unique<FixedState>();
    m_fixedFilling = std::make_unique<FixedState>();
    m_fixedUploadedValid = false;
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    SDL_GL_SetSwapInterval(m_parameters.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    m_vertexConstants.floats.assign(static_cast<size_t>(std::max(caps.maxVertexShaderConst, 256u)) * 4, 0.0f);
    m_vertexConstants.ints.assign(16 * 4, 0);
    m_vertexConstants.bools.assign(16, 0);
    m_pixelConstants.floats.assign(224 * 4, 0.0f);
    m_pixelConstants.ints.assign(16 * 4, 0);
    m_pixelConstants.bools.assign(16, 0);
    if (!CreateImplicitSurfaces(error))
    {
        return false;
    }
    SetDefaultStates();
    ForgetBindings();
    m_context->CheckErrors("device creation");
    return true;
}

void GlDevice::ForgetBindings()
{
    for (BoundTexture& texture : m_boundTextures)
    {
        texture = BoundTexture{};
    }
    std::fill(std::begin(m_boundUniforms), std::end(m_boundUniforms), 0u);
    m_activeUnit = UINT32_MAX;
    m_defaultedAttributes = 0;
    m_vertexInputsSet.program = nullptr;
    m_rasterDirty = true;
    m_rasterKnown = false;
    m_vertexArrayBound = false;
    m_targetsDirty = true;
    m_currentProgram = nullptr;
    // The states that pick the program are as they were: a recent choice still holds.
    m_programDirty = true;
    m_programPointSize = -1;
}

void GlDevice::ProgramStatesChanged()
{
    m_programDirty = true;
    ++m_programStates;
}

GlProgram* GlDevice::RecentProgramFor(uint32_t vertexShader, uint32_t pixelShader) const
{
    for (const RecentProgram& recent : m_recentPrograms)
    {
        if (recent.states == m_programStates && recent.vertexShader == vertexShader &&
            recent.pixelShader == pixelShader && (pixelShader != 0 || recent.textureKinds == m_textureKinds))
        {
            return recent.program;
        }
    }
    return nullptr;
}

void GlDevice::BindUniformBuffer(uint32_t binding, uint32_t buffer)
{
    if (m_boundUniforms[binding] != buffer)
    {
        GlCommandQueue::FlushThread();
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
        m_boundUniforms[binding] = buffer;
    }
}

GlDevice::~GlDevice()
{
    if (m_context != nullptr)
    {
        MakeCurrent();
        for (BaseTexture*& texture : m_textures)
        {
            Hold<BaseTexture>(texture, nullptr);
        }
        for (Stream& stream : m_streams)
        {
            Hold<GlVertexBuffer>(stream.buffer, nullptr);
        }
        Hold<GlIndexBuffer>(m_indices, nullptr);
        Hold<GlDeclaration>(m_declaration, nullptr);
        if (m_vertexShader != nullptr)
        {
            dynamic_cast<Unknown*>(m_vertexShader)->Release();
        }
        if (m_pixelShader != nullptr)
        {
            dynamic_cast<Unknown*>(m_pixelShader)->Release();
        }
        for (GlSurface*& target : m_renderTargets)
        {
            Hold<GlSurface>(target, nullptr);
        }
        Hold<GlSurface>(m_depthStencil, nullptr);
        ReleaseImplicitSurfaces();
        m_programs.clear();
        m_shared->Drain();
        m_shared->elementArenas.DeleteObjects();
        glDeleteSamplers(kMaxSamplerUnits, m_samplers);
        glDeleteBuffers(1, &m_fixedBuffer);
        glDeleteBuffers(1, &m_paletteBuffer);
        glDeleteBuffers(1, &m_vertexConstantBuffer);
        glDeleteBuffers(1, &m_pixelConstantBuffer);
        glDeleteFramebuffers(1, &m_drawFramebuffer);
        glDeleteFramebuffers(1, &m_readFramebuffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        m_shared->contextAlive = false;
        m_shared->owner = nullptr;
    }
}

void GlDevice::MakeCurrent()
{
    m_context->EnsureCurrent();
    GlCommandQueue::FlushThread();
    m_shared->Drain();
}

bool GlDevice::CreateImplicitSurfaces(std::string& error)
{
    if (FindGlFormat(m_parameters.backBufferFormat) == nullptr ||
        !FindGlFormat(m_parameters.backBufferFormat)->renderTarget)
    {
        error = "unsupported back buffer format";
        return false;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, m_parameters.backBufferFormat,
                                                m_parameters.backBufferWidth, m_parameters.backBufferHeight,
                                                1, 1, USAGE_RENDERTARGET, POOL_DEFAULT);
    m_backBuffer = new GlSurface(store, 0, 0, false, m_shared);
    Hold(m_renderTargets[0], m_backBuffer);
    if (m_parameters.enableAutoDepthStencil)
    {
        const GlFormat* depth = FindGlFormat(m_parameters.autoDepthStencilFormat);
        if (depth == nullptr || !depth->depth)
        {
            error = "unsupported depth format";
            return false;
        }
        auto depthStore = std::make_shared<GlImageStore>(
            m_shared, RTYPE_SURFACE, m_parameters.autoDepthStencilFormat, m_parameters.backBufferWidth,
            m_parameters.backBufferHeight, 1, 1, USAGE_DEPTHSTENCIL, POOL_DEFAULT);
        m_autoDepthStencil = new GlSurface(depthStore, 0, 0, false, m_shared);
        Hold(m_depthStencil, m_autoDepthStencil);
    }
    m_viewport = {0, 0, m_parameters.backBufferWidth, m_parameters.backBufferHeight, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<int32_t>(m_parameters.backBufferWidth),
                 static_cast<int32_t>(m_parameters.backBufferHeight)};
    m_targetsDirty = true;
    return true;
}

void GlDevice::ReleaseImplicitSurfaces()
{
    if (m_backBuffer != nullptr)
    {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (m_autoDepthStencil != nullptr)
    {
        m_autoDepthStencil->Release();
        m_autoDepthStencil = nullptr;
    }
}

void GlDevice::SetDefaultStates()
{
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    uint32_t* rs = m_renderStates;
    rs[RS_ZENABLE] = m_parameters.enableAutoDepthStencil ? 1 : 0;
    rs[RS_FILLMODE] = 3;
    rs[RS_SHADEMODE] = 2;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = 2;
    rs[RS_DESTBLEND] = 1;
    rs[RS_CULLMODE] = 3;
    rs[RS_ZFUNC] = 4;
    rs[RS_ALPHAFUNC] = 8;
    rs[RS_FOGEND] = FloatBits(1.0f);
    rs[RS_FOGDENSITY] = FloatBits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = 1;
    rs[RS_STENCILFUNC] = 8;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    rs[RS_LOCALVIEWER] = 1;
    rs[RS_DIFFUSEMATERIALSOURCE] = 1;
    rs[RS_SPECULARMATERIALSOURCE] = 2;
    rs[RS_POINTSIZE] = FloatBits(1.0f);
    rs[RS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[RS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_COLORWRITEENABLE1] = rs[RS_COLORWRITEENABLE1 + 1] = rs[RS_COLORWRITEENABLE1 + 2] = 0xF;
    rs[RS_BLENDOP] = 1;
    rs[RS_CCW_STENCILFAIL] = rs[RS_CCW_STENCILZFAIL] = rs[RS_CCW_STENCILPASS] = 1;
    rs[RS_CCW_STENCILFUNC] = 8;
    rs[RS_BLENDFACTOR] = 0xFFFFFFFFu;
    rs[RS_SRCBLENDALPHA] = 2;
    rs[RS_DESTBLENDALPHA] = 1;
    rs[RS_BLENDOPALPHA] = 1;
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
    {
        uint32_t* ts = m_stageStates[stage];
        std::fill(ts, ts + kMaxTextureStageStates, 0u);
        ts[TSS_COLOROP] = stage == 0 ? 4 : 1;
        ts[TSS_COLORARG1] = 2;
        ts[TSS_COLORARG2] = 1;
        ts[TSS_ALPHAOP] = stage == 0 ? 2 : 1;
        ts[TSS_ALPHAARG1] = 2;
        ts[TSS_ALPHAARG2] = 1;
        ts[TSS_TEXCOORDINDEX] = stage;
        ts[TSS_COLORARG0] = ts[TSS_ALPHAARG0] = ts[TSS_RESULTARG] = 1;
    }
    for (uint32_t stage = 0; stage < kMaxSamplerUnits; ++stage)
    {
        uint32_t* ss = m_samplerStates[stage];
        std::fill(ss, ss + kMaxSamplerStates, 0u);
        ss[SAMP_ADDRESSU] = ss[SAMP_ADDRESSV] = ss[SAMP_ADDRESSW] = 1;
        ss[SAMP_MAGFILTER] = ss[SAMP_MINFILTER] = 1;
        ss[SAMP_MAXANISOTROPY] = 1;
        m_samplersDirty[stage] = true;
    }
    for (Matrix& matrix : m_transforms)
    {
        matrix = Matrix();
        for (int i = 0; i < 4; ++i)
        {
            matrix.m[i][i] = 1.0f;
        }
    }
    m_lights.clear();
    m_material = Material();
    std::memset(m_clipPlanes, 0, sizeof(m_clipPlanes));
    ++m_clipPlaneSerial;
    m_paletteDirty = true;
    m_fvf = 0;
    m_fvfElements.clear();
    m_rasterDirty = true;
    m_fixedDirty = true;
    ProgramStatesChanged();
}

uint32_t GlDevice::GetGlErrorCount() const
{
    return m_context->GetErrorCount();
}

std::vector<std::string> GlDevice::TakeGlMessages()
{
    return m_context->TakeMessages();
}

uint32_t GlDevice::GetLiveDefaultPoolResources() const
{
    return m_shared->liveDefaultPool;
}

uint32_t GlDevice::GetTexturesMade() const
{
    return m_shared->texturesMade.load(std::memory_order_relaxed);
}

uint32_t GlDevice::GetTextureLevelUploads() const
{
    return m_shared->levelUploads.load(std::memory_order_relaxed);
}

uint32_t GlDevice::GetElementArenaCount() const
{
    return m_shared->elementArenas.GetArenaCount();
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
}

bool GlDevice::IsLost()
{
    bool minimisedFullScreen = false;
    if (!m_parameters.windowed && !m_context->OwnsWindow())
    {
        minimisedFullScreen = (SDL_GetWindowFlags(m_context->GetWindow()) & SDL_WINDOW_MINIMIZED) != 0;
    }
    if (m_lostSwitch || minimisedFullScreen)
    {
        m_needsReset = true;
        return true;
    }
    return m_needsReset;
}

Result GlDevice::TestCooperativeLevel()
{
    if (IsLost())
    {
        return m_lostSwitch || (!m_parameters.windowed && !m_context->OwnsWindow() &&
                                (SDL_GetWindowFlags(m_context->GetWindow()) & SDL_WINDOW_MINIMIZED) != 0)
                   ? kErrorDeviceLost
                   : kErrorDeviceNotReset;
    }
    return kOk;
}

Result GlDevice::Reset(PresentParameters& parameters)
{
    if (TestCooperativeLevel() == kErrorDeviceLost)
    {
        return kErrorDeviceLost;
    }
    MakeCurrent();
    // What the device itself holds does not keep a reset from happening; what the caller holds does.
    for (BaseTexture*& texture : m_textures)
    {
        Hold<BaseTexture>(texture, nullptr);
    }
    std::fill(std::begin(m_textureStores), std::end(m_textureStores), nullptr);
    for (Stream& stream : m_streams)
    {
        Hold<GlVertexBuffer>(stream.buffer, nullptr);
    }
    Hold<GlIndexBuffer>(m_indices, nullptr);
    for (GlSurface*& target : m_renderTargets)
    {
        Hold<GlSurface>(target, nullptr);
    }
    Hold<GlSurface>(m_depthStencil, nullptr);
    Hold(m_renderTargets[0], m_backBuffer);
    Hold(m_depthStencil, m_autoDepthStencil);
    if (m_shared->liveDefaultPool != 0)
    {
        return kErrorInvalidCall;
    }
    const PresentParameters previous = m_parameters;
    m_parameters = parameters;
    if (m_parameters.backBufferWidth == 0 || m_parameters.backBufferHeight == 0)
    {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(m_context->GetWindow(), &width, &height);
        if (m_parameters.backBufferWidth == 0)
        {
            m_parameters.backBufferWidth = static_cast<uint32_t>(std::max(width, 1));
        }
        if (m_parameters.backBufferHeight == 0)
        {
            m_parameters.backBufferHeight = static_cast<uint32_t>(std::max(height, 1));
        }
    }
    if (m_parameters.backBufferFormat == FMT_UNKNOWN)
    {
        m_parameters.backBufferFormat = previous.backBufferFormat;
    }
    Hold<GlSurface>(m_renderTargets[0], nullptr);
    Hold<GlSurface>(m_depthStencil, nullptr);
    ReleaseImplicitSurfaces();
    std::string error;
    if (!CreateImplicitSurfaces(error))
    {
        m_parameters = previous;
        CreateImplicitSurfaces(error);
        return kErrorInvalidCall;
    }
    parameters = m_parameters;
    Hold<GlDeclaration>(m_declaration, nullptr);
    if (m_vertexShader != nullptr)
    {
        dynamic_cast<Unknown*>(m_vertexShader)->Release();
        m_vertexShader = nullptr;
    }
    if (m_pixelShader != nullptr)
    {
        dynamic_cast<Unknown*>(m_pixelShader)->Release();
        m_pixelShader = nullptr;
    }
    SetDefaultStates();
    SDL_GL_SetSwapInterval(m_parameters.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    m_needsReset = false;
    m_inScene = false;
    return kOk;
}

Result GlDevice::GetDeviceCaps(Caps& caps) const
{
    caps = m_caps;
    return kOk;
}

Result GlDevice::SetSoftwareVertexProcessing(bool)
{
    return kOk;
}

Result GlDevice::BeginScene()
{
    if (m_inScene)
    {
        return kErrorInvalidCall;
    }
    m_inScene = true;
    // Other code may have used the context between scenes.
    ForgetBindings();
    return kOk;
}

Result GlDevice::EndScene()
{
    if (!m_inScene)
    {
        return kErrorInvalidCall;
    }
    m_inScene = false;
    MakeCurrent();
    m_shared->elementArenas.Retire();
    return kOk;
}

Result GlDevice::PresentSurface(GlSurface& surface, SDL_Window* window)
{
    MakeCurrent();
    if (window != nullptr && window != m_context->GetWindow() && !m_context->MakeCurrent(window))
    {
        return kErrorInvalidCall;
    }
    SDL_Window* shown = window != nullptr ? window : m_context->GetWindow();
    GlImageStore& store = surface.GetStore();
    const GLuint texture = store.Prepare();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(shown, &width, &height);
    const auto sourceWidth = static_cast<GLint>(store.GetWidth(0));
    const auto sourceHeight = static_cast<GLint>(store.GetHeight(0));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Rows are stored top-down; the window's first row is its bottom one. A window of another
    // size shows the back buffer scaled until the device is reset to the new size.
    const GLenum filter = width == sourceWidth && height == sourceHeight ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, filter);
    SDL_GL_SwapWindow(shown);
    if (window != nullptr && window != m_context->GetWindow())
    {
        m_context->MakeCurrent(nullptr);
    }
    m_targetsDirty = true;
    m_rasterDirty = true;
    m_rasterKnown = false;
    m_context->CheckErrors("Present");
    return kOk;
}

Result GlDevice::Present(const Rect*, const Rect*, void*)
{
    if (IsLost())
    {
        return kErrorDeviceLost;
    }
    return PresentSurface(*m_backBuffer, nullptr);
}

Result GlDevice::PresentSwapChain(Device& device, GlSwapChain& chain)
{
    auto& self = static_cast<GlDevice&>(device);
    if (self.IsLost())
    {
        return kErrorDeviceLost;
    }
    return self.PresentSurface(*chain.GetBackBufferSurface(), chain.GetWindow());
}

bool GlDevice::BindTargets()
{
    // Presents and copies bind other framebuffers and mark the targets dirty.
    if (!m_targetsDirty)
    {
        return true;
    }
    GlCommandQueue::FlushThread();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFramebuffer);
    GLenum buffers[kMaxRenderTargets] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    GLsizei count = 0;
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i)
    {
        GlSurface* target = m_renderTargets[i];
        if (target == nullptr)
        {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
            continue;
        }
        GlImageStore& store = target->GetStore();
        const GLuint name = store.Prepare();
        if (store.GetKind() == RTYPE_CUBETEXTURE)
        {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i,
                                   store.GetFaceTarget(target->GetFace()), name,
                                   static_cast<GLint>(target->GetLevel()));
        }
        else
        {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name,
                                   static_cast<GLint>(target->GetLevel()));
        }
        buffers[i] = GL_COLOR_ATTACHMENT0 + i;
        count = static_cast<GLsizei>(i + 1);
    }
    glDrawBuffers(std::max<GLsizei>(count, 1), buffers);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (m_depthStencil != nullptr)
    {
        GlImageStore& store = m_depthStencil->GetStore();
        const GLuint name = store.Prepare();
        const GLenum attachment =
            store.GetGlFormat()->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, 0);
    }
    m_targetsDirty = false;
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        m_context->AddMessage(true, "incomplete framebuffer");
        m_targetsDirty = true;
        return false;
    }
    return true;
}

void GlDevice::MarkTargetsRendered()
{
    for (GlSurface* target : m_renderTargets)
    {
        if (target != nullptr)
        {
            target->GetStore().MarkRendered(target->GetFace(), target->GetLevel());
        }
    }
}

Result GlDevice::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil)
{
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)
    {
        return kErrorInvalidCall;
    }
    if ((flags & CLEAR_STENCIL) != 0 && !m_depthStencil->GetStore().GetGlFormat()->stencil)
    {
        return kErrorInvalidCall;
    }
    if (IsLost())
    {
        return kOk;
    }
    MakeCurrent();
    if (!BindTargets())
    {
        return kErrorInvalidCall;
    }
    GLbitfield mask = 0;
    if ((flags & CLEAR_TARGET) != 0)
    {
        float rgba[4];
        ColorToFloats(color, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (uint32_t i = 1; i < kMaxRenderTargets; ++i)
        {
            glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & CLEAR_ZBUFFER) != 0)
    {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & CLEAR_STENCIL) != 0)
    {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glEnable(GL_SCISSOR_TEST);
    Rect whole{static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
               static_cast<int32_t>(m_viewport.x + m_viewport.width),
               static_cast<int32_t>(m_viewport.y + m_viewport.height)};
    // Clears are cut by the viewport and, while its test is on, by the scissor rectangle.
    if (m_renderStates[RS_SCISSORTESTENABLE] != 0)
    {
        whole.left = std::max(whole.left, m_scissor.left);
        whole.top = std::max(whole.top, m_scissor.top);
        whole.right = std::min(whole.right, m_scissor.right);
        whole.bottom = std::min(whole.bottom, m_scissor.bottom);
    }
    const uint32_t count = rects != nullptr && rectCount != 0 ? rectCount : 1;
    for (uint32_t i = 0; i < count; ++i)
    {
        Rect r = rects != nullptr && rectCount != 0 ? rects[i] : whole;
        r.left = std::max(r.left, whole.left);
        r.top = std::max(r.top, whole.top);
        r.right = std::min(r.right, whole.right);
        r.bottom = std::min(r.bottom, whole.bottom);
        if (r.left >= r.right || r.top >= r.bottom)
        {
            continue;
        }
        // Rows are top-down, so the scissor's y is the rectangle's top.
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    if ((flags & CLEAR_TARGET) != 0)
    {
        MarkTargetsRendered();
    }
    // What the clear set for itself, for the next draw's raster state to compare with.
    RasterSent& sent = m_rasterSent;
    sent.scissorTest = 0;
    std::fill(std::begin(sent.scissor), std::end(sent.scissor), -1);
    if ((flags & CLEAR_TARGET) != 0)
    {
        std::fill(std::begin(sent.colorMasks), std::end(sent.colorMasks), 0xFu);
    }
    if ((flags & CLEAR_ZBUFFER) != 0)
    {
        sent.depthMask = 1;
    }
    if ((flags & CLEAR_STENCIL) != 0)
    {
        sent.stencilWriteMask = 0xFF;
    }
    m_rasterDirty = true;
    m_context->CheckErrors("Clear");
    return kOk;
}

Result GlDevice::SetViewport(const Viewport& viewport)
{
    if (std::memcmp(&viewport, &m_viewport, sizeof(Viewport)) == 0)
    {
        return kOk;
    }
    m_viewport = viewport;
    m_fixedDirty = true;
    m_rasterDirty = true;
    return kOk;
}

Result GlDevice::GetViewport(Viewport& viewport) const
{
    viewport = m_viewport;
    return kOk;
}

Result GlDevice::SetScissorRect(const Rect& rect)
{
    if (rect.left > rect.right || rect.top > rect.bottom)
    {
        return kErrorInvalidCall;
    }
    m_scissor = rect;
    m_rasterDirty = true;
    return kOk;
}

Result GlDevice::GetScissorRect(Rect& rect) const
{
    rect = m_scissor;
    return kOk;
}

Result GlDevice::SetClipPlane(uint32_t index, const float* plane)
{
    if (plane == nullptr || index >= kMaxClipPlanes || index >= m_caps.maxUserClipPlanes)
    {
        return kErrorInvalidCall;
    }
    if (std::memcmp(m_clipPlanes[index], plane, sizeof(m_clipPlanes[index])) != 0)
    {
        std::memcpy(m_clipPlanes[index], plane, sizeof(m_clipPlanes[index]));
        ++m_clipPlaneSerial;
        m_fixedDirty = true;
    }
    return kOk;
}

uint32_t GlDevice::ActiveClipPlanes() const
{
    // Turning clipping off turns the user planes off with it.
    const uint32_t usable = (1u << std::min(m_caps.maxUserClipPlanes, kMaxClipPlanes)) - 1u;
    return m_renderStates[RS_CLIPPING] != 0 ? m_renderStates[RS_CLIPPLANEENABLE] & usable : 0u;
}

Result GlDevice::GetClipPlane(uint32_t index, float* plane) const
{
    if (plane == nullptr || index >= kMaxClipPlanes || index >= m_caps.maxUserClipPlanes)
    {
        return kErrorInvalidCall;
    }
    std::memcpy(plane, m_clipPlanes[index], sizeof(m_clipPlanes[index]));
    return kOk;
}

Result GlDevice::SetTransform(uint32_t state, const Matrix& matrix)
{
    if (state >= std::size(m_transforms))
    {
        return kErrorInvalidCall;
    }
    if (std::memcmp(&m_transforms[state], &matrix, sizeof(Matrix)) != 0)
    {
        m_transforms[state] = matrix;
        m_fixedDirty = true;
        m_paletteDirty = m_paletteDirty || state == TS_VIEW ||
                         (state >= TS_WORLD && state < TS_WORLD + kFixedPaletteMatrices);
    }
    return kOk;
}

Result GlDevice::GetTransform(uint32_t state, Matrix& matrix) const
{
    if (state >= std::size(m_transforms))
    {
        return kErrorInvalidCall;
    }
    matrix = m_transforms[state];
    return kOk;
}

Result GlDevice::SetRenderTarget(uint32_t index, Surface* surface)
{
    if (index >= kMaxRenderTargets || index >= m_caps.numSimultaneousRTs ||
        (index == 0 && surface == nullptr))
    {
        return kErrorInvalidCall;
    }
    auto* target = dynamic_cast<GlSurface*>(surface);
    if (surface != nullptr &&
        (target == nullptr || (target->GetStore().GetUsage() & USAGE_RENDERTARGET) == 0))
    {
        return kErrorInvalidCall;
    }
    Hold(m_renderTargets[index], target);
    if (index == 0)
    {
        // Setting target 0 resets the viewport and the scissor to the whole target, as Direct3D does.
        SurfaceDesc desc;
        target->GetDesc(desc);
        m_viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
        m_scissor = {0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
        m_fixedDirty = true;
    }
    m_targetsDirty = true;
    m_rasterDirty = true;
    // Whether the program encodes sRGB follows the target's format.
    if (m_renderStates[RS_SRGBWRITEENABLE] != 0)
    {
        ProgramStatesChanged();
    }
    return kOk;
}

Result GlDevice::GetRenderTarget(uint32_t index, Surface** surface)
{
    if (surface == nullptr || index >= kMaxRenderTargets || m_renderTargets[index] == nullptr)
    {
        return kErrorNotAvailable;
    }
    m_renderTargets[index]->AddRef();
    *surface = m_renderTargets[index];
    return kOk;
}

Result GlDevice::SetDepthStencilSurface(Surface* surface)
{
    auto* depth = dynamic_cast<GlSurface*>(surface);
    if (surface != nullptr && (depth == nullptr || !IsDepthFormat(depth->GetStore().GetFormat())))
    {
        return kErrorInvalidCall;
    }
    Hold(m_depthStencil, depth);
    m_targetsDirty = true;
    // Depth and stencil tests depend on the surface and its format.
    m_rasterDirty = true;
    return kOk;
}

Result GlDevice::GetDepthStencilSurface(Surface** surface)
{
    if (surface == nullptr || m_depthStencil == nullptr)
    {
        return kErrorNotAvailable;
    }
    m_depthStencil->AddRef();
    *surface = m_depthStencil;
    return kOk;
}

Result GlDevice::CreateAdditionalSwapChain(PresentParameters& parameters, SwapChain** swapChain)
{
    if (swapChain == nullptr)
    {
        return kErrorInvalidCall;
    }
    SDL_Window* window = nullptr;
    if (parameters.deviceWindow != nullptr)
    {
        window =
            SDL_GetWindowFromID(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameters.deviceWindow)));
        if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0)
        {
            return kErrorInvalidCall;
        }
    }
    if (parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0)
    {
        int width = 1;
        int height = 1;
        if (window != nullptr)
        {
            SDL_GL_GetDrawableSize(window, &width, &height);
        }
        parameters.backBufferWidth = parameters.backBufferWidth != 0
                                         ? parameters.backBufferWidth
                                         : static_cast<uint32_t>(std::max(width, 1));
        parameters.backBufferHeight = parameters.backBufferHeight != 0
                                          ? parameters.backBufferHeight
                                          : static_cast<uint32_t>(std::max(height, 1));
    }
    if (parameters.backBufferFormat == FMT_UNKNOWN)
    {
        parameters.backBufferFormat = m_parameters.backBufferFormat;
    }
    const GlFormat* format = FindGlFormat(parameters.backBufferFormat);
    if (format == nullptr || !format->renderTarget)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, parameters.backBufferFormat,
                                                parameters.backBufferWidth, parameters.backBufferHeight, 1, 1,
                                                USAGE_RENDERTARGET, POOL_DEFAULT);
    auto* backBuffer = new GlSurface(store, 0, 0, false, m_shared);
    *swapChain = new GlSwapChain(m_shared, parameters, window, backBuffer, this, &GlDevice::PresentSwapChain);
    return kOk;
}

Result GlDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface)
{
    if (surface == nullptr || swapChain != 0 || index != 0 || m_backBuffer == nullptr)
    {
        return kErrorInvalidCall;
    }
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return kOk;
}

Result GlDevice::CreateRenderTarget(uint32_t width, uint32_t height, Format format,
                                    MultiSampleType multiSample, uint32_t, bool, Surface** surface)
{
    const GlFormat* gl = FindGlFormat(format);
    if (surface == nullptr || width == 0 || height == 0 || gl == nullptr || !gl->renderTarget ||
        multiSample != MULTISAMPLE_NONE)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, format, width, height, 1, 1,
                                                USAGE_RENDERTARGET, POOL_DEFAULT);
    *surface = new GlSurface(store, 0, 0, true, m_shared);
    return kOk;
}

Result GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                           MultiSampleType multiSample, uint32_t, bool, Surface** surface)
{
    const GlFormat* gl = FindGlFormat(format);
    if (surface == nullptr || width == 0 || height == 0 || gl == nullptr || !gl->depth ||
        multiSample != MULTISAMPLE_NONE)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, format, width, height, 1, 1,
                                                USAGE_DEPTHSTENCIL, POOL_DEFAULT);
    *surface = new GlSurface(store, 0, 0, true, m_shared);
    return kOk;
}

Result GlDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                             const Rect* destinationRect, TextureFilter filter)
{
    auto* from = dynamic_cast<GlSurface*>(source);
    auto* to = dynamic_cast<GlSurface*>(destination);
    if (from == nullptr || to == nullptr || from == to)
    {
        return kErrorInvalidCall;
    }
    GlImageStore& src = from->GetStore();
    GlImageStore& dst = to->GetStore();
    const bool depth = IsDepthFormat(src.GetFormat());
    if (depth != IsDepthFormat(dst.GetFormat()) ||
        (dst.GetUsage() & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) == 0 || src.GetGlFormat()->compressed)
    {
        return kErrorInvalidCall;
    }
    const Rect srcWhole{0, 0, static_cast<int32_t>(src.GetWidth(from->GetLevel())),
                        static_cast<int32_t>(src.GetHeight(from->GetLevel()))};
    const Rect dstWhole{0, 0, static_cast<int32_t>(dst.GetWidth(to->GetLevel())),
                        static_cast<int32_t>(dst.GetHeight(to->GetLevel()))};
    const Rect s = sourceRect != nullptr ? *sourceRect : srcWhole;
    const Rect d = destinationRect != nullptr ? *destinationRect : dstWhole;
    auto inside = [](const Rect& r, const Rect& whole)
    {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= whole.right &&
               r.bottom <= whole.bottom;
    };
    if (!inside(s, srcWhole) || !inside(d, dstWhole))
    {
        return kErrorInvalidCall;
    }
    if (IsLost())
    {
        return kOk;
    }
    MakeCurrent();
    const GLuint srcName = src.Prepare();
    const GLuint dstName = dst.Prepare();
    const GLenum attachment =
        depth ? (src.GetGlFormat()->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT)
              : GL_COLOR_ATTACHMENT0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, src.GetFaceTarget(from->GetFace()), srcName,
                           static_cast<GLint>(from->GetLevel()));
    GLuint drawFramebuffer = 0;
    glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, depth ? attachment : GL_COLOR_ATTACHMENT0,
                           dst.GetFaceTarget(to->GetFace()), dstName, static_cast<GLint>(to->GetLevel()));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (depth)
    {
        mask = GL_DEPTH_BUFFER_BIT | (src.GetGlFormat()->stencil ? GL_STENCIL_BUFFER_BIT : 0);
        glDepthMask(GL_TRUE);
    }
    const GLenum glFilter = filter == TEXF_LINEAR && !depth ? GL_LINEAR : GL_NEAREST;
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask, glFilter);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &drawFramebuffer);
    dst.MarkRendered(to->GetFace(), to->GetLevel());
    m_targetsDirty = true;
    m_rasterDirty = true;
    m_rasterKnown = false;
    m_context->CheckErrors("StretchRect");
    return kOk;
}

Result GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                               Format format, Pool pool, Texture** texture)
{
    const GlFormat* gl = FindGlFormat(format);
    if (texture == nullptr || width == 0 || height == 0 || gl == nullptr || gl->depth ||
        width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight)
    {
        return kErrorInvalidCall;
    }
    if ((usage & USAGE_RENDERTARGET) != 0 && (!gl->renderTarget || pool != POOL_DEFAULT))
    {
        return kErrorInvalidCall;
    }
    if ((usage & USAGE_DYNAMIC) != 0 && pool == POOL_MANAGED)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_TEXTURE, format, width, height, 1, levels,
                                                usage, pool);
    *texture = new GlTexture(m_shared, std::move(store));
    return kOk;
}

Result GlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                   CubeTexture** texture)
{
    const GlFormat* gl = FindGlFormat(format);
    if (texture == nullptr || edge == 0 || gl == nullptr || gl->depth || edge > m_caps.maxTextureWidth)
    {
        return kErrorInvalidCall;
    }
    if ((usage & USAGE_RENDERTARGET) != 0 && (!gl->renderTarget || pool != POOL_DEFAULT))
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_CUBETEXTURE, format, edge, edge, 1, levels,
                                                usage, pool);
    *texture = new GlCubeTexture(m_shared, std::move(store));
    return kOk;
}

Result GlDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                     uint32_t usage, Format format, Pool pool, VolumeTexture** texture)
{
    // Compressed volumes are decompressed at upload.
    const GlFormat* gl = FindGlVolumeFormat(format);
    if (texture == nullptr || width == 0 || height == 0 || depth == 0 || gl == nullptr || gl->depth ||
        (usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) != 0 || width > m_caps.maxTextureWidth ||
        height > m_caps.maxTextureHeight || depth > m_caps.maxTextureWidth)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_VOLUMETEXTURE, format, width, height, depth,
                                                levels, usage, pool);
    *texture = new GlVolumeTexture(m_shared, std::move(store));
    return kOk;
}

Result GlDevice::UpdateTexture(BaseTexture* source, BaseTexture* destination)
{
    GlImageStore* from = StoreOf(source);
    GlImageStore* to = StoreOf(destination);
    if (from == nullptr || to == nullptr || from->GetPool() != POOL_SYSTEMMEM ||
        to->GetPool() != POOL_DEFAULT || from->GetKind() != to->GetKind())
    {
        return kErrorInvalidCall;
    }
    return to->CopyFrom(*from) ? kOk : kErrorInvalidCall;
}

Result GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                    VertexBuffer** buffer)
{
    if (buffer == nullptr || length == 0)
    {
        return kErrorInvalidCall;
    }
    *buffer = new GlVertexBuffer(m_shared,
                                 BufferDesc{FMT_VERTEXDATA, RTYPE_VERTEXBUFFER, usage, pool, length, fvf});
    return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                   IndexBuffer** buffer)
{
    if (buffer == nullptr || length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32))
    {
        return kErrorInvalidCall;
    }
    *buffer = new GlIndexBuffer(m_shared, BufferDesc{format, RTYPE_INDEXBUFFER, usage, pool, length, 0});
    return kOk;
}

Result GlDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration)
{
    if (elements == nullptr || declaration == nullptr)
    {
        return kErrorInvalidCall;
    }
    std::vector<VertexElement> list;
    // A list longer than any device allows is refused rather than read without end.
    constexpr size_t kMaxElements = 64;
    for (size_t i = 0;; ++i)
    {
        if (i == kMaxElements)
        {
            return kErrorInvalidCall;
        }
        if (elements[i].stream == 0xFF)
        {
            break;
        }
        AttributeFormat format;
        if (elements[i].stream >= kMaxStreams || !DeclTypeFormat(elements[i].type, format) ||
            elements[i].usage > 13)
        {
            return kErrorInvalidCall;
        }
        list.push_back(elements[i]);
    }
    *declaration = new GlDeclaration(std::move(list));
    return kOk;
}

template <class Interface>
Result GlDevice::CreateShader(const uint32_t* function, uint32_t size, bool vertex, Interface** shader)
{
    if (shader == nullptr)
    {
        return kErrorInvalidCall;
    }
    *shader = nullptr;
    auto* created = new GlShader<Interface>();
    RegisterLimits limits;
    limits.floats = vertex ? static_cast<uint32_t>(m_vertexConstants.floats.size() / 4)
                           : static_cast<uint32_t>(m_pixelConstants.floats.size() / 4);
    limits.samplers = vertex ? kVertexSamplers : kMaxTextureStages;
    std::string log;
    if (!TranslateShaderCode(function, size, vertex, limits, *created, log))
    {
        m_lastShaderLog = log;
        created->Release();
        return kErrorInvalidCall;
    }
    created->shared = m_shared;
    created->id = ++m_nextShaderId;
    // On the device's thread the stage is compiled at once, so a program that does not compile is
    // refused here; elsewhere it is compiled at its first draw.
    const bool compileNow = m_shared->OnContextThread();
    if (compileNow)
    {
        GlCommandQueue::FlushThread();
    }
    if (compileNow && !created->Compile(log))
    {
        m_lastShaderLog = log;
        created->Release();
        return kErrorInvalidCall;
    }
    *shader = created;
    return kOk;
}

Result GlDevice::CreateVertexShader(const uint32_t* function, uint32_t size, VertexShader** shader)
{
    return CreateShader(function, size, true, shader);
}

Result GlDevice::CreatePixelShader(const uint32_t* function, uint32_t size, PixelShader** shader)
{
    return CreateShader(function, size, false, shader);
}

Result GlDevice::SetTexture(uint32_t stage, BaseTexture* texture)
{
    const uint32_t slot = SamplerSlot(stage);
    if (slot >= kMaxSamplerUnits)
    {
        return kErrorInvalidCall;
    }
    // The texture held was checked when it was set.
    if (m_textures[slot] == texture)
    {
        return kOk;
    }
    GlImageStore* store = StoreOf(texture);
    if (texture != nullptr && store == nullptr)
    {
        return kErrorInvalidCall;
    }
    // The programs differ by the kind of texture each stage samples, not by the texture.
    if (KindOf(m_textureStores[slot]) != KindOf(store))
    {
        m_programDirty = true;
        ++m_textureKinds;
    }
    Hold(m_textures[slot], texture);
    m_textureStores[slot] = store;
    return kOk;
}

Result GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    // Geometry packed into one shared buffer sets the buffer already held at nearly every draw:
    // no type check and no reference traffic for that.
    if (stream < kMaxStreams && buffer != nullptr && buffer == m_streams[stream].buffer)
    {
        m_streams[stream].offset = offset;
        m_streams[stream].stride = stride;
        return kOk;
    }
    auto* vb = OwnObject<GlVertexBuffer>(buffer);
    if (stream >= kMaxStreams || (buffer != nullptr && vb == nullptr))
    {
        return kErrorInvalidCall;
    }
    Hold(m_streams[stream].buffer, vb);
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
    return kOk;
}

Result GlDevice::SetIndices(IndexBuffer* buffer)
{
    if (buffer != nullptr && buffer == m_indices)
    {
        return kOk;
    }
    auto* ib = OwnObject<GlIndexBuffer>(buffer);
    if (buffer != nullptr && ib == nullptr)
    {
        return kErrorInvalidCall;
    }
    Hold(m_indices, ib);
    return kOk;
}

Result GlDevice::SetFVF(uint32_t fvf)
{
    std::vector<VertexElement> elements = ElementsFromFvf(fvf);
    if (elements.empty() && fvf != 0)
    {
        return kErrorInvalidCall;
    }
    if (fvf != m_fvf || m_declaration != nullptr)
    {
        ProgramStatesChanged();
    }
    m_fvf = fvf;
    m_fvfElements = std::move(elements);
    // Setting a flexible format replaces the declaration, as Direct3D does.
    Hold<GlDeclaration>(m_declaration, nullptr);
    m_fixedDirty = true;
    return kOk;
}

Result GlDevice::SetVertexDeclaration(VertexDeclaration* declaration)
{
    // The declaration already held, set again by the next draw of the same layout.
    if (declaration != nullptr && declaration == m_declaration && m_fvf == 0)
    {
        return kOk;
    }
    auto* decl = OwnObject<GlDeclaration>(declaration);
    if (declaration != nullptr && decl == nullptr)
    {
        return kErrorInvalidCall;
    }
    // The program follows the elements, not the object: shapes of one layout often hold a
    // declaration each.
    const bool sameLayout = decl != nullptr && m_declaration != nullptr && m_fvf == 0 &&
                            SameElements(decl->GetList(), m_declaration->GetList());
    if ((decl != m_declaration || (decl != nullptr && m_fvf != 0)) && !sameLayout)
    {
        ProgramStatesChanged();
    }
    Hold(m_declaration, decl);
    if (decl != nullptr)
    {
        m_fvf = 0;
        m_fvfElements.clear();
    }
    return kOk;
}

Result GlDevice::SetVertexShader(VertexShader* shader)
{
    GlShaderCode* code = OwnObject<GlShader<VertexShader>>(shader);
    if (shader != nullptr && code == nullptr)
    {
        return kErrorInvalidCall;
    }
    if (shader != nullptr)
    {
        shader->AddRef();
    }
    if (m_vertexShader != nullptr)
    {
        OwnObject<GlShader<VertexShader>>(m_vertexShader)->Release();
    }
    m_programDirty = m_programDirty || code != m_vertexShader;
    m_vertexShader = code;
    return kOk;
}

Result GlDevice::SetPixelShader(PixelShader* shader)
{
    GlShaderCode* code = OwnObject<GlShader<PixelShader>>(shader);
    if (shader != nullptr && code == nullptr)
    {
        return kErrorInvalidCall;
    }
    if (shader != nullptr)
    {
        shader->AddRef();
    }
    if (m_pixelShader != nullptr)
    {
        OwnObject<GlShader<PixelShader>>(m_pixelShader)->Release();
    }
    m_programDirty = m_programDirty || code != m_pixelShader;
    m_pixelShader = code;
    return kOk;
}

namespace
{
template <class T>
Result StoreRegisters(std::vector<T>& file, uint32_t start, const T* data, uint32_t count, uint32_t width,
                      bool& dirty)
{
    if (data == nullptr || static_cast<uint64_t>(start) + count > file.size() / width)
    {
        return kErrorInvalidCall;
    }
    const auto first = file.begin() + static_cast<ptrdiff_t>(start) * width;
    const auto size = static_cast<ptrdiff_t>(count) * width;
    // Compared as bits: a register that changes only its zero's sign still changes.
    if (std::memcmp(&*first, data, sizeof(T) * static_cast<size_t>(size)) != 0)
    {
        std::copy_n(data, size, first);
        dirty = true;
    }
    return kOk;
}
} // namespace

Result GlDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return StoreRegisters(m_vertexConstants.floats, start, data, count, 4, m_vertexConstants.dirty);
}

Result GlDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_vertexConstants.ints, start, data, count, 4, m_vertexConstants.dirty);
}

Result GlDevice::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_vertexConstants.bools, start, data, count, 1, m_vertexConstants.dirty);
}

Result GlDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return StoreRegisters(m_pixelConstants.floats, start, data, count, 4, m_pixelConstants.dirty);
}

Result GlDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_pixelConstants.ints, start, data, count, 4, m_pixelConstants.dirty);
}

Result GlDevice::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_pixelConstants.bools, start, data, count, 1, m_pixelConstants.dirty);
}

namespace
{
// The render states that FillFixedState reads (ActiveClipPlanes among them). Keep it with
// FillFixedState.
bool FixedBlockReads(uint32_t state)
{
    switch (state)
    {
    case RS_AMBIENT:
    case RS_FOGCOLOR:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
    case RS_TEXTUREFACTOR:
    case RS_POINTSIZE:
    case RS_POINTSIZE_MIN:
    case RS_POINTSIZE_MAX:
    case RS_POINTSCALE_A:
    case RS_POINTSCALE_B:
    case RS_POINTSCALE_C:
    case RS_ALPHAREF:
    case RS_CLIPPING:
    case RS_CLIPPLANEENABLE:
        return true;
    default:
        return false;
    }
}

// The render states that SelectProgram reads: only a change of one of them can call for another
// program. Keep it with SelectProgram.
bool ProgramReads(uint32_t state)
{
    if ((state >= RS_WRAP0 && state < RS_WRAP0 + 8) || (state >= RS_WRAP8 && state < RS_WRAP8 + 8))
    {
        return true;
    }
    switch (state)
    {
    case RS_ALPHAFUNC:
    case RS_ALPHATESTENABLE:
    case RS_AMBIENTMATERIALSOURCE:
    case RS_COLORVERTEX:
    case RS_DIFFUSEMATERIALSOURCE:
    case RS_EMISSIVEMATERIALSOURCE:
    case RS_FOGENABLE:
    case RS_FOGTABLEMODE:
    case RS_FOGVERTEXMODE:
    case RS_INDEXEDVERTEXBLENDENABLE:
    case RS_LIGHTING:
    case RS_LOCALVIEWER:
    case RS_NORMALIZENORMALS:
    case RS_POINTSCALEENABLE:
    case RS_POINTSPRITEENABLE:
    case RS_RANGEFOGENABLE:
    case RS_SHADEMODE:
    case RS_SPECULARENABLE:
    case RS_SPECULARMATERIALSOURCE:
    case RS_SRGBWRITEENABLE:
    case RS_VERTEXBLEND:
        return true;
    default:
        return false;
    }
}
} // namespace

Result GlDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (state >= kMaxRenderStates)
    {
        return kErrorInvalidCall;
    }
    if (m_renderStates[state] != value)
    {
        m_renderStates[state] = value;
        if (state == RS_CLIPPLANEENABLE || state == RS_CLIPPING)
        {
            ++m_clipPlaneSerial;
        }
        m_rasterDirty = true;
        // Nor do they change the fixed-function block.
        m_fixedDirty = m_fixedDirty || FixedBlockReads(state);
        // Blend, depth and stencil switches between draws keep the program.
        if (ProgramReads(state))
        {
            ProgramStatesChanged();
        }
    }
    return kOk;
}

Result GlDevice::GetRenderState(uint32_t state, uint32_t& value) const
{
    if (state >= kMaxRenderStates)
    {
        return kErrorInvalidCall;
    }
    value = m_renderStates[state];
    return kOk;
}

Result GlDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage >= kMaxTextureStages || state >= kMaxTextureStageStates)
    {
        return kErrorInvalidCall;
    }
    if (m_stageStates[stage][state] != value)
    {
        m_stageStates[stage][state] = value;
        m_fixedDirty = true;
        ProgramStatesChanged();
    }
    return kOk;
}

Result GlDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    const uint32_t slot = SamplerSlot(sampler);
    if (slot >= kMaxSamplerUnits || state >= kMaxSamplerStates)
    {
        return kErrorInvalidCall;
    }
    sampler = slot;
    if (m_samplerStates[sampler][state] != value)
    {
        m_samplerStates[sampler][state] = value;
        m_samplersDirty[sampler] = true;
        // sRGB decoding is done by the generated program.
        if (state == SAMP_SRGBTEXTURE)
        {
            ProgramStatesChanged();
        }
    }
    return kOk;
}

Result GlDevice::SetLight(uint32_t index, const Light& light)
{
    if (light.type < LIGHT_POINT || light.type > LIGHT_DIRECTIONAL)
    {
        return kErrorInvalidCall;
    }
    m_lights[index].light = light;
    m_fixedDirty = true;
    ProgramStatesChanged();
    return kOk;
}

Result GlDevice::LightEnable(uint32_t index, bool enable)
{
    // Enabling a light that was never set gives it Direct3D's default: a white directional light.
    LightSlot& slot = m_lights[index];
    if (enable && slot.light.diffuse.r == 0.0f && slot.light.diffuse.g == 0.0f &&
        slot.light.diffuse.b == 0.0f && slot.light.direction.z == 0.0f && slot.light.direction.x == 0.0f &&
        slot.light.direction.y == 0.0f)
    {
        slot.light.type = LIGHT_DIRECTIONAL;
        slot.light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.direction = {0.0f, 0.0f, 1.0f};
    }
    slot.enabled = enable;
    m_fixedDirty = true;
    ProgramStatesChanged();
    return kOk;
}

Result GlDevice::SetMaterial(const Material& material)
{
    if (std::memcmp(&material, &m_material, sizeof(Material)) == 0)
    {
        return kOk;
    }
    m_material = material;
    m_fixedDirty = true;
    return kOk;
}

const std::vector<VertexElement>& GlDevice::CurrentElements()
{
    static const std::vector<VertexElement> kNone;
    if (m_declaration != nullptr)
    {
        return m_declaration->GetList();
    }
    return m_fvf != 0 ? m_fvfElements : kNone;
}

void GlDevice::ApplyRasterState()
{
    const uint32_t* rs = m_renderStates;
    RasterSent& sent = m_rasterSent;
    const bool all = !m_rasterKnown;
    if (all)
    {
        std::memset(&sent, 0xFF, sizeof(sent));
    }
    uint32_t calls = 0;
    // Sends a value when the context may hold another, and remembers it. Values sent directly
    // send the queue first; switches of capabilities go into it.
    const auto differs = [&calls](auto& held, const auto& wanted)
    {
        static_assert(sizeof(held) == sizeof(wanted));
        if (std::memcmp(&held, &wanted, sizeof(held)) == 0)
        {
            return false;
        }
        std::memcpy(&held, &wanted, sizeof(held));
        ++calls;
        return true;
    };
    const auto changed = [&differs](auto& held, const auto& wanted)
    {
        if (!differs(held, wanted))
        {
            return false;
        }
        GlCommandQueue::FlushThread();
        return true;
    };
    const auto capability = [this, &differs](GLenum cap, uint8_t& held, bool on)
    {
        if (differs(held, static_cast<uint8_t>(on ? 1 : 0)))
        {
            m_queue.SetCapability(cap, on);
        }
    };

    const int32_t viewport[4] = {static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
                                 static_cast<int32_t>(m_viewport.width),
                                 static_cast<int32_t>(m_viewport.height)};
    if (changed(sent.viewport, viewport))
    {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    const float depthRange[2] = {m_viewport.minZ, m_viewport.maxZ};
    if (changed(sent.depthRange, depthRange))
    {
        glDepthRange(depthRange[0], depthRange[1]);
    }
    capability(GL_SCISSOR_TEST, sent.scissorTest, rs[RS_SCISSORTESTENABLE] != 0);
    if (rs[RS_SCISSORTESTENABLE] != 0)
    {
        // Rows are top-down, as for clears: the scissor's y is the rectangle's top.
        const int32_t scissor[4] = {m_scissor.left, m_scissor.top, m_scissor.right - m_scissor.left,
                                    m_scissor.bottom - m_scissor.top};
        if (changed(sent.scissor, scissor))
        {
            glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        }
    }

    const bool depth = rs[RS_ZENABLE] != 0 && m_depthStencil != nullptr;
    capability(GL_DEPTH_TEST, sent.depthTest, depth);
    if (depth)
    {
        const uint32_t function = Compare(rs[RS_ZFUNC]);
        if (changed(sent.depthFunc, function))
        {
            glDepthFunc(function);
        }
    }
    const uint8_t depthMask = depth && rs[RS_ZWRITEENABLE] != 0 ? 1 : 0;
    if (changed(sent.depthMask, depthMask))
    {
        glDepthMask(depthMask != 0 ? GL_TRUE : GL_FALSE);
    }

    // Clockwise on screen is OpenGL's front faces once y is negated.
    const uint32_t cull = rs[RS_CULLMODE] == 2 ? GL_FRONT : (rs[RS_CULLMODE] == 3 ? GL_BACK : 0u);
    capability(GL_CULL_FACE, sent.culling, cull != 0);
    if (cull != 0 && changed(sent.cullFace, cull))
    {
        glCullFace(cull);
    }
    const uint32_t polygonMode = rs[RS_FILLMODE] == 1 ? GL_POINT : (rs[RS_FILLMODE] == 2 ? GL_LINE : GL_FILL);
    if (changed(sent.polygonMode, polygonMode))
    {
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    }

    capability(GL_BLEND, sent.blend, rs[RS_ALPHABLENDENABLE] != 0);
    if (rs[RS_ALPHABLENDENABLE] != 0)
    {
        const Format target0 =
            m_renderTargets[0] != nullptr ? m_renderTargets[0]->GetStore().GetFormat() : FMT_UNKNOWN;
        const bool alpha = TargetHasAlpha(target0);
        uint32_t src = rs[RS_SRCBLEND];
        uint32_t dst = rs[RS_DESTBLEND];
        if (src == 12 || src == 13)
        {
            dst = src == 12 ? 6 : 5;
        }
        uint32_t srcAlpha = src;
        uint32_t dstAlpha = dst;
        GLenum opAlpha = BlendEquation(rs[RS_BLENDOP]);
        if (rs[RS_SEPARATEALPHABLENDENABLE] != 0)
        {
            srcAlpha = rs[RS_SRCBLENDALPHA];
            dstAlpha = rs[RS_DESTBLENDALPHA];
            opAlpha = BlendEquation(rs[RS_BLENDOPALPHA]);
        }
        const uint32_t factors[4] = {BlendFactor(src, alpha), BlendFactor(dst, alpha),
                                     BlendFactor(srcAlpha, alpha), BlendFactor(dstAlpha, alpha)};
        if (changed(sent.blendFactors, factors))
        {
            glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
        }
        const uint32_t equations[2] = {BlendEquation(rs[RS_BLENDOP]), opAlpha};
        if (changed(sent.blendEquations, equations))
        {
            glBlendEquationSeparate(equations[0], equations[1]);
        }
        float factor[4];
        ColorToFloats(rs[RS_BLENDFACTOR], factor);
        if (changed(sent.blendColor, factor))
        {
            glBlendColor(factor[0], factor[1], factor[2], factor[3]);
        }
    }

    const bool stencil = rs[RS_STENCILENABLE] != 0 && m_depthStencil != nullptr &&
                         m_depthStencil->GetStore().GetGlFormat()->stencil;
    capability(GL_STENCIL_TEST, sent.stencilTest, stencil);
    if (stencil)
    {
        const uint32_t ref = rs[RS_STENCILREF] & 0xFF;
        const uint32_t mask = rs[RS_STENCILMASK] & 0xFF;
        // Direct3D's counter-clockwise faces are OpenGL's back faces once y is negated.
        const bool twoSided = rs[RS_TWOSIDEDSTENCILMODE] != 0;
        const uint32_t faces[2][6] = {{Compare(rs[RS_STENCILFUNC]), ref, mask, StencilOp(rs[RS_STENCILFAIL]),
                                       StencilOp(rs[RS_STENCILZFAIL]), StencilOp(rs[RS_STENCILPASS])},
                                      {Compare(rs[twoSided ? RS_CCW_STENCILFUNC : RS_STENCILFUNC]), ref, mask,
                                       StencilOp(rs[twoSided ? RS_CCW_STENCILFAIL : RS_STENCILFAIL]),
                                       StencilOp(rs[twoSided ? RS_CCW_STENCILZFAIL : RS_STENCILZFAIL]),
                                       StencilOp(rs[twoSided ? RS_CCW_STENCILPASS : RS_STENCILPASS])}};
        const GLenum faceNames[2] = {GL_FRONT, GL_BACK};
        for (uint32_t f = 0; f < 2; ++f)
        {
            if (changed(sent.stencil[f], faces[f]))
            {
                glStencilFuncSeparate(faceNames[f], faces[f][0], static_cast<GLint>(faces[f][1]),
                                      faces[f][2]);
                glStencilOpSeparate(faceNames[f], faces[f][3], faces[f][4], faces[f][5]);
            }
        }
        const uint32_t writeMask = rs[RS_STENCILWRITEMASK] & 0xFF;
        if (changed(sent.stencilWriteMask, writeMask))
        {
            glStencilMask(writeMask);
        }
    }

    const uint32_t writes[4] = {rs[RS_COLORWRITEENABLE], rs[RS_COLORWRITEENABLE1],
                                rs[RS_COLORWRITEENABLE1 + 1], rs[RS_COLORWRITEENABLE1 + 2]};
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i)
    {
        const uint32_t write = writes[i] & 0xF;
        if (changed(sent.colorMasks[i], write))
        {
            glColorMaski(i, (write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);
        }
    }
    const float offset[2] = {BitsFloat(rs[RS_SLOPESCALEDEPTHBIAS]), BitsFloat(rs[RS_DEPTHBIAS])};
    const bool offsetting = offset[0] != 0.0f || offset[1] != 0.0f;
    capability(GL_POLYGON_OFFSET_FILL, sent.polygonOffset, offsetting);
    if (offsetting && changed(sent.offset, offset))
    {
        glPolygonOffset(offset[0], offset[1] * 16777215.0f);
    }
    // OpenGL dithers by default, Direct3D does not; whether it shows is the driver's choice.
    capability(GL_DITHER, sent.dither, rs[RS_DITHERENABLE] != 0);
    if (all)
    {
        GlCommandQueue::FlushThread();
        // Targets are stored linear; programs encode sRGB themselves (see SrgbWritable).
        glDisable(GL_FRAMEBUFFER_SRGB);
        // Sprite coordinates start at the point's top, which is OpenGL's lower edge in our targets.
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
        calls += 2;
    }
    // The state's size, for translated vertex programs without a PSIZE output, within the limits
    // as every other size is.
    const float stateSize = std::min(std::max(BitsFloat(rs[RS_POINTSIZE]), BitsFloat(rs[RS_POINTSIZE_MIN])),
                                     BitsFloat(rs[RS_POINTSIZE_MAX]));
    const float pointSize = std::clamp(stateSize, 1.0f, std::max(m_caps.maxPointSize, 1.0f));
    if (changed(sent.pointSize, pointSize))
    {
        glPointSize(pointSize);
    }
    // Every vertex program writes all plane distances, zero for the planes that are off: the
    // software rasteriser keeps cutting by written distances after their enables go.
    const uint32_t planes = ActiveClipPlanes();
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
    {
        const uint32_t bit = 1u << i;
        if (all || ((planes ^ sent.clipDistances) & bit) != 0)
        {
            m_queue.SetCapability(GL_CLIP_DISTANCE0 + i, (planes & bit) != 0);
            ++calls;
        }
    }
    sent.clipDistances = planes;
    m_rasterKnown = true;
    m_stats.rasterCalls += calls;
    m_rasterDirty = false;
    ++m_stats.rasterApplies;
}

void GlDevice::ApplySamplers(const GlProgram& program)
{
    // Image code (targets, presents, read-backs) binds on the active unit: what the device bound
    // there is gone once it has. Switching units back and forth instead would make the driver
    // revalidate every draw's textures.
    if (m_activeUnit < kMaxSamplerUnits &&
        m_shared->textureBindings.load(std::memory_order_relaxed) != m_textureBindingsSeen)
    {
        m_boundTextures[m_activeUnit] = BoundTexture{};
    }
    for (uint32_t units = program.sampledUnits; units != 0; units &= units - 1)
    {
        const auto unit = static_cast<uint32_t>(std::countr_zero(units));
        const TextureKind wanted = program.units[unit];
        GlImageStore* store = m_textureStores[unit];
        const GLenum target = wanted == TextureKind::Cube
                                  ? GL_TEXTURE_CUBE_MAP
                                  : (wanted == TextureKind::Volume ? GL_TEXTURE_3D : GL_TEXTURE_2D);
        const bool usable = store != nullptr && KindOf(store) == wanted;
        const uint64_t serial = usable ? store->GetSerial() : 0;
        const uint32_t current = usable ? store->NameIfCurrent() : 0;
        BoundTexture& bound = m_boundTextures[unit];
        const bool held = bound.target == target && bound.store == serial &&
                          (usable ? current != 0 && bound.name == current : bound.name == 0);
        if (!held)
        {
            if (m_activeUnit != unit)
            {
                GlCommandQueue::FlushThread();
                glActiveTexture(GL_TEXTURE0 + unit);
                m_activeUnit = unit;
            }
            uint32_t name = 0;
            if (usable)
            {
                name = store->Bind(m_queue);
            }
            else
            {
                m_queue.BindTexture(target, 0);
            }
            bound = BoundTexture{serial, name, target};
            ++m_stats.textureBinds;
        }
        if (m_samplersDirty[unit])
        {
            GlCommandQueue::FlushThread();
            const uint32_t* ss = m_samplerStates[unit];
            const GLuint sampler = m_samplers[unit];
            const uint32_t minFilter = ss[SAMP_MINFILTER];
            const uint32_t mipFilter = ss[SAMP_MIPFILTER];
            const bool minLinear = minFilter >= 2;
            GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
            if (mipFilter == 1)
            {
                min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            }
            else if (mipFilter >= 2)
            {
                min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            }
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                                ss[SAMP_MAGFILTER] >= 2 ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                                static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSU])));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                                static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSV])));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                                static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSW])));
            float border[4];
            ColorToFloats(ss[SAMP_BORDERCOLOR], border);
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(ss[SAMP_MIPMAPLODBIAS]));
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[SAMP_MAXMIPLEVEL]));
            if (m_caps.maxAnisotropy > 1)
            {
                // Either filter set to anisotropic turns it on, up to the sampler's limit.
                const bool anisotropic =
                    minFilter == kFilterAnisotropic || ss[SAMP_MAGFILTER] == kFilterAnisotropic;
                const uint32_t degree =
                    anisotropic ? std::clamp<uint32_t>(ss[SAMP_MAXANISOTROPY], 1u, m_caps.maxAnisotropy) : 1u;
                glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(degree));
            }
            m_samplersDirty[unit] = false;
        }
    }
    m_textureBindingsSeen = m_shared->textureBindings.load(std::memory_order_relaxed);
}

void GlDevice::FillFixedState(const std::vector<VertexElement>&)
{
    FixedState& state = *m_fixedFilling;
    state = FixedState{};
    const Matrix& view = m_transforms[TS_VIEW];
    for (uint32_t i = 0; i < kFixedBlendMatrices; ++i)
    {
        const Matrix worldView = Multiply(m_transforms[TS_WORLD + i], view);
        StoreMatrix(worldView, state.worldView[i]);
        StoreMatrix(NormalMatrix(worldView), state.normalMatrix[i]);
    }
    StoreMatrix(m_transforms[TS_PROJECTION], state.projection);
    // World-space planes moved into eye space, where the generated program has its positions: a
    // plane p meets a point x v in eye space as inverse(v) p.
    const uint32_t planes = ActiveClipPlanes();
    if (planes != 0)
    {
        const Matrix inverse = Inverse(view);
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
        {
            if ((planes >> i & 1u) == 0)
            {
                continue;
            }
            for (int r = 0; r < 4; ++r)
            {
                float sum = 0.0f;
                for (int c = 0; c < 4; ++c)
                {
                    sum += inverse.m[r][c] * m_clipPlanes[i][c];
                }
                state.eyeClipPlane[i][r] = sum;
            }
        }
    }
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
    {
        StoreMatrix(m_transforms[TS_TEXTURE0 + stage], state.textureMatrix[stage]);
        ColorToFloats(m_stageStates[stage][TSS_CONSTANT], state.stageConstant[stage]);
        for (uint32_t i = 0; i < 4; ++i)
        {
            state.bumpMatrix[stage][i] = BitsFloat(m_stageStates[stage][TSS_BUMPENVMAT00 + i]);
        }
        state.bumpLuminance[stage][0] = BitsFloat(m_stageStates[stage][TSS_BUMPENVLSCALE]);
        state.bumpLuminance[stage][1] = BitsFloat(m_stageStates[stage][TSS_BUMPENVLOFFSET]);
    }
    uint32_t slot = 0;
    for (const auto& [index, light] : m_lights)
    {
        if (!light.enabled || slot == kFixedLights)
        {
            continue;
        }
        const Light& l = light.light;
        ColorValueToFloats(l.diffuse, state.lightDiffuse[slot]);
        ColorValueToFloats(l.specular, state.lightSpecular[slot]);
        ColorValueToFloats(l.ambient, state.lightAmbient[slot]);
        const float p[3] = {l.position.x, l.position.y, l.position.z};
        const float d[3] = {l.direction.x, l.direction.y, l.direction.z};
        float dir[3];
        for (int c = 0; c < 3; ++c)
        {
            state.lightPosition[slot][c] =
                p[0] * view.m[0][c] + p[1] * view.m[1][c] + p[2] * view.m[2][c] + view.m[3][c];
            dir[c] = d[0] * view.m[0][c] + d[1] * view.m[1][c] + d[2] * view.m[2][c];
        }
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (int c = 0; c < 3; ++c)
        {
            state.lightDirection[slot][c] = length > 0.0f ? dir[c] / length : 0.0f;
        }
        state.lightAttenuation[slot][0] = l.attenuation0;
        state.lightAttenuation[slot][1] = l.attenuation1;
        state.lightAttenuation[slot][2] = l.attenuation2;
        state.lightAttenuation[slot][3] = l.range;
        state.lightSpot[slot][0] = std::cos(l.theta * 0.5f);
        state.lightSpot[slot][1] = std::cos(l.phi * 0.5f);
        state.lightSpot[slot][2] = l.falloff;
        ++slot;
    }
    ColorValueToFloats(m_material.diffuse, state.materialDiffuse);
    ColorValueToFloats(m_material.ambient, state.materialAmbient);
    ColorValueToFloats(m_material.specular, state.materialSpecular);
    ColorValueToFloats(m_material.emissive, state.materialEmissive);
    ColorToFloats(m_renderStates[RS_AMBIENT], state.globalAmbient);
    ColorToFloats(m_renderStates[RS_FOGCOLOR], state.fogColor);
    state.fogParams[0] = BitsFloat(m_renderStates[RS_FOGSTART]);
    state.fogParams[1] = BitsFloat(m_renderStates[RS_FOGEND]);
    state.fogParams[2] = BitsFloat(m_renderStates[RS_FOGDENSITY]);
    ColorToFloats(m_renderStates[RS_TEXTUREFACTOR], state.textureFactor);
    state.viewport[0] = static_cast<float>(m_viewport.x);
    state.viewport[1] = static_cast<float>(m_viewport.y);
    state.viewport[2] = static_cast<float>(std::max(m_viewport.width, 1u));
    state.viewport[3] = static_cast<float>(std::max(m_viewport.height, 1u));
    state.pointParams[0] = BitsFloat(m_renderStates[RS_POINTSIZE]);
    state.pointParams[1] = BitsFloat(m_renderStates[RS_POINTSIZE_MIN]);
    state.pointParams[2] = std::min(BitsFloat(m_renderStates[RS_POINTSIZE_MAX]), m_caps.maxPointSize);
    state.pointScale[0] = BitsFloat(m_renderStates[RS_POINTSCALE_A]);
    state.pointScale[1] = BitsFloat(m_renderStates[RS_POINTSCALE_B]);
    state.pointScale[2] = BitsFloat(m_renderStates[RS_POINTSCALE_C]);
    state.pointScale[3] = static_cast<float>(m_viewport.height);
    state.misc[0] = m_material.power;
    state.misc[1] = static_cast<float>(m_renderStates[RS_ALPHAREF] & 0xFF);
    m_fixedDirty = false;
    ++m_stats.fixedFills;
    // States set back and forth between draws often leave the block as the buffer holds it; a new
    // buffer store would make the driver copy the constants of both stages again.
    if (m_fixedUploadedValid && std::memcmp(&state, m_fixedUploaded.get(), sizeof(FixedState)) == 0)
    {
        return;
    }
    glBindBuffer(GL_UNIFORM_BUFFER, m_fixedBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedState), &state, GL_STREAM_DRAW);
    std::swap(m_fixedUploaded, m_fixedFilling);
    m_fixedUploadedValid = true;
    ++m_stats.fixedUploads;
}

GlProgram* GlDevice::SelectProgram(const std::vector<VertexElement>& elements)
{
    const uint32_t* rs = m_renderStates;
    FixedVertexKey vk{};
    FixedPixelKey pk{};
    // Kept between draws so that building the key does not allocate once warm.
    std::string& key = m_programKey;
    key.clear();
    // Stages in use: up to the first disabled colour operation.
    uint32_t activeStages = 0;
    while (activeStages < kFixedStages && m_stageStates[activeStages][TSS_COLOROP] != 1)
    {
        ++activeStages;
    }
    const bool fogOn = rs[RS_FOGENABLE] != 0;
    const uint32_t tableFog = fogOn ? (rs[RS_FOGTABLEMODE] & 3) : 0;
    const uint32_t vertexFog = fogOn && tableFog == 0 ? (rs[RS_FOGVERTEXMODE] & 3) : 0;
    // The fog factor a translated vertex program writes, if it writes one.
    std::string programFogName;
    // Per coordinate set, the wrapping of a translated vertex program's output (empty: none).
    std::vector<uint8_t> programWraps;
    if (m_vertexShader != nullptr)
    {
        for (const ShaderVarying& varying : m_vertexShader->varyings)
        {
            if (varying.output && varying.usage == kDeviceUsageFog)
            {
                programFogName = varying.glslName;
            }
        }
    }
    if (m_vertexShader == nullptr)
    {
        for (const VertexElement& e : elements)
        {
            if (e.usage == kDeviceUsagePositionT)
            {
                vk.positionT = 1;
            }
            else if (e.usage == kDeviceUsageNormal && e.usageIndex == 0)
            {
                vk.hasNormal = 1;
            }
            else if (e.usage == kDeviceUsageColor && e.usageIndex == 0)
            {
                vk.hasColor0 = 1;
            }
            else if (e.usage == kDeviceUsageColor && e.usageIndex == 1)
            {
                vk.hasColor1 = 1;
            }
            else if (e.usage == kDeviceUsageTexCoord && e.usageIndex < 8)
            {
                vk.texCoordSize[e.usageIndex] = DeclTypeComponents(e.type);
            }
            else if (e.usage == kDeviceUsagePSize && e.usageIndex == 0)
            {
                vk.hasPointSize = 1;
            }
        }
        vk.pointScale = rs[RS_POINTSCALEENABLE] != 0;
        const uint32_t blend = rs[RS_VERTEXBLEND];
        vk.blendWeights = blend >= 1 && blend <= 3 && !vk.positionT ? static_cast<uint8_t>(blend) : 0;
        // Indexed blending needs the vertex's indices; with no weights (VBF_0WEIGHTS) one matrix.
        if (rs[RS_INDEXEDVERTEXBLENDENABLE] != 0 && !vk.positionT &&
            ((blend >= 1 && blend <= 3) || blend == 256) && m_caps.maxVertexBlendMatrixIndex > 0)
        {
            for (const VertexElement& e : elements)
            {
                if (e.usage == kDeviceUsageBlendIndices && e.usageIndex == 0)
                {
                    vk.indexedBlend = e.type == kDeclTypeColor ? 2 : 1;
                }
            }
        }
        vk.lighting = rs[RS_LIGHTING] != 0 && !vk.positionT;
        if (vk.lighting)
        {
            vk.normalizeNormals = rs[RS_NORMALIZENORMALS] != 0;
            vk.localViewer = rs[RS_LOCALVIEWER] != 0;
            vk.specular = rs[RS_SPECULARENABLE] != 0;
            auto source = [&](uint32_t state) -> uint8_t
            {
                if (rs[RS_COLORVERTEX] == 0)
                {
                    return 0;
                }
                const uint32_t value = rs[state];
                if (value == 1 && vk.hasColor0)
                {
                    return 1;
                }
                if (value == 2 && vk.hasColor1)
                {
                    return 2;
                }
                return 0;
            };
            vk.diffuseSource = source(RS_DIFFUSEMATERIALSOURCE);
            vk.specularSource = source(RS_SPECULARMATERIALSOURCE);
            vk.ambientSource = source(RS_AMBIENTMATERIALSOURCE);
            vk.emissiveSource = source(RS_EMISSIVEMATERIALSOURCE);
            for (const auto& [index, light] : m_lights)
            {
                if (light.enabled && vk.lightCount < kFixedLights)
                {
                    vk.lightType[vk.lightCount++] = static_cast<uint8_t>(light.light.type);
                }
            }
        }
        vk.vertexFog = static_cast<uint8_t>(vertexFog);
        vk.rangeFog = rs[RS_RANGEFOGENABLE] != 0;
        vk.fogFromSpecular = fogOn && tableFog == 0 && vertexFog == 0;
        vk.flat = rs[RS_SHADEMODE] == 1;
        uint32_t coordStages = activeStages;
        if (m_pixelShader != nullptr)
        {
            vk.toProgram = 1;
            vk.flat = 0;
            coordStages = 0;
            for (const ShaderVarying& varying : m_pixelShader->varyings)
            {
                if (!varying.output && varying.usage == kDeviceUsageTexCoord &&
                    varying.usageIndex < kFixedStages)
                {
                    coordStages = std::max<uint32_t>(coordStages, varying.usageIndex + 1u);
                }
            }
        }
        for (uint32_t stage = 0; stage < coordStages; ++stage)
        {
            const uint32_t tci = m_stageStates[stage][TSS_TEXCOORDINDEX];
            vk.texGen[stage] = static_cast<uint8_t>(std::min<uint32_t>(tci >> 16, 4));
            vk.texIndex[stage] = static_cast<uint8_t>(tci & 7);
            vk.texTransform[stage] =
                static_cast<uint8_t>(m_stageStates[stage][TSS_TEXTURETRANSFORMFLAGS] & 0xFF);
            vk.stageUsed[stage] = 1;
            // Wrapping belongs to the coordinate set a stage reads, and shows only across triangles
            // and lines.
            if ((m_drawingTriangles || m_drawingLines) && vk.texGen[stage] == 0)
            {
                const uint32_t set = tci & 0xF;
                const uint32_t wrap = rs[set < 8 ? RS_WRAP0 + set : RS_WRAP8 + (set - 8)];
                vk.wrap[stage] = static_cast<uint8_t>(wrap & 0xF);
                vk.wrapLines = m_drawingLines && vk.wrap[stage] != 0 ? 1 : vk.wrapLines;
            }
        }
        key.append("F");
        key.append(reinterpret_cast<const char*>(&vk), sizeof(vk));
    }
    else
    {
        key.append("V");
        key.append(std::to_string(m_vertexShader->id));
        // Wrapping of the program's texture coordinates, as the sets it writes are numbered.
        if (m_drawingTriangles || m_drawingLines)
        {
            for (const ShaderVarying& varying : m_vertexShader->varyings)
            {
                if (varying.output && varying.usage == kDeviceUsageTexCoord && varying.usageIndex < 16)
                {
                    const uint32_t set = varying.usageIndex;
                    const uint32_t wrap = rs[set < 8 ? RS_WRAP0 + set : RS_WRAP8 + (set - 8)] & 0xF;
                    if (wrap != 0)
                    {
                        programWraps.resize(16, 0);
                        programWraps[set] = static_cast<uint8_t>(wrap);
                    }
                }
            }
            if (!programWraps.empty())
            {
                key.append(m_drawingLines ? "L" : "W");
                key.append(reinterpret_cast<const char*>(programWraps.data()), programWraps.size());
            }
        }
    }
    if (m_pixelShader == nullptr)
    {
        for (uint32_t stage = 0; stage < activeStages; ++stage)
        {
            const uint32_t* ts = m_stageStates[stage];
            FixedStageKey& sk = pk.stages[stage];
            sk.colorOp = static_cast<uint8_t>(ts[TSS_COLOROP]);
            sk.colorArg[0] = static_cast<uint8_t>(ts[TSS_COLORARG0]);
            sk.colorArg[1] = static_cast<uint8_t>(ts[TSS_COLORARG1]);
            sk.colorArg[2] = static_cast<uint8_t>(ts[TSS_COLORARG2]);
            sk.alphaOp = static_cast<uint8_t>(ts[TSS_ALPHAOP]);
            sk.alphaArg[0] = static_cast<uint8_t>(ts[TSS_ALPHAARG0]);
            sk.alphaArg[1] = static_cast<uint8_t>(ts[TSS_ALPHAARG1]);
            sk.alphaArg[2] = static_cast<uint8_t>(ts[TSS_ALPHAARG2]);
            sk.resultArg = static_cast<uint8_t>(ts[TSS_RESULTARG]);
            sk.texture = static_cast<uint8_t>(KindOf(m_textureStores[stage]));
            sk.srgbRead = m_samplerStates[stage][SAMP_SRGBTEXTURE] != 0;
            const uint32_t flags = ts[TSS_TEXTURETRANSFORMFLAGS];
            if ((flags & 256) != 0)
            {
                const uint32_t count = flags & 0xFF;
                sk.projected = static_cast<uint8_t>(count >= 1 && count <= 4 ? count : 4);
            }
        }
        if (activeStages < kFixedStages)
        {
            pk.stages[activeStages].colorOp = 1;
        }
        pk.alphaFunc = rs[RS_ALPHATESTENABLE] != 0 ? static_cast<uint8_t>(rs[RS_ALPHAFUNC]) : 8;
        pk.tableFog = static_cast<uint8_t>(tableFog);
        pk.vertexFog = fogOn && tableFog == 0;
        pk.specularAdd = rs[RS_SPECULARENABLE] != 0;
        pk.flat = rs[RS_SHADEMODE] == 1;
        pk.pointSprite = m_drawingPoints && rs[RS_POINTSPRITEENABLE] != 0;
        pk.srgbWrite = rs[RS_SRGBWRITEENABLE] != 0 && SrgbWritable(m_renderTargets[0]);
        if (m_vertexShader != nullptr)
        {
            pk.fromProgram = 1;
            pk.flat = 0;
            // Table fog reads the program's clip w; vertex fog, its fog output.
            pk.programFog = !programFogName.empty();
            pk.vertexFog = fogOn && tableFog == 0 && pk.programFog;
            for (const ShaderVarying& varying : m_vertexShader->varyings)
            {
                if (varying.output && varying.usage == kDeviceUsageColor && varying.usageIndex < 2)
                {
                    pk.colorsWritten |= static_cast<uint8_t>(1u << varying.usageIndex);
                }
                if (varying.output && varying.usage == kDeviceUsageTexCoord && varying.usageIndex < 8)
                {
                    pk.texCoordsWritten |= static_cast<uint8_t>(1u << varying.usageIndex);
                }
            }
        }
        key.append("F");
        key.append(reinterpret_cast<const char*>(&pk), sizeof(pk));
    }
    else
    {
        key.append("P");
        key.append(std::to_string(m_pixelShader->id));
    }
    // The fog the device appends to a pixel program below shader model 3, and the sRGB encoding
    // of its outputs.
    PixelProgramEnding ending;
    ending.fog = m_pixelShader != nullptr && m_pixelShader->fogAfter && fogOn;
    if (ending.fog)
    {
        ending.tableFog = static_cast<uint8_t>(tableFog);
        if (m_vertexShader == nullptr)
        {
            const std::string depthName = DefaultVaryingName(kDeviceUsageDepthVarying, 0);
            const std::string fogName = DefaultVaryingName(kDeviceUsageFog, 0);
            ending.declarations = "in float " + depthName + ";\nin float " + fogName + ";\n";
            ending.depth = tableFog != 0 ? depthName : std::string();
            ending.factor = tableFog == 0 ? fogName : std::string();
        }
        else
        {
            ending.depth = tableFog != 0 ? "1.0 / gl_FragCoord.w" : "";
            if (tableFog == 0 && !programFogName.empty())
            {
                ending.declarations = "in vec4 " + programFogName + ";\n";
                ending.factor = programFogName + ".x";
            }
        }
        key.append("f");
        key.append(std::to_string(tableFog));
        key.append(ending.factor);
    }
    if (m_pixelShader != nullptr && rs[RS_SRGBWRITEENABLE] != 0)
    {
        for (const ShaderVarying& varying : m_pixelShader->varyings)
        {
            if (varying.output && varying.usage == kDeviceUsageColor &&
                varying.usageIndex < kMaxRenderTargets && SrgbWritable(m_renderTargets[varying.usageIndex]))
            {
                ending.srgbTargets |= static_cast<uint8_t>(1u << varying.usageIndex);
            }
        }
        key.append("s");
        key.append(std::to_string(ending.srgbTargets));
    }
    // Vertex programs' samplers sit on the units after the stages'; the reads of those that read
    // sRGB are decoded by the program.
    std::vector<std::string> vertexSrgbSamplers;
    if (m_vertexShader != nullptr)
    {
        for (const ShaderConstantPlace& place : m_vertexShader->constants)
        {
            if (place.set != ConstantSet::Sampler)
            {
                continue;
            }
            for (uint32_t k = 0; k < place.registerCount && place.registerIndex + k < kVertexSamplers; ++k)
            {
                const uint32_t unit = kMaxTextureStages + place.registerIndex + k;
                if (m_samplerStates[unit][SAMP_SRGBTEXTURE] != 0)
                {
                    vertexSrgbSamplers.push_back(place.registerCount > 1
                                                     ? place.glslName + "[" + std::to_string(k) + "]"
                                                     : place.glslName);
                    key.append("v");
                    key.append(std::to_string(unit));
                }
            }
        }
    }
    if (m_pixelShader != nullptr)
    {
        // Texels of the samplers that read sRGB are decoded by the program.
        for (const ShaderConstantPlace& place : m_pixelShader->constants)
        {
            if (place.set != ConstantSet::Sampler)
            {
                continue;
            }
            for (uint32_t k = 0; k < place.registerCount && place.registerIndex + k < kMaxTextureStages; ++k)
            {
                if (m_samplerStates[place.registerIndex + k][SAMP_SRGBTEXTURE] != 0)
                {
                    ending.srgbSamplers.push_back(place.registerCount > 1
                                                      ? place.glslName + "[" + std::to_string(k) + "]"
                                                      : place.glslName);
                    key.append("r");
                    key.append(std::to_string(place.registerIndex + k));
                }
            }
        }
        // Across a point sprite every texture coordinate runs over the sprite.
        if (m_drawingPoints && rs[RS_POINTSPRITEENABLE] != 0)
        {
            for (const ShaderVarying& varying : m_pixelShader->varyings)
            {
                if (!varying.output && varying.usage == kDeviceUsageTexCoord)
                {
                    ending.spriteCoords.push_back(varying.glslName);
                }
            }
            key.append("p");
        }
    }

    auto found = m_programs.find(key);
    if (found != m_programs.end())
    {
        ++m_stats.programCacheHits;
        return found->second.get();
    }
    const VaryingNamer namer = DefaultVaryingName;
    std::string vertexText;
    std::string pixelText;
    std::string geometryText;
    std::string log;
    if (m_vertexShader == nullptr && NeedsWrapGeometry(vk))
    {
        // The vertex stage's varyings take other names, which the geometry stage passes on.
        const VaryingNamer inner = [](uint8_t usage, uint8_t usageIndex)
        { return kRenamedVaryingPrefix + DefaultVaryingName(usage, usageIndex); };
        vertexText = GenerateFixedVertexShader(vk, inner);
        geometryText = GenerateWrapGeometryShader(vk, inner, namer);
    }
    else if (m_vertexShader == nullptr)
    {
        vertexText = GenerateFixedVertexShader(vk, namer);
    }
    uint32_t vertexShader = 0;
    if (m_vertexShader != nullptr && !programWraps.empty())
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
                    v.wrap = static_cast<uint8_t>(programWraps[varying.usageIndex]);
                }
                varyings.push_back(std::move(v));
            }
        }
        geometryText = GenerateWrapGeometryShader(varyings, m_drawingLines);
        if (m_vertexShader->Compile(log))
        {
            vertexShader = m_vertexShader->CompileVertexForm(vertexSrgbSamplers, true, log);
        }
        if (vertexShader == 0)
        {
            m_lastShaderLog = log;
            return nullptr;
        }
    }
    else if (m_vertexShader != nullptr)
    {
        if (!m_vertexShader->Compile(log))
        {
            m_lastShaderLog = log;
            return nullptr;
        }
        vertexShader = m_vertexShader->glShader;
        if (!vertexSrgbSamplers.empty())
        {
            vertexShader = m_vertexShader->CompileVertexForm(vertexSrgbSamplers, false, log);
            if (vertexShader == 0)
            {
                m_context->AddMessage(true, "vertex program decoding sRGB failed: " + log);
                m_lastShaderLog = log;
                return nullptr;
            }
        }
    }
    uint32_t pixelShader = 0;
    if (m_pixelShader == nullptr)
    {
        // The fog factor keeps the name the vertex program gave it.
        const VaryingNamer pixelNamer = programFogName.empty()
                                            ? namer
                                            : VaryingNamer(
                                                  [&programFogName](uint8_t usage, uint8_t usageIndex) {
                                                      return usage == kDeviceUsageFog
                                                                 ? programFogName
                                                                 : DefaultVaryingName(usage, usageIndex);
                                                  });
        pixelText = GenerateFixedPixelShader(pk, pixelNamer);
    }
    else if (!m_pixelShader->Compile(log))
    {
        m_lastShaderLog = log;
        return nullptr;
    }
    else if (ending.fog || ending.srgbTargets != 0 || !ending.srgbSamplers.empty() ||
             !ending.spriteCoords.empty())
    {
        pixelShader = m_pixelShader->CompileEnding(ending, log);
        if (pixelShader == 0)
        {
            m_context->AddMessage(true, "pixel program with the device's ending failed: " + log);
            m_lastShaderLog = log;
            return nullptr;
        }
    }
    else
    {
        pixelShader = m_pixelShader->glShader;
    }
    std::unique_ptr<GlProgram> program =
        GlProgram::Build(vertexText, pixelText, log, vertexShader, pixelShader, geometryText);

    if (program == nullptr)
    {
        // A generated program that does not build is our fault; a translated one is the caller's.
        m_context->AddMessage(m_vertexShader == nullptr && m_pixelShader == nullptr,
                              "program build failed: " + log);
        m_lastShaderLog = log;
        return nullptr;
    }
    ++m_stats.programsLinked;
    glUseProgram(program->GetName());
    if (m_vertexShader == nullptr)
    {
        program->inputs.assign(std::begin(kFixedInputs), std::end(kFixedInputs));
    }
    if (m_pixelShader == nullptr)
    {
        for (uint32_t stage = 0; stage < kFixedStages; ++stage)
        {
            const GLint location = glGetUniformLocation(program->GetName(), FixedSamplerName(stage).c_str());
            if (location >= 0)
            {
                glUniform1i(location, static_cast<GLint>(stage));
                program->units[stage] = static_cast<TextureKind>(pk.stages[stage].texture);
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
            const GLuint block = glGetUniformBlockIndex(program->GetName(), code->blockName.c_str());
            if (block != GL_INVALID_INDEX)
            {
                glUniformBlockBinding(program->GetName(), block,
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
                const std::string name =
                    place.registerCount > 1 ? place.glslName + "[" + std::to_string(k) + "]" : place.glslName;
                const GLint location = glGetUniformLocation(program->GetName(), name.c_str());
                if (location >= 0)
                {
                    glUniform1i(location, static_cast<GLint>(first + place.registerIndex + k));
                    program->units[first + place.registerIndex + k] = place.samplerKind;
                }
            }
        }
        if (code->vertex)
        {
            program->inputs.clear();
            uint32_t integerLocations = 0;
            GLint attributes = 0;
            glGetProgramiv(program->GetName(), GL_ACTIVE_ATTRIBUTES, &attributes);
            for (GLint a = 0; a < attributes; ++a)
            {
                char name[256];
                GLsizei length = 0;
                GLint size = 0;
                GLenum type = 0;
                glGetActiveAttrib(program->GetName(), static_cast<GLuint>(a), sizeof(name), &length, &size,
                                  &type, name);
                const bool integer = type == GL_INT || type == GL_INT_VEC2 || type == GL_INT_VEC3 ||
                                     type == GL_INT_VEC4 || type == GL_UNSIGNED_INT ||
                                     type == GL_UNSIGNED_INT_VEC2 || type == GL_UNSIGNED_INT_VEC3 ||
                                     type == GL_UNSIGNED_INT_VEC4;
                const GLint location = integer ? glGetAttribLocation(program->GetName(), name) : -1;
                if (location >= 0 && location < 32)
                {
                    integerLocations |= 1u << location;
                }
            }
            for (const ShaderVarying& varying : code->varyings)
            {
                if (!varying.output)
                {
                    const bool integer =
                        varying.location < 32 && (integerLocations >> varying.location & 1u) != 0;
                    program->inputs.push_back({varying.location, varying.usage, varying.usageIndex, integer});
                }
            }
            // The translated program's own clip adjustment stays off: the wrapper does it.
            const GLint adjust = glGetUniformLocation(program->GetName(), "qm_ClipAdjust");
            if (adjust >= 0)
            {
                glUniform4f(adjust, 0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    program->vertexCode = m_vertexShader;
    program->pixelCode = m_pixelShader;
    program->programPointSize = m_vertexShader == nullptr || m_vertexShader->WritesPointSize();
    for (uint32_t unit = 0; unit < kMaxSamplerUnits; ++unit)
    {
        if (program->units[unit] != TextureKind::None)
        {
            program->sampledUnits |= 1u << unit;
        }
    }

    m_currentProgram = nullptr;
    GlProgram* result = program.get();
    m_programs.emplace(std::move(key), std::move(program));
    return result;
}

bool GlDevice::VertexInputsAsSet(const GlProgram& program, const std::vector<VertexElement>& elements)
{
    const VertexInputsSet& set = m_vertexInputsSet;
    // Two programs of one vertex stage, alternating between draws, read the same inputs.
    const auto sameInputs = [&]
    {
        return set.program == &program ||
               (set.program != nullptr && set.program->inputs.size() == program.inputs.size() &&
                std::memcmp(set.program->inputs.data(), program.inputs.data(),
                            program.inputs.size() * sizeof(ProgramInput)) == 0);
    };
    if (!sameInputs() || set.elements.size() != elements.size() ||
        (!elements.empty() &&
         std::memcmp(set.elements.data(), elements.data(), elements.size() * sizeof(VertexElement)) != 0))
    {
        return false;
    }
    for (const BoundStream& bound : set.streams)
    {
        const Stream& stream = m_streams[bound.index];
        if (stream.buffer == nullptr)
        {
            return false;
        }
        GlBufferData& data = stream.buffer->GetData();
        const uint32_t current = data.NameIfCurrent();
        if (current == 0 || current != bound.name || data.GetSerial() != bound.buffer ||
            stream.offset != bound.offset || stream.stride != bound.stride)
        {
            return false;
        }
    }
    return true;
}

bool GlDevice::BindVertexInputs(const GlProgram& program, const std::vector<VertexElement>& elements,
                                uint32_t)
{
    // Each shape may bring a declaration of its own; one of the same elements over the same
    // streams needs nothing new.
    if (VertexInputsAsSet(program, elements))
    {
        return true;
    }
    GlCommandQueue::FlushThread();
    m_vertexInputsSet.program = nullptr;
    m_vertexInputsSet.streams.clear();
    uint32_t enabled = 0;
    for (const ProgramInput& input : program.inputs)
    {
        const VertexElement* match = nullptr;
        for (const VertexElement& e : elements)
        {
            const uint8_t usage = e.usage == kDeviceUsagePositionT ? kDeviceUsagePosition : e.usage;
            if (usage == input.usage && e.usageIndex == input.usageIndex)
            {
                match = &e;
                break;
            }
        }
        if (match == nullptr)
        {
            continue;
        }
        Stream& stream = m_streams[match->stream];
        if (stream.buffer == nullptr)
        {
            return false;
        }
        AttributeFormat format;
        DeclTypeFormat(match->type, format);
        GlBufferData& data = stream.buffer->GetData();
        const uintptr_t offset = static_cast<uintptr_t>(stream.offset) + match->offset;
        const bool integer = input.integer && format.size != GL_BGRA && format.normalized == GL_FALSE &&
                             format.type != GL_FLOAT && format.type != GL_HALF_FLOAT;
        BoundAttribute& bound = m_boundAttributes[input.location];
        const uint32_t current = data.NameIfCurrent();
        if (current == 0 || bound.buffer != data.GetSerial() || bound.name != current ||
            bound.stride != stream.stride || bound.offset != offset || bound.type != match->type ||
            bound.integer != integer)
        {
            const uint32_t name = data.Bind(GL_ARRAY_BUFFER);
            if (integer)
            {
                glVertexAttribIPointer(input.location, format.size, format.type,
                                       static_cast<GLsizei>(stream.stride),
                                       reinterpret_cast<const void*>(offset));
            }
            else
            {
                glVertexAttribPointer(input.location, format.size, format.type, format.normalized,
                                      static_cast<GLsizei>(stream.stride),
                                      reinterpret_cast<const void*>(offset));
            }
            bound = BoundAttribute{data.GetSerial(), name, stream.stride, offset, match->type, integer};
            ++m_stats.attributeSetups;
        }
        enabled |= 1u << input.location;
        const auto seen = [&](const BoundStream& known) { return known.index == match->stream; };
        if (std::none_of(m_vertexInputsSet.streams.begin(), m_vertexInputsSet.streams.end(), seen))
        {
            m_vertexInputsSet.streams.push_back(
                BoundStream{match->stream, data.GetSerial(), bound.name, stream.offset, stream.stride});
        }
    }
    for (uint32_t location = 0; location < 16; ++location)
    {
        const uint32_t bit = 1u << location;
        if ((enabled & bit) != 0)
        {
            if ((m_enabledAttributes & bit) == 0)
            {
                glEnableVertexAttribArray(location);
            }
            continue;
        }
        if ((m_enabledAttributes & bit) != 0)
        {
            glDisableVertexAttribArray(location);
        }
        // A disabled input reads the constant value, which draws from an array may have changed.
        if ((m_defaultedAttributes & bit) == 0)
        {
            glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
            m_defaultedAttributes |= bit;
        }
    }
    m_enabledAttributes = enabled;
    m_defaultedAttributes &= ~enabled;
    m_vertexInputsSet.program = &program;
    m_vertexInputsSet.elements = elements;
    return true;
}

void GlDevice::UploadConstants(GlProgram& program)
{
    struct StageFiles
    {
        const GlShaderCode* code;
        Constants* files;
        uint32_t buffer;
        uint32_t binding;
    };
    const StageFiles stages[2] = {
        {program.vertexCode, &m_vertexConstants, m_vertexConstantBuffer, kVertexBlockBinding},
        {program.pixelCode, &m_pixelConstants, m_pixelConstantBuffer, kPixelBlockBinding}};
    for (const StageFiles& stage : stages)
    {
        if (stage.code == nullptr || stage.code->blockSize == 0)
        {
            continue;
        }
        // The block is refilled only when a register or the program changed.
        if (stage.files->dirty || stage.files->uploadedFor != stage.code->id)
        {
            std::vector<uint8_t>& block = stage.files->filling;
            block.assign(stage.code->blockSize, 0);
            for (const ShaderConstantPlace& place : stage.code->constants)
            {
                for (uint32_t k = 0; k < place.registerCount; ++k)
                {
                    const uint32_t reg = place.registerIndex + k;
                    uint8_t* target =
                        block.data() + place.blockOffset + static_cast<size_t>(k) * place.blockStride;
                    for (uint32_t c = 0; c < place.copyBytes / 4u; ++c)
                    {
                        // Each 4-byte component converted from its register file to the member's form.
                        float asFloat = 0.0f;
                        int32_t asInt = 0;
                        switch (place.set)
                        {
                        case ConstantSet::Float4:
                            asFloat = stage.files->floats[static_cast<size_t>(reg) * 4 + c];
                            asInt = static_cast<int32_t>(std::clamp(asFloat, -2147483648.0f, 2147483520.0f));
                            break;
                        case ConstantSet::Int4:
                            asInt = stage.files->ints[static_cast<size_t>(reg) * 4 + c];
                            asFloat = static_cast<float>(asInt);
                            break;
                        case ConstantSet::Bool:
                            asInt = stage.files->bools[reg] != 0 ? 1 : 0;
                            asFloat = static_cast<float>(asInt);
                            break;
                        default:
                            continue;
                        }
                        if (place.blockScalar == 0)
                        {
                            std::memcpy(target + c * 4, &asFloat, 4);
                        }
                        else
                        {
                            const int32_t value =
                                place.blockScalar == 2
                                    ? ((place.set == ConstantSet::Float4 ? asFloat != 0.0f : asInt != 0) ? 1
                                                                                                         : 0)
                                    : asInt;
                            std::memcpy(target + c * 4, &value, 4);
                        }
                    }
                }
            }
            // Draws that rewrite the same values leave the buffer alone: a new buffer store makes the
            // driver take a fresh copy of the whole stage state for the next draw.
            if (block != stage.files->block)
            {
                GlCommandQueue::FlushThread();
                glBindBuffer(GL_UNIFORM_BUFFER, stage.buffer);
                glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(block.size()), block.data(),
                             GL_STREAM_DRAW);
                stage.files->block.swap(block);
                ++m_stats.constantUploads;
            }
            stage.files->dirty = false;
            stage.files->uploadedFor = stage.code->id;
        }
        BindUniformBuffer(stage.binding, stage.buffer);
    }
    if (program.GetAlphaTestLocation() >= 0)
    {
        const bool test = m_renderStates[RS_ALPHATESTENABLE] != 0;
        const float function = test ? static_cast<float>(m_renderStates[RS_ALPHAFUNC]) : 0.0f;
        const float reference = static_cast<float>(m_renderStates[RS_ALPHAREF] & 0xFF) / 255.0f;
        if (!program.alphaTestKnown || program.alphaTestSent[0] != function ||
            program.alphaTestSent[1] != reference)
        {
            GlCommandQueue::FlushThread();
            glUniform4f(program.GetAlphaTestLocation(), function, reference, 0.0f, 0.0f);
            program.alphaTestSent[0] = function;
            program.alphaTestSent[1] = reference;
            program.alphaTestKnown = true;
        }
    }
}

bool GlDevice::PrepareDraw(uint32_t baseVertex, uint32_t mode)
{
    // Draws keep the queue filling: only calls made outside it send it first.
    m_context->EnsureCurrent();
    m_shared->Drain();
    const bool triangles = mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
    const bool points = mode == GL_POINTS;
    const bool lines = mode == GL_LINES || mode == GL_LINE_STRIP;
    if (points != m_drawingPoints)
    {
        // Only sprites make the program depend on drawing points.
        m_drawingPoints = points;
        if (m_renderStates[RS_POINTSPRITEENABLE] != 0)
        {
            ProgramStatesChanged();
        }
    }
    if (triangles != m_drawingTriangles || lines != m_drawingLines)
    {
        // Only wrapping makes the program depend on the primitive.
        m_drawingTriangles = triangles;
        m_drawingLines = lines;
        for (uint32_t set = 0; set < 16; ++set)
        {
            if (m_renderStates[set < 8 ? RS_WRAP0 + set : RS_WRAP8 + (set - 8)] != 0)
            {
                ProgramStatesChanged();
                break;
            }
        }
    }
    const std::vector<VertexElement>& elements = CurrentElements();
    if (elements.empty())
    {
        return false;
    }
    if (!BindTargets())
    {
        return false;
    }
    // The program follows from the states, which draws often leave as they were.
    GlProgram* program = m_currentProgram;
    if (m_programDirty || program == nullptr)
    {
        ++m_stats.programSelections;
        // Shader ids are never reused, unlike a released shader's address.
        const uint32_t vertexShader = m_vertexShader != nullptr ? m_vertexShader->id : 0;
        const uint32_t pixelShader = m_pixelShader != nullptr ? m_pixelShader->id : 0;
        program = RecentProgramFor(vertexShader, pixelShader);
        if (program != nullptr)
        {
            ++m_stats.recentProgramHits;
        }
        else
        {
            GlCommandQueue::FlushThread();
            program = SelectProgram(elements);
            if (program == nullptr)
            {
                return false;
            }
            m_recentPrograms[m_nextRecentProgram] =
                RecentProgram{m_programStates, m_textureKinds, vertexShader, pixelShader, program};
            m_nextRecentProgram = (m_nextRecentProgram + 1) % kRecentPrograms;
        }
        m_programDirty = false;
    }
    else
    {
        ++m_stats.programCacheHits;
    }
    if (program != m_currentProgram)
    {
        GlCommandQueue::FlushThread();
        glUseProgram(program->GetName());
        m_currentProgram = program;
        // Generated vertex stages give each point its size, and so do translated ones with a PSIZE
        // output; other translated ones take the state's.
        const int8_t programSize = program->programPointSize ? 1 : 0;
        if (programSize != m_programPointSize)
        {
            if (programSize != 0)
            {
                glEnable(GL_PROGRAM_POINT_SIZE);
            }
            else
            {
                glDisable(GL_PROGRAM_POINT_SIZE);
            }
            m_programPointSize = programSize;
        }
    }
    if (m_rasterDirty)
    {
        ApplyRasterState();
    }
    if (program->GetFixupLocation() >= 0)
    {
        const float w = 1.0f / static_cast<float>(std::max(m_viewport.width, 1u));
        const float h = 1.0f / static_cast<float>(std::max(m_viewport.height, 1u));
        if (!program->fixupKnown || program->fixupSent[0] != w || program->fixupSent[1] != h)
        {
            GlCommandQueue::FlushThread();
            glUniform4f(program->GetFixupLocation(), w, h, 0.0f, 0.0f);
            program->fixupSent[0] = w;
            program->fixupSent[1] = h;
            program->fixupKnown = true;
        }
    }
    if (program->GetPointLimitsLocation() >= 0)
    {
        const float least = BitsFloat(m_renderStates[RS_POINTSIZE_MIN]);
        const float most = std::min(BitsFloat(m_renderStates[RS_POINTSIZE_MAX]), m_caps.maxPointSize);
        if (program->pointLimitsSent[0] != least || program->pointLimitsSent[1] != most)
        {
            GlCommandQueue::FlushThread();
            glUniform4f(program->GetPointLimitsLocation(), least, most, 0.0f, 0.0f);
            program->pointLimitsSent[0] = least;
            program->pointLimitsSent[1] = most;
        }
    }
    if (program->GetClipPlaneLocation() >= 0 && program->clipPlanesSent != m_clipPlaneSerial)
    {
        GlCommandQueue::FlushThread();
        float planes[kMaxClipPlanes][4] = {};
        const uint32_t active = ActiveClipPlanes();
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
        {
            if ((active >> i & 1u) != 0)
            {
                std::memcpy(planes[i], m_clipPlanes[i], sizeof(planes[i]));
            }
        }
        glUniform4fv(program->GetClipPlaneLocation(), static_cast<GLsizei>(kMaxClipPlanes), &planes[0][0]);
        program->clipPlanesSent = m_clipPlaneSerial;
    }
    if (program->UsesFixedBlock())
    {
        if (m_fixedDirty)
        {
            GlCommandQueue::FlushThread();
            FillFixedState(elements);
        }
        BindUniformBuffer(kFixedBlockBinding, m_fixedBuffer);
    }
    if (program->UsesPalette())
    {
        if (m_paletteDirty)
        {
            auto palette = std::make_unique<FixedPalette>();
            const Matrix& view = m_transforms[TS_VIEW];
            for (uint32_t i = 0; i < kFixedPaletteMatrices; ++i)
            {
                const Matrix worldView = Multiply(m_transforms[TS_WORLD + i], view);
                StoreMatrix(worldView, palette->worldView[i]);
                StoreMatrix(NormalMatrix(worldView), palette->normalMatrix[i]);
            }
            GlCommandQueue::FlushThread();
            glBindBuffer(GL_UNIFORM_BUFFER, m_paletteBuffer);
            glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedPalette), palette.get(), GL_STREAM_DRAW);
            m_paletteDirty = false;
            ++m_stats.fixedUploads;
        }
        BindUniformBuffer(kPaletteBlockBinding, m_paletteBuffer);
    }
    UploadConstants(*program);
    ApplySamplers(*program);
    if (!m_vertexArrayBound)
    {
        GlCommandQueue::FlushThread();
        glBindVertexArray(m_vertexArray);
        m_vertexArrayBound = true;
    }
    return BindVertexInputs(*program, elements, baseVertex);
}

Result GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    GLenum mode = 0;
    GLsizei count = 0;
    if (!PrimitiveVertices(type, primitiveCount, mode, count) || !m_inScene)
    {
        return kErrorInvalidCall;
    }
    if (IsLost() || primitiveCount == 0)
    {
        return kOk;
    }
    if (!PrepareDraw(0, mode))
    {
        return kErrorInvalidCall;
    }
    m_queue.DrawArrays(mode, static_cast<GLint>(startVertex), count);
    MarkTargetsRendered();
    ++m_stats.draws;
    // Held draws report their errors through the debug messages as they are sent.
    if (m_queue.IsEmpty())
    {
        m_context->CheckErrors("DrawPrimitive");
    }
    return kOk;
}

Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t, uint32_t,
                                      uint32_t startIndex, uint32_t primitiveCount)
{
    GLenum mode = 0;
    GLsizei count = 0;
    if (!PrimitiveVertices(type, primitiveCount, mode, count) || !m_inScene || m_indices == nullptr)
    {
        return kErrorInvalidCall;
    }
    if (IsLost() || primitiveCount == 0)
    {
        return kOk;
    }
    GlBufferData& indices = m_indices->GetData();
    const uint32_t indexSize = indices.GetDesc().format == FMT_INDEX32 ? 4 : 2;
    if ((static_cast<uint64_t>(startIndex) + static_cast<uint64_t>(count)) * indexSize >
        indices.GetDesc().size)
    {
        return kErrorInvalidCall;
    }
    if (!PrepareDraw(static_cast<uint32_t>(baseVertex), mode))
    {
        return kErrorInvalidCall;
    }
    // The element buffer is the device's vertex array's state. Another buffer object is bound
    // whatever its name (a deleted buffer's name may come back); the same one again only when the
    // contents changed since. Small index buffers are ranges of a shared buffer object, which
    // draws of other shapes then find bound.
    const uint32_t current = indices.NameIfCurrent();
    if (current == 0)
    {
        GlCommandQueue::FlushThread();
        m_boundIndexName = indices.Prepare(GL_ELEMENT_ARRAY_BUFFER);
        m_boundIndices = indices.GetBindSerial();
        ++m_stats.elementBufferBinds;
    }
    else if (indices.GetBindSerial() != m_boundIndices || current != m_boundIndexName)
    {
        GlCommandQueue::FlushThread();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, current);
        m_boundIndexName = current;
        m_boundIndices = indices.GetBindSerial();
        ++m_stats.elementBufferBinds;
    }
    const uintptr_t first = indices.GetOffset() + static_cast<uintptr_t>(startIndex) * indexSize;
    m_queue.DrawElements(mode, count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, first,
                         baseVertex);
    MarkTargetsRendered();
    ++m_stats.draws;
    // Held draws report their errors through the debug messages as they are sent.
    if (m_queue.IsEmpty())
    {
        m_context->CheckErrors("DrawIndexedPrimitive");
    }
    return kOk;
}

} // namespace plat::d3d9
