-- The hotbar window: hotbar 1's twelve slots as an action button group. Each slot shows its
-- action's icon and the short text of its key; a click runs the slot, a dropped action or item
-- fills it, pressing a slot and moving the pointer drags its action away, a right click empties
-- it. A slot whose action cannot run under the current targeting mode is dimmed (its "Disabled"
-- window, which also keeps the game from running it). The server's notices outline the slots
-- of a spell and start the cooldown of the slots holding a bandage.
Hotbar = {}
Hotbar.Id = 1
Hotbar.Name = "Hotbar1"
Hotbar.Slots = 12
-- Slots change through the scripts, the drag slot, the character settings and the keys, not all
-- of which raise an event: the window looks at its slots this often (seconds).
Hotbar.RefreshInterval = 0.2
Hotbar.SinceRefresh = 0
-- The slot under the pointer, or nil.
Hotbar.Over = nil
-- Set while a slot's own release handled a drop, so the release that follows does not drop again.
Hotbar.ReleaseHandled = false
-- What each slot shows, by slot: { icon, text }, to set the group's parts only on a change.
Hotbar.Shown = {}
-- Spell ids the server asked to outline.
Hotbar.Outlined = {}

function Hotbar.Button(slot)
    return Hotbar.Name .. "Button" .. slot
end

function Hotbar.Initialize()
    Hotbar.Shown = {}
    Hotbar.Outlined = {}
    Hotbar.Over = nil
    for slot = 1, Hotbar.Slots do
        local button = Hotbar.Button(slot)
        WindowSetId(button, slot)
        WindowSetTintColor(button .. "Highlight", 255, 210, 80)
        WindowSetShowing(button .. "Highlight", false)
        WindowSetTintColor(button .. "Disabled", 0, 0, 0)
        WindowSetAlpha(button .. "Disabled", 0.6)
        WindowSetShowing(button .. "Disabled", false)
    end
    local events = SystemData.Events
    WindowRegisterEventHandler(Hotbar.Name, events.UPDATE_ACTION_ITEM, "Hotbar.OnActionItem")
    WindowRegisterEventHandler(Hotbar.Name, events.HOTBAR_HIGHLIGHT_SPELL_ICON, "Hotbar.OnHighlightSpell")
    WindowRegisterEventHandler(Hotbar.Name, events.HOTBAR_UNHIGHLIGHT_SPELL_ICON, "Hotbar.OnUnhighlightSpell")
    WindowRegisterEventHandler(Hotbar.Name, events.OBJECT_DELAY_TIME, "Hotbar.OnBandageDelay")
    WindowRegisterEventHandler(Hotbar.Name, events.L_BUTTON_UP_PROCESSED, "Hotbar.OnAnyRelease")
    WindowRegisterEventHandler(Hotbar.Name, events.USER_SETTINGS_UPDATED, "Hotbar.Refresh")
    WindowRegisterEventHandler(Hotbar.Name, events.CHARACTER_SETTINGS_UPDATED, "Hotbar.Refresh")
    Hotbar.Refresh()
end

function Hotbar.Shutdown()
    Hotbar.Shown = {}
    Hotbar.Over = nil
end

function Hotbar.Update(elapsed)
    Hotbar.SinceRefresh = Hotbar.SinceRefresh + elapsed
    if Hotbar.SinceRefresh >= Hotbar.RefreshInterval then
        Hotbar.Refresh()
    end
end

-- The short text of the slot's key ("F1", "M3"); empty when the slot has no key.
function Hotbar.KeyText(slot)
    local bar = SystemData.Hotbar ~= nil and SystemData.Hotbar[Hotbar.Id] or nil
    local texts = bar ~= nil and bar.BindingDisplayStrings or nil
    local text = texts ~= nil and texts[slot] or nil
    if text == nil then
        return towstring("")
    end
    return towstring(text)
end

-- The slot's action type and id; nil when the slot is empty.
function Hotbar.Action(slot)
    if not HotbarHasItem(Hotbar.Id, slot) then
        return nil
    end
    return UserActionGetType(Hotbar.Id, slot, 0), UserActionGetId(Hotbar.Id, slot, 0)
end

function Hotbar.ShowSlot(slot)
    local button = Hotbar.Button(slot)
    local kind, id = Hotbar.Action(slot)
    local icon = 0
    local runnable = true
    if kind ~= nil then
        icon = UserActionGetIconId(Hotbar.Id, slot, 0) or 0
        runnable = UserActionIsTargetModeCompat(Hotbar.Id, slot, 0) ~= false
    end
    local text = Hotbar.KeyText(slot)
    local shown = Hotbar.Shown[slot]
    if shown == nil or shown.icon ~= icon then
        ActionButtonGroupSetIcon(Hotbar.Name, slot, icon)
    end
    if shown == nil or shown.text ~= text then
        ActionButtonGroupSetText(Hotbar.Name, slot, text)
    end
    Hotbar.Shown[slot] = { icon = icon, text = text }
    if WindowGetShowing(button .. "Disabled") == runnable then
        WindowSetShowing(button .. "Disabled", not runnable)
    end
    local outlined = kind == SystemData.UserAction.TYPE_SPELL and Hotbar.Outlined[id] == true
    if WindowGetShowing(button .. "Highlight") ~= outlined then
        WindowSetShowing(button .. "Highlight", outlined)
    end
end

function Hotbar.Refresh()
    Hotbar.SinceRefresh = 0
    for slot = 1, Hotbar.Slots do
        Hotbar.ShowSlot(slot)
    end
end

-- The slot of the button whose handler runs.
function Hotbar.ActiveSlot()
    return WindowGetId(SystemData.ActiveWindow.name)
end

function Hotbar.IsDragging()
    return SystemData.DragItem.DragType ~= SystemData.DragItem.TYPE_NONE
end

-- Whatever is dragged goes into the slot; an action the slot held is dragged on in its place.
function Hotbar.Drop(slot)
    DragSlotDropAction(Hotbar.Id, slot, 0)
    Hotbar.Refresh()
end

-- A press on a filled slot may become a drag of its action once the pointer moves.
function Hotbar.OnSlotDown()
    local slot = Hotbar.ActiveSlot()
    if not Hotbar.IsDragging() and HotbarHasItem(Hotbar.Id, slot) then
        DragSlotSetExistingActionMouseClickData(Hotbar.Id, slot, 0)
    end
end

-- A click on a slot (a button hears only a release over itself): what is dragged (picked up
-- before, and carried here) lands in the slot; with nothing dragged the slot runs.
function Hotbar.OnSlotUp()
    local slot = Hotbar.ActiveSlot()
    if Hotbar.IsDragging() then
        Hotbar.ReleaseHandled = true
        Hotbar.Drop(slot)
        return
    end
    HotbarExecuteItem(Hotbar.Id, slot)
end

-- A press elsewhere (another window's row, another slot) released over a slot: what it dragged
-- lands there.
function Hotbar.OnAnyRelease()
    local handled = Hotbar.ReleaseHandled
    Hotbar.ReleaseHandled = false
    if not handled and Hotbar.Over ~= nil and Hotbar.IsDragging() then
        Hotbar.Drop(Hotbar.Over)
    end
end

function Hotbar.OnSlotRightUp()
    if Hotbar.IsDragging() then
        return
    end
    local slot = Hotbar.ActiveSlot()
    HotbarClearItem(Hotbar.Id, slot)
    Hotbar.ShowSlot(slot)
end

function Hotbar.OnSlotOver()
    Hotbar.Over = Hotbar.ActiveSlot()
end

function Hotbar.OnSlotOverEnd()
    if Hotbar.Over == Hotbar.ActiveSlot() then
        Hotbar.Over = nil
    end
end

-- A slot's action was dragged away.
function Hotbar.OnActionItem()
    if SystemData.UpdateActionItem.hotbarId == Hotbar.Id then
        Hotbar.Refresh()
    end
end

function Hotbar.OnHighlightSpell()
    Hotbar.Outlined[SystemData.HotbarSystem.HighlightSpellIconInput.highlightSpellID] = true
    Hotbar.Refresh()
end

function Hotbar.OnUnhighlightSpell()
    Hotbar.Outlined[SystemData.HotbarSystem.UnhighlightSpellIconInput.highlightSpellID] = nil
    Hotbar.Refresh()
end

-- The server's bandage delay (seconds) runs on every slot holding a bandage.
function Hotbar.OnBandageDelay()
    local time = SystemData.Hotbar.BandageDelay.time
    for slot = 1, Hotbar.Slots do
        if HotbarIsBandageItem(Hotbar.Id, slot) then
            CooldownDisplaySetCooldown(Hotbar.Button(slot) .. "Cooldown", time, time)
        end
    end
end
