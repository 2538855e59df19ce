-- The backpack window. The backpack is the item the player wears on layer 21, which the
-- Paperdoll model publishes as backpackId. Each item shows its tile art, fitted into its icon's
-- box and held until the item leaves the window.
Backpack = {}
Backpack.IsOpen = false
Backpack.PlayerId = 0
Backpack.Id = 0
Backpack.Items = {}
Backpack.Pictures = {}
Backpack.Labels = 0
Backpack.Columns = 2
Backpack.Rows = 11
Backpack.IconSize = 18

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
    InterfaceCore.Toggle("BackpackWindow", Backpack.IsOpen)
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
    for _, picture in pairs(Backpack.Pictures) do
        ReleaseTileArt(picture.type)
    end
    Backpack.Pictures = {}
end

-- The item's picture: its type's tile art, asked for once per type the item shows; nil while
-- the type is not known or has no art.
function Backpack.Picture(id)
    local info = WindowData.ObjectInfo[id]
    local type = info ~= nil and info.objectType or nil
    local picture = Backpack.Pictures[id]
    if picture ~= nil and picture.type ~= type then
        ReleaseTileArt(picture.type)
        Backpack.Pictures[id] = nil
        picture = nil
    end
    if picture == nil and type ~= nil then
        local name, x, y, scale, width, height = RequestTileArt(type, Backpack.IconSize, Backpack.IconSize)
        if name ~= "" then
            picture = { type = type, name = name, x = x, y = y, scale = scale, width = width, height = height }
            Backpack.Pictures[id] = picture
        end
    end
    return picture
end

-- Shows the picture in the icon at its fitted size; no picture hides the icon.
function Backpack.ShowPicture(icon, picture)
    if picture == nil then
        WindowSetShowing(icon, false)
        return
    end
    WindowSetDimensions(icon, picture.width, picture.height)
    DynamicImageSetTexture(icon, picture.name, picture.x, picture.y)
    DynamicImageSetTextureDimensions(icon, picture.width / picture.scale, picture.height / picture.scale)
    WindowSetShowing(icon, true)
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

-- "name" or "name (amount)", as every item list shows it.
function Backpack.ItemText(id)
    return DialogItems.ItemText(id)
end

-- The label and the icon of a row, made the first time they are needed.
function Backpack.Label(index)
    local name = "BackpackWindowItem" .. index
    if index > Backpack.Labels then
        local icon = "BackpackWindowIcon" .. index
        CreateWindowFromTemplate(icon, "BackpackIconTemplate", "BackpackWindow", true)
        CreateWindowFromTemplate(name, "BackpackItemTemplate", "BackpackWindow", true)
        local column = (index - 1) % Backpack.Columns
        local row = math.floor((index - 1) / Backpack.Columns)
        Skin.PlaceAt(icon, 18 + column * 156, 44 + row * 20)
        Skin.PlaceAt(name, 40 + column * 156, 44 + row * 20)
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
        Backpack.ShowPicture("BackpackWindowIcon" .. index, Backpack.Picture(item.objectId))
    end
    for index = count + 1, Backpack.Labels do
        WindowSetShowing("BackpackWindowItem" .. index, false)
        WindowSetShowing("BackpackWindowIcon" .. index, false)
    end
    if count == 0 then
        LabelSetText("BackpackWindowEmpty", Skin.W("The backpack is empty."))
    else
        LabelSetText("BackpackWindowEmpty", Skin.W(""))
    end
end
