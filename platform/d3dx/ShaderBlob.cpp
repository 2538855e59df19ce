// Shader blob writer and validating reader. The reader takes every bound from the bytes present:
// a short field, a name running past the end, a GLSL stream that inflates to another length or a
// trailing byte all fail the read with a reason.
#include "platform/d3dx/ShaderBlob.h"

#include <zlib.h>

#include <cstring>

namespace plat::d3dx
{

namespace
{

class Writer
{
public:
    explicit Writer(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value)
    {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void Bytes(const void* data, size_t size)
    {
        const auto* begin = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), begin, begin + size);
    }
    void PatchU32(size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t>& m_bytes;
};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool U8(uint8_t& value)
    {
        if (Remaining() < 1)
        {
            return false;
        }
        value = m_data[m_offset++];
        return true;
    }
    bool U16(uint16_t& value)
    {
        if (Remaining() < 2)
        {
            return false;
        }
        value = static_cast<uint16_t>(m_data[m_offset] | (m_data[m_offset + 1] << 8));
        m_offset += 2;
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint16_t low = 0;
        uint16_t high = 0;
        if (Remaining() < 4)
        {
            return false;
        }
        U16(low);
        U16(high);
        value = low | (static_cast<uint32_t>(high) << 16);
        return true;
    }
    bool Name(std::string& value)
    {
        uint8_t length = 0;
        if (!U8(length) || Remaining() < length)
        {
            return false;
        }
        value.assign(reinterpret_cast<const char*>(m_data + m_offset), length);
        m_offset += length;
        return true;
    }
    bool Skip(size_t size, const uint8_t*& at)
    {
        if (Remaining() < size)
        {
            return false;
        }
        at = m_data + m_offset;
        m_offset += size;
        return true;
    }
    size_t Remaining() const { return m_size - m_offset; }
    const uint8_t* Here() const { return m_data + m_offset; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

bool Fail(std::string* error, const char* reason)
{
    if (error != nullptr)
    {
        *error = reason;
    }
    return false;
}

bool FitsName(const std::string& name)
{
    return name.size() <= 255;
}

} // namespace

bool WriteShaderBlob(const ShaderBlob& blob, std::vector<uint8_t>& bytes, std::string* error)
{
    bytes.clear();
    if (!IsValidShaderProfile(static_cast<uint8_t>(blob.profile)) ||
        GetShaderStage(blob.profile) != blob.stage)
    {
        return Fail(error, "the stage does not match the profile");
    }
    if (blob.constants.size() > 0xFFFF || blob.semantics.size() > 0xFFFF)
    {
        return Fail(error, "too many constants or semantics");
    }
    if (!FitsName(blob.blockName))
    {
        return Fail(error, "a name is longer than 255 bytes");
    }
    if (blob.glsl.size() > kMaxShaderBlobBytes * 64)
    {
        return Fail(error, "the GLSL text is too long");
    }

    Writer out(bytes);
    out.Bytes(kShaderBlobMagic, sizeof(kShaderBlobMagic));
    out.U16(kShaderBlobLayoutVersion);
    out.U8(static_cast<uint8_t>(blob.stage));
    out.U8(static_cast<uint8_t>(blob.profile));
    out.U16(blob.translatorVersion);
    out.U16(static_cast<uint16_t>(blob.constants.size()));
    out.U16(static_cast<uint16_t>(blob.semantics.size()));
    out.U16(0);
    out.U32(blob.blockSize);
    out.U32(static_cast<uint32_t>(blob.glsl.size()));
    const size_t deflatedSizeAt = out.Size();
    out.U32(0);
    out.U8(static_cast<uint8_t>(blob.blockName.size()));
    out.Bytes(blob.blockName.data(), blob.blockName.size());

    for (const BlobConstant& constant : blob.constants)
    {
        if (!FitsName(constant.name) || !FitsName(constant.glslName))
        {
            bytes.clear();
            return Fail(error, "a name is longer than 255 bytes");
        }
        out.U8(static_cast<uint8_t>(constant.name.size()));
        out.Bytes(constant.name.data(), constant.name.size());
        out.U8(static_cast<uint8_t>(constant.registerSet));
        out.U16(constant.registerIndex);
        out.U16(constant.registerCount);
        out.U8(static_cast<uint8_t>(constant.parameterClass));
        out.U8(static_cast<uint8_t>(constant.type));
        out.U8(constant.rows);
        out.U8(constant.columns);
        out.U16(constant.elements);
        out.U16(constant.structMembers);
        out.U32(constant.bytes);
        out.U32(constant.blockOffset);
        out.U16(constant.blockStride);
        out.U8(constant.copyBytes);
        out.U8(static_cast<uint8_t>(constant.blockScalar));
        out.U8(static_cast<uint8_t>(constant.glslName.size()));
        out.Bytes(constant.glslName.data(), constant.glslName.size());
    }
    for (const BlobSemantic& semantic : blob.semantics)
    {
        if (!FitsName(semantic.glslName))
        {
            bytes.clear();
            return Fail(error, "a name is longer than 255 bytes");
        }
        out.U8(static_cast<uint8_t>(semantic.direction));
        out.U8(static_cast<uint8_t>(semantic.usage));
        out.U8(semantic.usageIndex);
        out.U8(semantic.location);
        out.U8(static_cast<uint8_t>(semantic.glslName.size()));
        out.Bytes(semantic.glslName.data(), semantic.glslName.size());
    }

    uLongf deflatedSize = compressBound(static_cast<uLong>(blob.glsl.size()));
    const size_t streamAt = out.Size();
    bytes.resize(streamAt + deflatedSize);
    if (compress2(bytes.data() + streamAt, &deflatedSize, reinterpret_cast<const Bytef*>(blob.glsl.data()),
                  static_cast<uLong>(blob.glsl.size()), Z_BEST_COMPRESSION) != Z_OK)
    {
        bytes.clear();
        return Fail(error, "the GLSL text could not be deflated");
    }
    bytes.resize(streamAt + deflatedSize);
    out.PatchU32(deflatedSizeAt, static_cast<uint32_t>(deflatedSize));
    while (bytes.size() % 4 != 0)
    {
        bytes.push_back(0);
    }
    if (bytes.size() > kMaxShaderBlobBytes)
    {
        bytes.clear();
        return Fail(error, "the compiled program is larger than 65535 bytes");
    }
    // What is written must pass the one reader the devices use.
    ShaderBlob check;
    std::string reason;
    if (!ReadShaderBlob(bytes.data(), bytes.size(), check, &reason))
    {
        bytes.clear();
        if (error != nullptr)
        {
            *error = "the blob would not read back: " + reason;
        }
        return false;
    }
    return true;
}

bool ReadShaderBlob(const void* data, size_t size, ShaderBlob& blob, std::string* error)
{
    if (data == nullptr || !HasShaderBlobMagic(data, size))
    {
        return Fail(error, "not a shader blob");
    }
    if (size > kMaxShaderBlobBytes)
    {
        return Fail(error, "the blob is larger than 65535 bytes");
    }
    Reader in(static_cast<const uint8_t*>(data), size);
    const uint8_t* magic = nullptr;
    in.Skip(sizeof(kShaderBlobMagic), magic);

    uint16_t layoutVersion = 0;
    uint8_t stage = 0;
    uint8_t profile = 0;
    uint16_t constantCount = 0;
    uint16_t semanticCount = 0;
    uint16_t reserved = 0;
    uint32_t glslSize = 0;
    uint32_t deflatedSize = 0;
    if (!in.U16(layoutVersion) || !in.U8(stage) || !in.U8(profile) || !in.U16(blob.translatorVersion) ||
        !in.U16(constantCount) || !in.U16(semanticCount) || !in.U16(reserved) || !in.U32(blob.blockSize) ||
        !in.U32(glslSize) || !in.U32(deflatedSize) || !in.Name(blob.blockName))
    {
        return Fail(error, "the header is cut short");
    }
    if (layoutVersion != kShaderBlobLayoutVersion)
    {
        return Fail(error, "unknown blob layout version");
    }
    if (!IsValidShaderProfile(profile) || stage > 1 ||
        GetShaderStage(static_cast<ShaderProfile>(profile)) != static_cast<ShaderStage>(stage))
    {
        return Fail(error, "bad stage or profile");
    }
    blob.stage = static_cast<ShaderStage>(stage);
    blob.profile = static_cast<ShaderProfile>(profile);

    blob.constants.clear();
    blob.semantics.clear();
    // The smallest constant record is 27 bytes: no count may promise more records than fit.
    if (constantCount > in.Remaining() / 27)
    {
        return Fail(error, "the constant count exceeds the blob");
    }
    blob.constants.reserve(constantCount);
    for (uint16_t i = 0; i < constantCount; ++i)
    {
        BlobConstant constant;
        uint8_t registerSet = 0;
        uint8_t parameterClass = 0;
        uint8_t type = 0;
        uint8_t blockScalar = 0;
        if (!in.Name(constant.name) || !in.U8(registerSet) || !in.U16(constant.registerIndex) ||
            !in.U16(constant.registerCount) || !in.U8(parameterClass) || !in.U8(type) ||
            !in.U8(constant.rows) || !in.U8(constant.columns) || !in.U16(constant.elements) ||
            !in.U16(constant.structMembers) || !in.U32(constant.bytes) || !in.U32(constant.blockOffset) ||
            !in.U16(constant.blockStride) || !in.U8(constant.copyBytes) || !in.U8(blockScalar) ||
            !in.Name(constant.glslName))
        {
            return Fail(error, "a constant record is cut short");
        }
        if (registerSet > static_cast<uint8_t>(RegisterSet::Sampler) ||
            parameterClass > static_cast<uint8_t>(ParameterClass::Struct) ||
            type > static_cast<uint8_t>(ParameterType::SamplerCube) ||
            blockScalar > static_cast<uint8_t>(BlockScalar::Bool))
        {
            return Fail(error, "a constant has an unknown register set, class or type");
        }
        constant.registerSet = static_cast<RegisterSet>(registerSet);
        constant.parameterClass = static_cast<ParameterClass>(parameterClass);
        constant.type = static_cast<ParameterType>(type);
        constant.blockScalar = static_cast<BlockScalar>(blockScalar);
        if (constant.registerCount == 0 ||
            static_cast<uint32_t>(constant.registerIndex) + constant.registerCount > 0x10000u)
        {
            return Fail(error, "a constant's registers are out of range");
        }
        if (constant.registerSet != RegisterSet::Sampler)
        {
            // Every register's copy must stay inside the block the device allocates.
            const uint64_t last = static_cast<uint64_t>(constant.blockOffset) +
                                  static_cast<uint64_t>(constant.registerCount - 1) * constant.blockStride +
                                  constant.copyBytes;
            if (constant.copyBytes == 0 || constant.copyBytes > 16 || constant.copyBytes % 4 != 0 ||
                last > blob.blockSize)
            {
                return Fail(error, "a constant lies outside the uniform block");
            }
        }
        blob.constants.push_back(std::move(constant));
    }

    if (semanticCount > in.Remaining() / 5)
    {
        return Fail(error, "the semantic count exceeds the blob");
    }
    blob.semantics.reserve(semanticCount);
    for (uint16_t i = 0; i < semanticCount; ++i)
    {
        BlobSemantic semantic;
        uint8_t direction = 0;
        uint8_t usage = 0;
        if (!in.U8(direction) || !in.U8(usage) || !in.U8(semantic.usageIndex) || !in.U8(semantic.location) ||
            !in.Name(semantic.glslName))
        {
            return Fail(error, "a semantic record is cut short");
        }
        if (direction > 1 || usage > static_cast<uint8_t>(SemanticUsage::Sample))
        {
            return Fail(error, "a semantic has an unknown direction or usage");
        }
        semantic.direction = static_cast<SemanticDirection>(direction);
        semantic.usage = static_cast<SemanticUsage>(usage);
        blob.semantics.push_back(std::move(semantic));
    }

    const uint8_t* stream = nullptr;
    if (!in.Skip(deflatedSize, stream))
    {
        return Fail(error, "the GLSL stream is cut short");
    }
    if (in.Remaining() > 3)
    {
        return Fail(error, "bytes follow the GLSL stream");
    }
    for (const uint8_t* pad = in.Here(); pad != in.Here() + in.Remaining(); ++pad)
    {
        if (*pad != 0)
        {
            return Fail(error, "bytes follow the GLSL stream");
        }
    }
    // zlib's best ratio is about 1032:1; a stated length beyond that cannot be honest.
    if (glslSize > static_cast<uint64_t>(deflatedSize) * 1032 + 64)
    {
        return Fail(error, "the GLSL length does not match its stream");
    }
    blob.glsl.assign(glslSize, '\0');
    uLongf inflated = glslSize;
    const int status =
        uncompress(reinterpret_cast<Bytef*>(blob.glsl.data()), &inflated, stream, deflatedSize);
    if (status != Z_OK || inflated != glslSize)
    {
        return Fail(error, "the GLSL stream is damaged");
    }
    if (blob.glsl.find('\0') != std::string::npos)
    {
        return Fail(error, "the GLSL text holds a zero byte");
    }
    return true;
}

bool HasShaderBlobMagic(const void* data, size_t size)
{
    return data != nullptr && size >= sizeof(kShaderBlobMagic) &&
           std::memcmp(data, kShaderBlobMagic, sizeof(kShaderBlobMagic)) == 0;
}

bool IsDirect3DShaderBytecode(const void* data, size_t size)
{
    if (data == nullptr || size < 4)
    {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t token = bytes[0] | (bytes[1] << 8) | (static_cast<uint32_t>(bytes[2]) << 16) |
                           (static_cast<uint32_t>(bytes[3]) << 24);
    const uint32_t kind = token & 0xFFFF0000u;
    return kind == 0xFFFE0000u || kind == 0xFFFF0000u;
}

} // namespace plat::d3dx
