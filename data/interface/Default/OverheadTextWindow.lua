-- Overhead names over the MobileName model: each window shows the name of the object whose id
-- follows "OverheadTextWindow_".
OverheadTextWindow = {}

local function WindowId()
    return tonumber(string.match(SystemData.ActiveWindow.name, "_(%-?%d+)$"))
end

function OverheadTextWindow.Initialize()
    local id = SystemData.DynamicWindowId
    WindowRegisterEventHandler("OverheadTextWindow_" .. id, WindowData.MobileName.Event, "OverheadTextWindow.OnName")
    -- Registering writes the model's present data at once.
    RegisterWindowData(WindowData.MobileName.Type, id)
    OverheadTextWindow.Show(id)
end

function OverheadTextWindow.Shutdown()
    local id = WindowId()
    if id ~= nil then
        UnregisterWindowData(WindowData.MobileName.Type, id)
    end
end

-- Every name window hears the event: only the one of the updated id changes.
function OverheadTextWindow.OnName()
    local id = WindowId()
    if id ~= nil and id == WindowData.UpdateInstanceId then
        OverheadTextWindow.Show(id)
    end
end

function OverheadTextWindow.Show(id)
    local entry = WindowData.MobileName[id]
    LabelSetText("OverheadTextWindow_" .. id .. "Name", entry ~= nil and entry.MobName or Skin.W(""))
end
