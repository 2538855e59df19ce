-- The settings window: switches over SystemData.Settings.GameOptions, the particle filter of
-- SystemData.Settings.Resolution, which server effects (fire, bolts, weather) are drawn, and the
-- footstep sounds, the effects filter's part the scripts see. "Apply" hands them to the game with
-- UserSettingsChanged, which saves them with the user settings.
SettingsWindow = {}
SettingsWindow.IsOpen = false
-- Each option names its table under SystemData.Settings and its key there; a switch is on or
-- off, a choice steps through its values on each click.
SettingsWindow.Options = {
    { table = "GameOptions", key = "alwaysRun", text = "Always run" },
    { table = "GameOptions", key = "enablePathfinding", text = "Walk to a clicked place" },
    { table = "GameOptions", key = "showCorpseNames", text = "Show the names of corpses" },
    { table = "GameOptions", key = "queryBeforeCriminalAction", text = "Ask before a criminal act" },
    { table = "GameOptions", key = "enableChatLog", text = "Write the chat to a file" },
    { table = "Resolution", key = "particleFilter", text = "Server effects shown",
      values = { { 0, "None" }, { 1, "Mine" }, { 2, "Party" }, { 4, "Places" }, { 3, "All" } } },
    { table = "Sound", key = "footsteps", field = "enabled", text = "Footstep sounds" },
}
-- The options' values until "Apply".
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
        ButtonSetStayDownFlag(base, option.values == nil)
        WindowSetId(base, index)
        WindowRegisterCoreEventHandler(base, "OnLButtonUp", "SettingsWindow.OnSwitch")
    end
    SettingsWindow.Load()
end

function SettingsWindow.Shutdown()
    SettingsWindow.IsOpen = false
end

-- The table an option's value lives in, and its key there.
function SettingsWindow.Place(option)
    local place = SystemData.Settings[option.table]
    if place == nil then
        return nil, nil
    end
    if option.field ~= nil then
        return place[option.key], option.field
    end
    return place, option.key
end

-- The options from the game's present settings.
function SettingsWindow.Load()
    for index, option in ipairs(SettingsWindow.Options) do
        local place, key = SettingsWindow.Place(option)
        local value = place ~= nil and place[key] or nil
        if option.values == nil then
            value = value == true
        end
        SettingsWindow.Pending[index] = value
        SettingsWindow.Show(index)
    end
end

-- The position of the option's pending value among its choices (1 when it is none of them).
function SettingsWindow.Choice(index)
    local option = SettingsWindow.Options[index]
    for position, choice in ipairs(option.values) do
        if choice[1] == SettingsWindow.Pending[index] then
            return position
        end
    end
    return 1
end

function SettingsWindow.Show(index)
    local option = SettingsWindow.Options[index]
    local base = "SettingsWindowOption" .. index
    if option.values ~= nil then
        ButtonSetText(base, Skin.W(option.values[SettingsWindow.Choice(index)][2]))
        return
    end
    local on = SettingsWindow.Pending[index]
    ButtonSetPressedFlag(base, on)
    ButtonSetText(base, Skin.W(on and "On" or "Off"))
end

function SettingsWindow.OnSwitch()
    local index = WindowGetId(SystemData.ActiveWindow.name)
    local option = SettingsWindow.Options[index]
    if option == nil then
        return
    end
    if option.values ~= nil then
        local next = SettingsWindow.Choice(index) % #option.values + 1
        SettingsWindow.Pending[index] = option.values[next][1]
    else
        SettingsWindow.Pending[index] = not SettingsWindow.Pending[index]
    end
    SettingsWindow.Show(index)
end

function SettingsWindow.OnApply()
    for index, option in ipairs(SettingsWindow.Options) do
        local place, key = SettingsWindow.Place(option)
        if place ~= nil and SettingsWindow.Pending[index] ~= nil then
            place[key] = SettingsWindow.Pending[index]
        end
    end
    UserSettingsChanged()
end

function SettingsWindow.Toggle()
    InterfaceCore.Toggle("SettingsWindow", SettingsWindow.IsOpen, SettingsWindow.Load)
end
