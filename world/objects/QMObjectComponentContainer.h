// The contents of a container object (type 2): the ids of the objects directly inside, in the
// order they arrived. Adding and removing keep each item's container id, the user actions'
// by-type index and the container's window texture in step; the contents die with the container.
#pragma once

#include "world/objects/IQMObjectComponent.h"

#include <string>
#include <vector>

class QMObjectComponentContainer final : public IQMObjectComponent
{
public:
    QMObjectComponentContainer() = default;

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    // Closes the container's window and deletes everything inside.
    bool Detach() override;
    int32_t GetType() const override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}

    void AddItem(uint64_t itemId);
    void RemoveItem(uint64_t itemId);
    void RemoveAllItems();
    bool Contains(uint64_t itemId) const;
    // False for missing items and for what the definition hides inside containers.
    bool IsVisibleContent(uint64_t itemId) const;
    void CollectVisibleContents(std::vector<uint64_t>& out) const;
    // The first visible bandage inside; 0 when none.
    uint64_t FindBandage() const;
    bool IsPlayerBackpack() const;
    bool IsPlayerBankBox() const;
    void SetGumpId(uint32_t gumpId) { m_gumpId = gumpId; }
    uint32_t GetGumpId() const { return m_gumpId; }

    const std::vector<uint64_t>& GetContents() const { return m_contents; }
    void SetOpened(bool opened) { m_opened = opened; }
    bool IsOpened() const { return m_opened; }
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    uint64_t GetOwnerId() const { return m_ownerId; }

private:
    bool IsPlayerLayer(int32_t layer) const;

    std::vector<uint64_t> m_contents;
    bool m_opened = false;
    std::string m_title;
    std::weak_ptr<IQMObject> m_owner;
    uint64_t m_ownerId = 0;
    uint32_t m_gumpId = 0;
};
