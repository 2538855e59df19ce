// Building and merging the Corvel shader descriptions.
#include "render/shaderlib/CorvelShaderDescriptions.h"

void MergeShaderVersionRanges(NiShaderRequirements& into, const NiShaderRequirements& from)
{
    for (const uint32_t range : {kShaderRangeVertex, kShaderRangePixel, kShaderRangeUser})
    {
        // An empty range (minimum above maximum) adds nothing.
        if (from.GetMinVersion(range) <= from.GetMaxVersion(range))
        {
            into.AddVersion(range, from.GetMinVersion(range));
            into.AddVersion(range, from.GetMaxVersion(range));
        }
    }
}

void CorvelShaderDesc::SetUserInterfaceText(const char* text)
{
    m_bHasUserInterfaceText = text != nullptr && *text != '\0';
    m_kUserInterfaceText = m_bHasUserInterfaceText ? text : "";
}

void CorvelShaderDesc::AddImplementation(CorvelImplementationDesc* implementation)
{
    if (implementation == nullptr)
    {
        return;
    }
    MergeShaderVersionRanges(*this, *implementation);
    SetFlags(implementation->GetFlags());
    SetFirstValue(implementation->GetFirstValue());
    SetSecondValue(implementation->GetSecondValue());
    m_kImplementations.emplace_back(implementation);
}

void CorvelShaderDesc::AddTextureAttribute(const char* name, const char* text, uint32_t map,
                                           const char* defaultText)
{
    m_kAttributes.push_back({name != nullptr ? name : "", text != nullptr ? text : "", map,
                             defaultText != nullptr ? defaultText : ""});
}
