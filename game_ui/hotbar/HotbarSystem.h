// The player's hotbars: numbered bars of numbered slots, each holding one user action, and per
// slot an optional key binding that runs it. Publishes the bars to the scripts under
// SystemData.Hotbar, saves them into the character settings and rebuilds them from there. Hotbar
// 1 has pages: its bindings run the slot twelve further per page. A process-wide singleton that
// lives from the interface's start to its shutdown. Main thread only.
#pragma once

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/hotbar/HotbarNeighbours.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

class QMNetMessageReceive;
class TiXmlElement;

namespace qm_hotbar
{
class HotbarSystem
{
public:
    using SlotMap = std::map<uint32_t, qm_actions::UserActionPtr>;
    using BindingMap = std::map<uint32_t, HotbarKeyBinding>;

    // Slots that carry a key binding's texts and a saved binding.
    static constexpr uint32_t kBoundSlots = 12;

    // The general command's sub-commands it handles.
    static constexpr uint16_t kHighlightSpellIconCommand = 0x25;
    static constexpr uint16_t kBandageDelayCommand = 0x31;

    HotbarSystem() = default;
    HotbarSystem(const HotbarSystem&) = delete;
    HotbarSystem& operator=(const HotbarSystem&) = delete;
    // Unbinds its sub-commands, which hold it.
    ~HotbarSystem();

    // The target-type constants and the scripts' cursor variables, hotbar 1, the script
    // functions, the general command's sub-commands.
    void RegisterHandlers();

    // Spell id and flag: the highlighted or unhighlighted spell for the scripts, with its event.
    void OnHighlightSpellIcon(std::shared_ptr<QMNetMessageReceive> message);
    // Kind, item graphic and time: a bandage's delay for the scripts, with its event.
    void OnBandageDelay(std::shared_ptr<QMNetMessageReceive> message);

    // The hotbar exists and is empty (its bindings stay), its texts cleared; its id is published
    // with the next PublishPendingHotbarIds (once a frame), so that a script registering hotbars
    // in a loop does not rewrite the whole id list for each one.
    void CreateHotbar(uint32_t hotbarId);
    // The hotbar and its script variables are gone; ids and bindings are left alone.
    void DeleteHotbar(uint32_t hotbarId);
    const qm_actions::UserActionPtr& GetItem(uint32_t hotbarId, uint32_t slot) const;
    // Creates the hotbar's entry when absent, publishing nothing.
    void SetItem(uint32_t hotbarId, uint32_t slot, qm_actions::UserActionPtr action);
    void ClearItem(uint32_t hotbarId, uint32_t slot);
    // True when the slot's action went to the user-action registry: the slot holds one and its
    // "Hotbar<id>Button<slot>Disabled" window is not showing.
    bool ExecuteItem(uint32_t hotbarId, uint32_t slot);
    // Whether the slot's action applies a bandage, the item whose delay the server reports:
    // bandaging oneself or the target, or using a bandage by its graphic or as a carried item.
    bool IsBandageItem(uint32_t hotbarId, uint32_t slot) const;

    void SetBinding(const HotbarKeyBinding& binding, uint32_t hotbarId, uint32_t slot);
    void RemoveBinding(uint32_t hotbarId, uint32_t slot);
    // The first equal binding in ascending hotbar, then slot.
    bool FindBinding(const HotbarKeyBinding& binding, uint32_t& hotbarId, uint32_t& slot) const;
    // Runs the bound slot, shifted by the static page on hotbar 1.
    void ExecuteBinding(const HotbarKeyBinding& binding);
    // F1 to F12 on hotbar 1's slots 1 to 12, with their texts published.
    void SetDefaultBindings();
    void PublishHotbarIds();
    // Publishes the ids when a hotbar was registered since they were last published.
    void PublishPendingHotbarIds();

    // Rebuilds from the character settings' "Hotbars" element / appends one "Hotbar" per bar.
    void Load(const TiXmlElement& hotbars);
    void Save(TiXmlElement& hotbars) const;
    // One hotbar's "Keybindings" into the binding table and the texts / from the texts.
    void LoadBindings(const TiXmlElement& keybindings, uint32_t hotbarId);
    void SaveBindings(TiXmlElement& keybindings, uint32_t hotbarId) const;

    // When play ends (after the save): bindings and hotbars gone, hotbar 1 made anew. The page
    // stays.
    void Reset();
    // Both tables emptied; the script variables are left.
    void Clear();

    void SetStaticPage(int32_t page) { m_staticPage = page; }
    int32_t GetStaticPage() const { return m_staticPage; }
    const std::map<uint32_t, SlotMap>& GetHotbars() const { return m_hotbars; }
    const std::map<uint32_t, BindingMap>& GetBindings() const { return m_bindings; }

private:
    std::map<uint32_t, SlotMap> m_hotbars;
    std::map<uint32_t, BindingMap> m_bindings;
    int32_t m_staticPage = 1;
    bool m_commandsBound = false;
    bool m_idsPending = false;
};

// The process-wide hotbar system; null before the interface starts and after it shuts down.
HotbarSystem* GetHotbarSystem();
// Makes the system when there is none.
HotbarSystem& CreateHotbarSystem();
// Empties and destroys the system.
void DestroyHotbarSystem();
} // namespace qm_hotbar
