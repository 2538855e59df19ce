-- The generic gumps' windows: a gump window made while the client builds a gump is noted and
-- shown once the gump's data is ready; item windows pass their clicks to the gump functions with
-- the gump's instance (their window id) and their own name.
GenericGump = {}
GenericGump.Pending = {}
-- What the mouse is over: the item's tool tip, or the serial whose item properties it shows.
GenericGump.HoverText = nil
GenericGump.HoverItemId = 0

function GenericGump.OnInitialize()
    local name = SystemData.ActiveWindow.name
    GenericGump.Pending[#GenericGump.Pending + 1] = name
    WindowRegisterEventHandler(name, SystemData.Events.GG_DATA_READY, "GenericGump.OnDataReady")
end

function GenericGump.OnShutdown()
    local name = SystemData.ActiveWindow.name
    for index, pending in ipairs(GenericGump.Pending) do
        if pending == name then
            table.remove(GenericGump.Pending, index)
            break
        end
    end
end

-- A window that went before its data was ready left the list in its OnShutdown.
function GenericGump.OnDataReady()
    local pending = GenericGump.Pending
    GenericGump.Pending = {}
    for _, name in ipairs(pending) do
        WindowSetShowing(name, true)
    end
end

function GenericGump.OnRButtonUp()
    GenericGumpOnRClicked(WindowGetId(SystemData.ActiveWindow.name))
end

function GenericGump.OnItemLButtonUp()
    local name = SystemData.ActiveWindow.name
    GenericGumpOnClicked(WindowGetId(name), name)
end

function GenericGump.OnItemLButtonDblClk()
    local name = SystemData.ActiveWindow.name
    GenericGumpOnDoubleClicked(WindowGetId(name), name)
end

-- A right click anywhere on a gump closes it. The pieces of a resizable background keep their
-- template's id, so the gump's instance is read from the gump window above the item.
function GenericGump.OnItemRButtonUp()
    local name = SystemData.ActiveWindow.name
    while name ~= nil and name ~= "" and string.match(name, "^GenericGump%d+$") == nil do
        name = WindowGetParent(name)
    end
    if name ~= nil and name ~= "" then
        GenericGumpOnRClicked(WindowGetId(name))
    end
end

function GenericGump.OnItemMouseOver()
    local name = SystemData.ActiveWindow.name
    local instance = WindowGetId(name)
    GenericGump.HoverItemId = GenericGumpGetItemPropertiesId(instance, name) or 0
    if GenericGump.HoverItemId ~= 0 then
        GenericGump.HoverText = nil
    else
        GenericGump.HoverText = GenericGumpGetToolTipText(instance, name)
    end
end
