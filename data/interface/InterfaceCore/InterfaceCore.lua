-- The default interface's core: loads the templates and scripts of Data/Interface/Default (loose
-- files first), the user's UI mods, and shows the window set of the game's mode: 1 the login
-- screens, 2 the game.
InterfaceCore = {}

InterfaceCore.Folder = "Data/Interface/Default"
InterfaceCore.LOGIN = 1
InterfaceCore.GAME = 2
-- Top-level windows of each set, created when the set loads and destroyed when it goes.
InterfaceCore.WindowSets = {
    [1] = { "LoginBackdrop", "LoginWindow" },
    [2] = { "StatusWindow", "ChatWindow", "MenuBarWindow", "ContextMenu", "ObjectHandleWindow", "CurrentTargetWindow",
          "CharProfileWindow", "Hotbar1", "OverheadChatWindow" },
}
InterfaceCore.Shown = {}
InterfaceCore.CurrentSet = 0
InterfaceCore.Loaded = false

-- Runs when the program starts and after every reload (a fresh Lua state): a reload shows the
-- window set of the mode the game is in.
function InterfaceCore.Initialize()
    LoadResources(InterfaceCore.Folder, InterfaceCore.Folder, "Interface.xml")
    -- The message box outlives the window sets: it reports connection failures in both. It goes
    -- only when the game unloads the whole interface.
    InterfaceCore.Loaded = CreateWindow("MessageBoxWindow", false)
    InterfaceCore.LoadMods()
    local mode = SystemData.InterfaceMode
    if mode == InterfaceCore.LOGIN or mode == InterfaceCore.GAME then
        InterfaceCore.LoadWindowSet(mode)
    end
end

-- The game unloaded the interface (leaving the game): its windows and templates are gone until
-- the reload that follows.
function InterfaceCore.Unloaded()
    InterfaceCore.Loaded = false
    InterfaceCore.Shown = {}
end

-- The user's mods: each folder of the user's interface folder (SystemData.Directories.Interface,
-- whose folders SystemData.CustomUIList names) holds mods; with a custom interface chosen in
-- the settings only its folder is read. A failing mod is reported by the mod manager and leaves
-- the rest running.
function InterfaceCore.LoadMods()
    local base = SystemData.Directories.Interface
    local folders = SystemData.CustomUIList
    if base == nil or base == "" or folders == nil then
        return
    end
    local chosen = ""
    local interface = SystemData.Settings ~= nil and SystemData.Settings.Interface or nil
    if interface ~= nil and type(interface.customUiName) == "string" then
        chosen = string.lower(interface.customUiName)
    end
    local loaded = false
    -- Entry 1 is the standard interface itself.
    for index = 2, #folders do
        local folder = folders[index]
        if chosen == "" or string.lower(folder) == chosen then
            ModulesLoadFromDirectory(base .. "/" .. folder, towstring(folder))
            loaded = true
        end
    end
    if loaded then
        ModulesInitializeAllEnabled()
    end
end

-- The windows update themselves (OnUpdate); the core has nothing to do each frame.
function InterfaceCore.Update(elapsed)
end

-- Top-level windows made by the current set beside its fixed list (shard and character
-- screens, paperdoll, backpack, settings) go with it. Such windows hide when closed and are
-- destroyed only here.
function InterfaceCore.Track(name)
    InterfaceCore.Shown[name] = true
end

-- Creates (or finds) a top-level window of the current set and shows it.
function InterfaceCore.Open(name)
    if CreateWindow(name, true) then
        InterfaceCore.Track(name)
        WindowSetShowing(name, true)
        return true
    end
    return false
end

-- The menu bar's switch for a top-level window: made and shown the first time, then shown and
-- hidden; `onShown` (may be nil) runs each time an open window is shown again.
function InterfaceCore.Toggle(name, isOpen, onShown)
    if not isOpen then
        InterfaceCore.Open(name)
        return
    end
    local showing = not WindowGetShowing(name)
    WindowSetShowing(name, showing)
    if showing and onShown ~= nil then
        onShown()
    end
end

function InterfaceCore.DestroySetWindows()
    for name, _ in pairs(InterfaceCore.Shown) do
        DestroyWindow(name)
    end
    InterfaceCore.Shown = {}
end

function InterfaceCore.LoadWindowSet(set)
    if set == InterfaceCore.CurrentSet or not InterfaceCore.Loaded then
        InterfaceCore.CurrentSet = set
        return
    end
    InterfaceCore.DestroySetWindows()
    InterfaceCore.CurrentSet = set
    local list = InterfaceCore.WindowSets[set]
    if list == nil then
        return
    end
    for _, name in ipairs(list) do
        InterfaceCore.Open(name)
    end
end
