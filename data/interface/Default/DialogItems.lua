-- What the dialog windows share: rows of items, each with its picture (the item's tile art, held
-- while the row shows that type) and a text, made under a window the first time they are needed.
DialogItems = {}
DialogItems.IconSize = 18
DialogItems.RowHeight = 20
-- Per list (its prefix): rows made, and each row's held picture.
DialogItems.Lists = {}

local function ListOf(prefix)
    local list = DialogItems.Lists[prefix]
    if list == nil then
        list = { rows = 0, pictures = {} }
        DialogItems.Lists[prefix] = list
    end
    return list
end

-- The id of a numbered window ("<base>_<id>").
function DialogItems.IdOf(name, base)
    return tonumber(string.match(name, "^" .. base .. "_(%-?%d+)$"))
end

-- "name" or "name (amount)"; a name not known yet shows the item's type.
function DialogItems.ItemText(id)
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

local function Release(list, index)
    local held = list.pictures[index]
    if held ~= nil then
        ReleaseTileArt(held.type)
        list.pictures[index] = nil
    end
end

-- Row n of the list: "<prefix>Row<n>" (a label) and "<prefix>Icon<n>", placed at x, y + n rows.
function DialogItems.Row(prefix, parent, index, x, y, width)
    local list = ListOf(prefix)
    local label = prefix .. "Row" .. index
    if index > list.rows then
        local icon = prefix .. "Icon" .. index
        CreateWindowFromTemplate(icon, "DialogItemIconTemplate", parent, true)
        CreateWindowFromTemplate(label, "DialogItemTemplate", parent, true)
        WindowSetDimensions(label, width, DialogItems.RowHeight - 2)
        Skin.PlaceAt(icon, x, y + (index - 1) * DialogItems.RowHeight)
        Skin.PlaceAt(label, x + DialogItems.IconSize + 4, y + (index - 1) * DialogItems.RowHeight)
        list.rows = index
    end
    return label
end

-- Shows the row's picture of a type (nil hides it).
function DialogItems.ShowPicture(prefix, index, type)
    local list = ListOf(prefix)
    local icon = prefix .. "Icon" .. index
    local held = list.pictures[index]
    if held ~= nil and held.type ~= type then
        Release(list, index)
        held = nil
    end
    if held == nil and type ~= nil then
        local name, x, y, scale, width, height = RequestTileArt(type, DialogItems.IconSize, DialogItems.IconSize)
        if name ~= "" then
            held = { type = type, name = name, x = x, y = y, scale = scale, width = width, height = height }
            list.pictures[index] = held
        end
    end
    if held == nil then
        WindowSetShowing(icon, false)
        return
    end
    WindowSetDimensions(icon, held.width, held.height)
    DynamicImageSetTexture(icon, held.name, held.x, held.y)
    DynamicImageSetTextureDimensions(icon, held.width / held.scale, held.height / held.scale)
    WindowSetShowing(icon, true)
end

-- Hides the rows from the index on.
function DialogItems.HideFrom(prefix, first)
    local list = ListOf(prefix)
    for index = first, list.rows do
        WindowSetShowing(prefix .. "Row" .. index, false)
        WindowSetShowing(prefix .. "Icon" .. index, false)
        Release(list, index)
    end
end

-- The list's windows went with their parent: its pictures are given back.
function DialogItems.Forget(prefix)
    local list = DialogItems.Lists[prefix]
    if list == nil then
        return
    end
    for index, _ in pairs(list.pictures) do
        Release(list, index)
    end
    DialogItems.Lists[prefix] = nil
end

-- A container's items (the ContainerWindow model) as rows; the ObjectInfo of each is asked for
-- once and noted in the watched set. Returns the number of rows shown.
function DialogItems.ShowContainer(prefix, parent, containerId, watched, x, y, width, maxRows)
    local container = WindowData.ContainerWindow[containerId]
    local items = container ~= nil and container.ContainedItems or {}
    local count = 0
    for index = 1, maxRows do
        local item = items[index]
        if item == nil or item.objectId == nil then
            break
        end
        count = index
        if not watched[item.objectId] then
            watched[item.objectId] = true
            RegisterWindowData(WindowData.ObjectInfo.Type, item.objectId)
        end
        local label = DialogItems.Row(prefix, parent, index, x, y, width)
        LabelSetText(label, DialogItems.ItemText(item.objectId))
        WindowSetShowing(label, true)
        local info = WindowData.ObjectInfo[item.objectId]
        DialogItems.ShowPicture(prefix, index, info ~= nil and info.objectType or nil)
    end
    DialogItems.HideFrom(prefix, count + 1)
    return count
end

function DialogItems.Unwatch(watched)
    for id, _ in pairs(watched) do
        UnregisterWindowData(WindowData.ObjectInfo.Type, id)
    end
end
