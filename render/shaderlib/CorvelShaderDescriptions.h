// What the Corvel shader library tells tools about its shaders: one description per shader with its
// implementations, texture attributes and the user-interface text of its ".maxui" file.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiShaderRequirements.h"

#include <cstdint>
#include <string>
#include <vector>

// Version ranges of a requirement record.
constexpr uint32_t kShaderRangeVertex = 0;
constexpr uint32_t kShaderRangePixel = 2;
constexpr uint32_t kShaderRangeUser = 3;

// An implementation: name, text, requirement flags, version ranges; the first value is the
// numeric hint and the second the following integer setting.
using CorvelImplementationDesc = NiShaderRequirements;

class CorvelShaderDesc : public NiShaderRequirements
{
public:
    struct TextureAttribute
    {
        std::string name;
        std::string text;
        uint32_t map = 0;
        std::string defaultText;
    };

    // Copies the text; none or empty clears it. The text is kept as read, never interpreted.
    void SetUserInterfaceText(const char* text);
    const std::string& GetUserInterfaceText() const { return m_kUserInterfaceText; }
    bool HasUserInterfaceText() const { return m_bHasUserInterfaceText; }

    // Merges the implementation's ranges, flags, hint and setting into this description and
    // appends it.
    void AddImplementation(CorvelImplementationDesc* implementation);
    uint32_t GetImplementationCount() const { return static_cast<uint32_t>(m_kImplementations.size()); }
    CorvelImplementationDesc* GetImplementation(uint32_t index) const
    {
        return index < m_kImplementations.size()
                   ? static_cast<CorvelImplementationDesc*>(m_kImplementations[index])
                   : nullptr;
    }

    void AddTextureAttribute(const char* name, const char* text, uint32_t map, const char* defaultText);
    const std::vector<TextureAttribute>& GetTextureAttributes() const { return m_kAttributes; }

private:
    std::string m_kUserInterfaceText;
    bool m_bHasUserInterfaceText = false;
    std::vector<NiShaderRequirementsPtr> m_kImplementations;
    std::vector<TextureAttribute> m_kAttributes;
};

NiSmartPointer(CorvelShaderDesc);

// Adds a description's vertex, pixel and user ranges to another record (both ends of each).
void MergeShaderVersionRanges(NiShaderRequirements& into, const NiShaderRequirements& from);
