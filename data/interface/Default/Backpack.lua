-- The backpack window. The backpack is the item the player wears on layer 21, which the
-- Paperdoll model publishes as backpackId.
Backpack = {}
Backpack.IsOpen = false
Backpack.PlayerId = 0
Backpack.Id = 0
Backpack.Items = {}
Backpack.Labels = 0
Backpack.Columns = 2
Backpack.Rows = 11

function Backpack.Initialize()
    Backpack.IsOpen = true
    Backpack.Items = {}
    Backpack.Labels = 0
    LabelSetText("BackpackWindowTitle", Skin.W("Backpack"))
    ButtonSetText("BackpackWindowClose", Skin.W("Close"))
    WindowRegisterEventHandler("BackpackWindow", WindowData.Paperdoll.Event, "Backpack.OnPaperdoll")
    WindowRegisterEventHandler("BackpackWindow", WindowData.ContainerWindow.Event, "Backpack.OnContainer")
    WindowRegisterEventHandler("BackpackWindow", WindowData.ObjectInfo.Event, "Backpack.OnObjectInfo")
    Backpack.PlayerId = WindowData.PlayerStatus.PlayerId or 0
    if Backpack.PlayerId ~= 0 then
        RegisterWindowData(WindowData.Paperdoll.Type, Backpack.PlayerId)
    end
    Backpack.FindBackpack()
end

function Backpack.Shutdown()
    Backpack.IsOpen = false
    Backpack.ForgetItems()
    if Backpack.Id ~= 0 then
        UnregisterWindowData(WindowData.ContainerWindow.Type, Backpack.Id)
        Backpack.Id = 0
    end
    if Backpack.PlayerId ~= 0 then
        UnregisterWindowData(WindowData.Paperdoll.Type, Backpack.PlayerId)
        Backpack.PlayerId = 0
    end
end

function Backpack.Toggle()
    if Backpack.IsOpen then
        WindowSetShowing("BackpackWindow", not WindowGetShowing("BackpackWindow"))
        return
    end
    InterfaceCore.Open("BackpackWindow")
end

function Backpack.OnPaperdoll()
    if WindowData.UpdateInstanceId == Backpack.PlayerId then
        Backpack.FindBackpack()
    end
end

-- The backpack's id from the player's paperdoll; a new id moves the window to that container.
function Backpack.FindBackpack()
    local paperdoll = WindowData.Paperdoll[Backpack.PlayerId]
    local id = paperdoll ~= nil and paperdoll.backpackId or 0
    if id ~= Backpack.Id then
        Backpack.ForgetItems()
        if Backpack.Id ~= 0 then
            UnregisterWindowData(WindowData.ContainerWindow.Type, Backpack.Id)
        end
        Backpack.Id = id
        if id ~= 0 then
            RegisterWindowData(WindowData.ContainerWindow.Type, id)
        end
    end
    Backpack.Refresh()
end

function Backpack.ForgetItems()
    for item, _ in pairs(Backpack.Items) do
        UnregisterWindowData(WindowData.ObjectInfo.Type, item)
    end
    Backpack.Items = {}
end

function Backpack.OnContainer()
    if WindowData.UpdateInstanceId == Backpack.Id then
        Backpack.Refresh()
    end
end

function Backpack.OnObjectInfo()
    if Backpack.Items[WindowData.UpdateInstanceId] then
        Backpack.Refresh()
    end
end

-- "name" or "name (amount)"; an item whose name is not known yet shows its type.
function Backpack.ItemText(id)
    local info = WindowData.ObjectInfo[id]
    if info == nil then
        return Skin.W("...")
    end
    local text = info.name
    if text == nil or wstring.len(text) == 0 then
        text = Skin.W(string.format("Item 0x%04X", info.objectType or 0))
    end
    local quantity = info.quantity or 1
    if quantity > 1 then
        text = text .. Skin.W(" (" .. quantity .. ")")
    end
    return text
end

function Backpack.Label(index)
    local name = "BackpackWindowItem" .. index
    if index > Backpack.Labels then
        CreateWindowFromTemplate(name, "BackpackItemTemplate", "BackpackWindow", true)
        local column = (index - 1) % Backpack.Columns
        local row = math.floor((index - 1) / Backpack.Columns)
        Skin.PlaceAt(name, 18 + column * 156, 44 + row * 20)
        Backpack.Labels = index
    end
    return name
end

function Backpack.Refresh()
    local container = Backpack.Id ~= 0 and WindowData.ContainerWindow[Backpack.Id] or nil
    local items = container ~= nil and container.ContainedItems or {}
    local count = 0
    for index = 1, Backpack.Columns * Backpack.Rows do
        local item = items[index]
        if item == nil or item.objectId == nil then
            break
        end
        count = index
        if not Backpack.Items[item.objectId] then
            Backpack.Items[item.objectId] = true
            RegisterWindowData(WindowData.ObjectInfo.Type, item.objectId)
        end
        local label = Backpack.Label(index)
        LabelSetText(label, Backpack.ItemText(item.objectId))
        WindowSetShowing(label, true)
    end
    for index = count + 1, Backpack.Labels do
        WindowSetShowing("BackpackWindowItem" .. index, false)
    end
    if count == 0 then
        LabelSetText("BackpackWindowEmpty", Skin.W("The backpack is empty."))
    else
        LabelSetText("BackpackWindowEmpty", Skin.W(""))
    end
end
