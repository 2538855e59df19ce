-- Paperdoll windows over the Paperdoll model, one per character: the character's picture, the
-- name of the worn item under the mouse and the list of worn items, whose names come from the
-- ObjectInfo model.
PaperdollWindow = {}
PaperdollWindow.Slots = 19
PaperdollWindow.Open = {}
-- Where the figure's anchor (the point under its feet) lies in the window, for enhanced and for
-- legacy pictures (which reach 180 left and 300 up of it, at twice their size).
PaperdollWindow.Anchor = { x = 395, y = 384 }
PaperdollWindow.LegacyAnchor = { x = 485, y = 364 }

local function MobileOf(name)
    return tonumber(string.match(name, "^PaperdollWindow(%d+)$"))
end

function PaperdollWindow.Initialize()
    local name = SystemData.ActiveWindow.name
    local id = MobileOf(name)
    if id == nil then
        return
    end
    local title = SystemData.Paperdoll.Name
    if SystemData.Paperdoll.Id ~= id or title == nil or wstring.len(title) == 0 then
        title = Skin.W("Paperdoll")
    end
    LabelSetText(name .. "Title", title)
    LabelSetText(name .. "Hover", Skin.W(""))
    ButtonSetText(name .. "Close", Skin.W("Close"))
    for slot = 1, PaperdollWindow.Slots do
        local label = name .. "Slot" .. slot
        if CreateWindowFromTemplate(label, "PaperdollSlotTemplate", name, true) then
            Skin.PlaceAt(label, 20, 44 + (slot - 1) * 20)
        end
    end
    PaperdollWindow.Open[id] = { items = {}, hover = 0 }
    WindowRegisterEventHandler(name, WindowData.Paperdoll.Event, "PaperdollWindow.OnPaperdoll")
    WindowRegisterEventHandler(name, WindowData.ObjectInfo.Event, "PaperdollWindow.OnObjectInfo")
    RegisterWindowData(WindowData.Paperdoll.Type, id)
    PaperdollWindow.Refresh(id)
end

function PaperdollWindow.Shutdown()
    local id = MobileOf(SystemData.ActiveWindow.name)
    local open = id ~= nil and PaperdollWindow.Open[id] or nil
    if open == nil then
        return
    end
    for item, _ in pairs(open.items) do
        UnregisterWindowData(WindowData.ObjectInfo.Type, item)
    end
    UnregisterWindowData(WindowData.Paperdoll.Type, id)
    PaperdollWindow.Open[id] = nil
end

function PaperdollWindow.OnPaperdoll()
    local id = WindowData.UpdateInstanceId
    if MobileOf(SystemData.ActiveWindow.name) == id then
        PaperdollWindow.Refresh(id)
    end
end

function PaperdollWindow.OnObjectInfo()
    local id = MobileOf(SystemData.ActiveWindow.name)
    local open = id ~= nil and PaperdollWindow.Open[id] or nil
    if open ~= nil and open.items[WindowData.UpdateInstanceId] then
        PaperdollWindow.Refresh(id)
    end
end

-- The text of one worn item: its name, else its type.
function PaperdollWindow.ItemText(slot)
    local info = WindowData.ObjectInfo[slot.slotId]
    if info ~= nil and info.name ~= nil and wstring.len(info.name) > 0 then
        return info.name
    end
    return Skin.W(string.format("Item 0x%04X", slot.objectType or 0))
end

function PaperdollWindow.Refresh(id)
    local open = PaperdollWindow.Open[id]
    local data = WindowData.Paperdoll[id]
    if open == nil or data == nil then
        return
    end
    local name = "PaperdollWindow" .. id
    local row = 1
    for slot = 1, PaperdollWindow.Slots do
        local entry = data[slot]
        if entry ~= nil and entry.slotId ~= nil and entry.slotId ~= 0 then
            if not open.items[entry.slotId] then
                open.items[entry.slotId] = true
                RegisterWindowData(WindowData.ObjectInfo.Type, entry.slotId)
            end
            LabelSetText(name .. "Slot" .. row, PaperdollWindow.ItemText(entry))
            row = row + 1
        end
    end
    for rest = row, PaperdollWindow.Slots do
        LabelSetText(name .. "Slot" .. rest, Skin.W(""))
    end
    local info = SystemData.PaperdollTexture ~= nil and SystemData.PaperdollTexture[id] or nil
    local anchor = (info ~= nil and info.IsLegacy == 1) and PaperdollWindow.LegacyAnchor or PaperdollWindow.Anchor
    Skin.ShowPaperdoll(name .. "Picture", "paperdoll_texture" .. id, id, anchor.x, anchor.y)
end

-- The worn item the picture shows under the mouse, named under the picture.
function PaperdollWindow.OnUpdate()
    local id = MobileOf(SystemData.ActiveWindow.name)
    local open = id ~= nil and PaperdollWindow.Open[id] or nil
    if open == nil then
        return
    end
    local item = GetPaperdollObject(id, 1)
    if item == open.hover then
        return
    end
    open.hover = item
    local text = Skin.W("")
    local data = WindowData.Paperdoll[id]
    for slot = 1, PaperdollWindow.Slots do
        local entry = data ~= nil and data[slot] or nil
        if item ~= 0 and entry ~= nil and entry.slotId == item then
            text = PaperdollWindow.ItemText(entry)
        end
    end
    LabelSetText("PaperdollWindow" .. id .. "Hover", text)
end

function PaperdollWindow.OnClose()
    local parent = WindowGetParent(SystemData.ActiveWindow.name)
    WindowSetShowing(parent, false)
end

-- The player's own paperdoll, from the menu bar.
function PaperdollWindow.OpenPlayer()
    local id = WindowData.PlayerStatus.PlayerId
    if id == nil or id == 0 then
        return
    end
    local name = "PaperdollWindow" .. id
    if PaperdollWindow.Open[id] ~= nil then
        WindowSetShowing(name, not WindowGetShowing(name))
        return
    end
    if CreateWindowFromTemplate(name, "PaperdollWindow", "Root", true) then
        InterfaceCore.Track(name)
    end
end
