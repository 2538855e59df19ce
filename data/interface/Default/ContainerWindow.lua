-- Container windows, one per container the server opens ("ContainerWindow_<id>"): the items with
-- their pictures, names and amounts. The container is told closed when its window goes, however
-- it goes (the close button, or the game closing a container out of reach).
ContainerWindow = {}
ContainerWindow.Open = {}
ContainerWindow.MaxRows = 8

local function ContainerOf(name)
    return DialogItems.IdOf(name, "ContainerWindow")
end

function ContainerWindow.Initialize()
    local name = SystemData.ActiveWindow.name
    local id = ContainerOf(name)
    if id == nil then
        return
    end
    ContainerWindow.Open[id] = { watched = {} }
    LabelSetText(name .. "Title", Skin.W("Container"))
    ButtonSetText(name .. "Close", Skin.W("Close"))
    WindowRegisterEventHandler(name, WindowData.ContainerWindow.Event, "ContainerWindow.OnChange")
    WindowRegisterEventHandler(name, WindowData.ObjectInfo.Event, "ContainerWindow.OnChange")
    RegisterWindowData(WindowData.ContainerWindow.Type, id)
    ContainerWindow.Refresh(id)
end

function ContainerWindow.Shutdown()
    local name = SystemData.ActiveWindow.name
    local id = ContainerOf(name)
    local open = id ~= nil and ContainerWindow.Open[id] or nil
    if open == nil then
        return
    end
    ContainerWindow.Open[id] = nil
    UnregisterWindowData(WindowData.ContainerWindow.Type, id)
    DialogItems.Unwatch(open.watched)
    DialogItems.Forget(name)
    GumpManagerOnCloseContainer(id)
end

function ContainerWindow.OnClose()
    local name = WindowGetParent(SystemData.ActiveWindow.name)
    DestroyWindow(name)
end

function ContainerWindow.OnChange()
    local id = ContainerOf(SystemData.ActiveWindow.name)
    local open = id ~= nil and ContainerWindow.Open[id] or nil
    if open ~= nil and (WindowData.UpdateInstanceId == id or open.watched[WindowData.UpdateInstanceId]) then
        ContainerWindow.Refresh(id)
    end
end

function ContainerWindow.Refresh(id)
    local name = "ContainerWindow_" .. id
    local count = DialogItems.ShowContainer(name, name, id, ContainerWindow.Open[id].watched, 20, 46, 190,
                                            ContainerWindow.MaxRows)
    if count == 0 then
        LabelSetText(name .. "Title", Skin.W("Container (empty)"))
    else
        LabelSetText(name .. "Title", Skin.W("Container"))
    end
end
