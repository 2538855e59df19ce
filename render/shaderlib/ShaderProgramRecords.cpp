// The record check reads the record's code as a shader blob, so that a record is refused for the
// same reasons whether it comes from the compiler or from a file.
#include "render/shaderlib/ShaderProgramRecords.h"

#include "core/text/StringCompare.h"
#include "platform/d3dx/HlslTranslator.h"
#include "platform/d3dx/ShaderBlob.h"
#include "render/shaderlib/ShaderTargets.h"

#include <zlib.h>

namespace shaderlib
{

namespace
{

int32_t KindOf(plat::d3dx::RegisterSet set)
{
    switch (set)
    {
    case plat::d3dx::RegisterSet::Bool:
        return kShaderConstantBool;
    case plat::d3dx::RegisterSet::Int4:
        return kShaderConstantIntVector;
    case plat::d3dx::RegisterSet::Float4:
        return kShaderConstantFloatVector;
    case plat::d3dx::RegisterSet::Sampler:
        return kShaderConstantSampler;
    }
    return 0;
}

uint32_t RegisterFileSize(const plat::d3dx::ProfileLimits& limits, int32_t kind)
{
    switch (kind)
    {
    case kShaderConstantBool:
        return limits.boolRegisters;
    case kShaderConstantIntVector:
        return limits.intRegisters;
    case kShaderConstantFloatVector:
        return limits.floatRegisters;
    case kShaderConstantSampler:
        return limits.samplers;
    default:
        return 0;
    }
}

std::string_view WithoutDollar(std::string_view name)
{
    return !name.empty() && name.front() == '$' ? name.substr(1) : name;
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
        {
            return false;
        }
    }
    return true;
}

uint32_t HashProgramRecord(const uint8_t* record, size_t size)
{
    static const Bytef kZeroIndex[4] = {0, 0, 0, 0};
    uLong hash = adler32(0, kZeroIndex, size < 4 ? static_cast<uInt>(size) : 4u);
    if (size > 4)
    {
        hash = adler32(hash, record + 4, static_cast<uInt>(size - 4));
    }
    return static_cast<uint32_t>(hash);
}

bool CheckProgramRecord(const uint8_t* record, size_t size, int32_t targetKind,
                        const std::vector<ShaderConstantInfo>& names)
{
    if (record == nullptr || size < kRecordHeaderBytes)
    {
        return false;
    }
    const uint32_t codeSize = ReadU16(record + 4);
    const uint32_t constantCount = record[6];
    const uint32_t target = record[7];
    if (codeSize == 0 || size != kRecordHeaderBytes + 3 * constantCount + codeSize)
    {
        return false;
    }
    if (target >= kShaderTargetCount || ShaderTargetTable[target].kind != targetKind)
    {
        return false;
    }
    const uint8_t* code = record + kRecordHeaderBytes + 3 * constantCount;
    plat::d3dx::ShaderBlob blob;
    if (!plat::d3dx::ReadShaderBlob(code, codeSize, blob) ||
        blob.translatorVersion != plat::d3dx::kTranslatorVersion ||
        static_cast<uint32_t>(blob.profile) != target ||
        blob.stage != (targetKind == kShaderKindPixel ? plat::d3dx::ShaderStage::Pixel
                                                      : plat::d3dx::ShaderStage::Vertex))
    {
        return false;
    }
    const plat::d3dx::ProfileLimits limits = plat::d3dx::GetProfileLimits(blob.profile);
    for (uint32_t i = 0; i < constantCount; ++i)
    {
        const uint8_t* entry = record + kRecordHeaderBytes + 3 * i;
        const uint32_t id = entry[0];
        const uint32_t first = entry[1];
        const uint32_t count = entry[2];
        if (id >= names.size() || count == 0 || count > names[id].registerCount)
        {
            return false;
        }
        const ShaderConstantInfo& info = names[id];
        if (first + count > RegisterFileSize(limits, info.kind))
        {
            return false;
        }
        bool found = false;
        for (const plat::d3dx::BlobConstant& constant : blob.constants)
        {
            if (KindOf(constant.registerSet) == info.kind && constant.registerIndex == first &&
                constant.registerCount == count && EqualNoCase(WithoutDollar(constant.name), info.name))
            {
                found = true;
                break;
            }
        }
        if (!found)
        {
            return false;
        }
    }
    return true;
}

} // namespace shaderlib
