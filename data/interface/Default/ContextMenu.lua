-- The server's context menu ("ContextMenu", made hidden with the game's windows and shown by the
-- game when a menu arrives): one button per entry with its localized text; a choice writes the
-- entry's code to WindowData.ContextMenu.returnCode and raises CONTEXT_MENU_SELECTED, which the
-- game answers. The same file keeps the name plates of the object handles, attached to their
-- objects while the object-handles key is held.
ContextMenu = {}
ContextMenu.Buttons = 0
ContextMenu.Handles = 0

function ContextMenu.Initialize()
    WindowSetShowing("ContextMenu", false)
end

function ContextMenu.OnShown()
    local menu = WindowData.ContextMenu
    local items = menu ~= nil and menu.menuItems or nil
    if items == nil then
        WindowSetShowing("ContextMenu", false)
        return
    end
    for index, item in ipairs(items) do
        local button = "ContextMenuItem" .. index
        if index > ContextMenu.Buttons then
            CreateWindowFromTemplate(button, "ContextMenuItemTemplate", "ContextMenu", true)
            Skin.PlaceAt(button, 10, 10 + (index - 1) * 24)
            ContextMenu.Buttons = index
        end
        ButtonSetText(button, ContextMenu.EntryText(item.tid))
        WindowSetShowing(button, true)
    end
    for index = #items + 1, ContextMenu.Buttons do
        WindowSetShowing("ContextMenuItem" .. index, false)
    end
    WindowSetDimensions("ContextMenu", 180, 20 + math.max(#items, 1) * 24)
end

-- The entry's localized text; an entry whose text the table lacks shows its number, so that the
-- user still tells the entries apart.
function ContextMenu.EntryText(tid)
    local text = tid ~= nil and GetStringFromTid(tid) or nil
    if text == nil or wstring.len(text) == 0 then
        return Skin.W(tostring(tid or 0))
    end
    return text
end

function ContextMenu.OnChoose()
    local index = tonumber(string.match(SystemData.ActiveWindow.name, "^ContextMenuItem(%d+)$"))
    local menu = WindowData.ContextMenu
    local item = index ~= nil and menu ~= nil and menu.menuItems ~= nil and menu.menuItems[index] or nil
    WindowSetShowing("ContextMenu", false)
    if item == nil then
        return
    end
    menu.returnCode = item.returnCode
    BroadcastEvent(SystemData.Events.CONTEXT_MENU_SELECTED)
end

function ContextMenu.InitializeHandles()
    WindowRegisterEventHandler("ObjectHandleWindow", SystemData.Events.CREATE_OBJECT_HANDLES,
                               "ContextMenu.CreateHandles")
    WindowRegisterEventHandler("ObjectHandleWindow", SystemData.Events.DESTROY_OBJECT_HANDLES,
                               "ContextMenu.DestroyHandles")
end

function ContextMenu.CreateHandles()
    ContextMenu.DestroyHandles()
    local handles = WindowData.ObjectHandle
    if handles == nil or handles.ObjectId == nil then
        return
    end
    for index, id in ipairs(handles.ObjectId) do
        local plate = "ObjectHandle" .. index
        if CreateWindowFromTemplate(plate, "ObjectHandleTemplate", "Root", true) then
            LabelSetText(plate, handles.Names[index])
            AttachWindowToWorldObject(id, plate)
            ContextMenu.Handles = index
        end
    end
end

function ContextMenu.DestroyHandles()
    for index = 1, ContextMenu.Handles do
        DestroyWindow("ObjectHandle" .. index)
    end
    ContextMenu.Handles = 0
end
