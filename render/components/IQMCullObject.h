// The second base of animated graphics components and effect instances: the world view keeps
// them in a list and asks each once per update whether its nodes are hidden by the roof cut-off.
#pragma once

class IQMCullObject
{
public:
    virtual ~IQMCullObject() = default;
    virtual void UpdateCulling() = 0;

    // The list link, kept by the list's owner under its critical section.
    IQMCullObject* m_pkCullNext = nullptr;
    IQMCullObject* m_pkCullPrevious = nullptr;
};
