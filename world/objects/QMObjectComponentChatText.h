// The chat text an object says, for the windows that show it (the Chat mini-model). Nothing in
// the object model attaches one yet.
#pragma once

#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectComponent.h"
#include "world/objects/ObjectTypes.h"

#include <string>

class QMObjectComponentChatText final : public IQMObjectComponent
{
public:
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return true;
    }
    bool Detach() override
    {
        m_owner.reset();
        return true;
    }
    int32_t GetType() const override { return kComponentChatText; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}

    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }

private:
    std::weak_ptr<IQMObject> m_owner;
    std::u16string m_text;
};
