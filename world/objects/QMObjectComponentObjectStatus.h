// The abstract base of the status components (type 5): items carry an item status, mobiles a
// mobile status and the player a player status.
#pragma once

#include "world/objects/IQMObjectComponent.h"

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
    QMObjectComponentObjectStatus* AsObjectStatus() override { return this; }
    virtual int32_t GetStatusKind() const = 0;

protected:
    std::weak_ptr<IQMObject> m_owner;
};
