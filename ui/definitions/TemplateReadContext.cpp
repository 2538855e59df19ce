// The read context's registry choice and the nesting bound of the template readers.
#include "ui/definitions/TemplateReadContext.h"

#include "ui/definitions/DefinitionReading.h"
#include "ui/definitions/ResourceFactory.h"

namespace CorvUi
{
DefinitionRegistry& TemplateReadContext::Registry() const
{
    return registry ? *registry : GetDefinitionRegistry();
}

bool TemplateReadContext::TextureExists(const std::string& name) const
{
    if (textures != nullptr)
        return textures->HasTexture(name);
    return Registry().FindDefinition(name) != nullptr;
}

TemplateDepthScope::TemplateDepthScope(const TiXmlElement& element, TemplateReadContext& context)
    : m_context(context)
{
    ++m_context.depth;
    m_canReadChildren = m_context.depth < kMaxTemplateDepth;
    if (!m_canReadChildren && element.FirstChildElement())
    {
        const char* const name = element.Attribute("name");
        WriteUiLog(m_context.log, kUiLogFilterError,
                   "Error Loading XML Definition %s: element %s is nested %d deep; its children are not read",
                   name ? name : "", element.Value(), m_context.depth);
    }
}
} // namespace CorvUi
