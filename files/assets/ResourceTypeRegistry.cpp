// Handler stacks per resource type.
#include "files/assets/ResourceTypeRegistry.h"

ResourceTypeRegistry::ResourceTypeRegistry() : m_fallback(std::make_shared<BinaryAssetResourceType>()) {}

void ResourceTypeRegistry::Register(uint8_t typeId, std::shared_ptr<IResourceType> handler)
{
    auto& stack = m_stacks[typeId];
    if (!stack)
        stack = std::make_unique<std::deque<std::shared_ptr<IResourceType>>>();
    stack->push_back(std::move(handler));
}

IResourceType* ResourceTypeRegistry::Get(uint8_t typeId) const
{
    const auto& stack = m_stacks[typeId];
    if (stack && !stack->empty() && stack->back())
        return stack->back().get();
    return m_fallback.get();
}

size_t ResourceTypeRegistry::HandlerCount(uint8_t typeId) const
{
    const auto& stack = m_stacks[typeId];
    return stack ? stack->size() : 0;
}

bool ResourceTypeRegistry::DropRawTop(uint8_t typeId)
{
    auto& stack = m_stacks[typeId];
    if (!stack)
        return false;
    if (!stack->empty() && stack->back() && stack->back()->GetFormat() == kFormatRaw)
        stack->pop_back();
    return true;
}

void ResourceTypeRegistry::Clear()
{
    for (auto& stack : m_stacks)
        stack.reset();
}
