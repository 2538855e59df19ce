-- Rows that start an action, laid out in columns inside a window. The row's id is its index; a
-- press records the row as the start of an action drag, which the drag slot begins once the
-- pointer moves; a release that did not drag starts the row's action.
ActionRows = {}
ActionRows.Width = 204
ActionRows.Height = 21
ActionRows.IconSize = 32

-- Makes row index of the window; down and up are the names of the window's press and release
-- functions.
function ActionRows.Make(window, index, perColumn, down, up)
    local name = window .. "Row" .. index
    CreateWindowFromTemplate(name, "ActionRowTemplate", window, true)
    local column = math.floor((index - 1) / perColumn)
    local row = (index - 1) % perColumn
    Skin.PlaceAt(name, 20 + column * ActionRows.Width, 48 + row * ActionRows.Height)
    WindowSetId(name, index)
    WindowRegisterCoreEventHandler(name, "OnLButtonDown", down)
    WindowRegisterCoreEventHandler(name, "OnLButtonUp", up)
    return name
end

-- Shows the interface's icon of that id in the row; an icon id without a picture shows none.
function ActionRows.SetIcon(row, iconId)
    local icon = row .. "Icon"
    if iconId == nil or iconId == 0 then
        WindowSetShowing(icon, false)
        return
    end
    DynamicImageSetTexture(icon, string.format("icon%06d", iconId), 0, 0)
    DynamicImageSetTextureDimensions(icon, ActionRows.IconSize, ActionRows.IconSize)
    WindowSetShowing(icon, true)
end

-- The index of the row the pointer is on.
function ActionRows.Active()
    return WindowGetId(SystemData.ActiveWindow.name)
end

-- A release starts the row's action unless the press became a drag.
function ActionRows.Released()
    return SystemData.DragItem.DragType == SystemData.DragItem.TYPE_NONE
end
