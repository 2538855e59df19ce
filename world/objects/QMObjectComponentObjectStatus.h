// The status components (type 5): the abstract base and the item status. Items carry an item
// status, mobiles a mobile status and the player a player status (QMObjectComponentMobileStatus.h).
#pragma once

#include "world/objects/IQMObjectComponent.h"

#include <string>

enum StatusKind : int32_t
{
    kStatusItem = 0,
    kStatusMobile = 1,
    kStatusPlayer = 2,
};

class QMObjectComponentObjectStatus : public IQMObjectComponent
{
public:
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override { return true; }
    int32_t GetType() const override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}
    virtual int32_t GetStatusKind() const = 0;

protected:
    std::weak_ptr<IQMObject> m_owner;
};

class QMObjectComponentItemStatus final : public QMObjectComponentObjectStatus
{
public:
    int32_t GetStatusKind() const override { return kStatusItem; }

    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value) { m_value = value; }
    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }

private:
    uint32_t m_value = 0;
    std::u16string m_text;
};
