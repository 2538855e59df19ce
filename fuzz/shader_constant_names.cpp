// Fuzzes the shader-constant name look-ups with names as shader files give them: any bytes, any
// length, row suffixes or not.
#include "engine/core/NiInit.h"
#include "engine/core/NiShaderConstantNames.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;

    const std::string name(reinterpret_cast<const char*>(data), size);
    uint32_t mapping = 0;
    uint32_t rows = 4;
    if (NiShaderConstantNames::LookupPredefined(name.c_str(), mapping, rows))
    {
        NiFixedString canonical;
        (void)NiShaderConstantNames::GetPredefinedName(mapping, canonical);
        (void)NiShaderConstantNames::GetPredefinedType(mapping, rows);
    }
    (void)NiShaderConstantNames::GetPredefinedTypeByName(name.c_str());
    if (NiShaderConstantNames::LookupObject(name.c_str(), mapping))
    {
        (void)NiShaderConstantNames::GetObjectMappingInfo(mapping);
    }
    char base[NiShaderConstantNames::kMaxNameLength + 1];
    (void)NiShaderConstantNames::SplitRowSuffix(name.c_str(), base, rows);
    return 0;
}
