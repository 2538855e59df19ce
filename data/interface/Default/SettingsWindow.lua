-- The settings window: switches over SystemData.Settings.GameOptions, applied with
-- UserSettingsChanged, which the game saves with the user settings.
SettingsWindow = {}
SettingsWindow.IsOpen = false
SettingsWindow.Options = {
    { key = "alwaysRun", text = "Always run" },
    { key = "enablePathfinding", text = "Walk to a clicked place" },
    { key = "showCorpseNames", text = "Show the names of corpses" },
    { key = "queryBeforeCriminalAction", text = "Ask before a criminal act" },
    { key = "enableChatLog", text = "Write the chat to a file" },
}
-- The switches' states until "Apply".
SettingsWindow.Pending = {}

function SettingsWindow.Initialize()
    SettingsWindow.IsOpen = true
    LabelSetText("SettingsWindowTitle", Skin.W("Settings"))
    ButtonSetText("SettingsWindowApply", Skin.W("Apply"))
    ButtonSetText("SettingsWindowClose", Skin.W("Close"))
    for index, option in ipairs(SettingsWindow.Options) do
        local base = "SettingsWindowOption" .. index
        CreateWindowFromTemplate(base .. "Label", "SettingsLabelTemplate", "SettingsWindow", true)
        Skin.PlaceAt(base .. "Label", 24, 50 + (index - 1) * 30)
        LabelSetText(base .. "Label", Skin.W(option.text))
        CreateWindowFromTemplate(base, "SettingsSwitchTemplate", "SettingsWindow", true)
        Skin.PlaceAt(base, 266, 48 + (index - 1) * 30)
        ButtonSetStayDownFlag(base, true)
        WindowSetId(base, index)
        WindowRegisterCoreEventHandler(base, "OnLButtonUp", "SettingsWindow.OnSwitch")
    end
    SettingsWindow.Load()
end

function SettingsWindow.Shutdown()
    SettingsWindow.IsOpen = false
end

-- The switches from the game's present settings.
function SettingsWindow.Load()
    local options = SystemData.Settings.GameOptions
    for index, option in ipairs(SettingsWindow.Options) do
        SettingsWindow.Pending[option.key] = options[option.key] == true
        SettingsWindow.Show(index)
    end
end

function SettingsWindow.Show(index)
    local option = SettingsWindow.Options[index]
    local on = SettingsWindow.Pending[option.key]
    local base = "SettingsWindowOption" .. index
    ButtonSetPressedFlag(base, on)
    ButtonSetText(base, Skin.W(on and "On" or "Off"))
end

function SettingsWindow.OnSwitch()
    local index = WindowGetId(SystemData.ActiveWindow.name)
    local option = SettingsWindow.Options[index]
    if option == nil then
        return
    end
    SettingsWindow.Pending[option.key] = not SettingsWindow.Pending[option.key]
    SettingsWindow.Show(index)
end

function SettingsWindow.OnApply()
    local options = SystemData.Settings.GameOptions
    for _, option in ipairs(SettingsWindow.Options) do
        options[option.key] = SettingsWindow.Pending[option.key]
    end
    UserSettingsChanged()
end

function SettingsWindow.Toggle()
    InterfaceCore.Toggle("SettingsWindow", SettingsWindow.IsOpen, SettingsWindow.Load)
end
