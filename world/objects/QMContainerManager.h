// The container manager: what the server puts into containers (0x25, 0x3C), the container
// windows with their sounds, the windows that close when the player walks away, the containers
// reopened after login, and the container queries (topmost container, the player's backpack and
// its two other worn containers). The contents live in each container's component. One
// process-wide instance, created by the handler registration and kept for the program's life.
#pragma once

#include "net/core/QMNetMessage.h"
#include "world/objects/ObjectServices.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QMObjectComponentContainer;

// The sound a container window with this gump plays when it opens or closes; 0 for none.
uint32_t ContainerSound(bool open, uint32_t gumpId);

class QMContainerManager final : public IContainerQueries
{
public:
    static constexpr float kReopenPeriod = 1.0f;
    static constexpr int32_t kCloseRange = 2;
    static constexpr uint32_t kReplacingGump = 48;
    static constexpr uint16_t kAllSlots = 0xFFFF;
    static constexpr uint16_t kAllSlotsShown = 125;

    // Binds 0x25 and 0x3C on the game connection and arms the reopen timer. The two script
    // functions are registered by whoever owns the interface's script host.
    void RegisterHandlers();

    std::shared_ptr<QMObjectComponentContainer> GetContainerComponent(uint64_t id);
    uint64_t GetTopmostContainer(uint64_t id, bool useWearer) override;
    bool IsInPlayerBackpack(uint64_t id);
    bool IsInPlayerLayer20Container(uint64_t id);
    bool IsInPlayerLayer12Container(uint64_t id);
    uint64_t GetPlayerBackpackId();
    uint64_t GetPlayerLayer20Id();
    uint64_t GetPlayerLayer12Id();

    void AddItemToContainer(uint64_t itemId, uint64_t containerId, uint32_t type, uint32_t hue, int32_t x,
                            int32_t y, int32_t z, uint32_t gridIndex, uint16_t amount);
    void OpenContainer(uint64_t containerId, uint32_t gumpId, uint16_t slotCount);
    void CloseContainer(uint64_t containerId);
    void CloseContainerWindow(uint64_t containerId) override;
    void CloseDistantContainers();
    void Update(float elapsed);
    void AddToReopenList(const std::vector<uint64_t>& ids);
    // The open containers inside the player's backpack, outer ones first.
    void CollectOpenBackpackContainers(std::vector<uint64_t>& out);

    void OnAddItemToContainer(QMNetMessageReceivePtr message);
    void OnContainerContents(QMNetMessageReceivePtr message);

    // The script functions' answers. A script number becomes an id by truncation to a signed
    // 32-bit value, whose sign fills the high word.
    static uint64_t ScriptObjectId(double number);
    // The object's container id as a signed 32-bit value; 0 for unknown objects and objects in
    // no container.
    int32_t GetParentContainerOf(uint64_t id);

    bool IsOpen(uint64_t containerId) const;
    size_t GetOpenCount() const { return m_openContainers.size(); }
    size_t GetCloseQueueSize() const { return m_closeQueue.size(); }
    const std::vector<uint64_t>& GetReopenList() const { return m_reopenList; }

private:
    bool IsInPlayerLayerContainer(uint64_t id, int32_t layer);
    uint64_t GetPlayerLayerId(int32_t layer);
    void PublishContainer(uint64_t containerId);

    std::map<uint32_t, bool> m_openContainers;
    std::map<uint32_t, bool> m_closeQueue;
    std::vector<uint64_t> m_reopenList;
    float m_reopenTimer = 0.0f;
};

// The process-wide manager, installed as the objects' container queries.
QMContainerManager* CreateContainerManager();
QMContainerManager* GetContainerManager();
void DestroyContainerManager();
