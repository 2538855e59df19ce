-- The menu bar of the game.
MenuBar = {}

function MenuBar.Initialize()
    ButtonSetText("MenuBarPaperdoll", Skin.W("Paperdoll"))
    ButtonSetText("MenuBarBackpack", Skin.W("Backpack"))
    ButtonSetText("MenuBarSettings", Skin.W("Settings"))
    ButtonSetText("MenuBarRadar", Skin.W("Radar"))
    ButtonSetText("MenuBarLogOut", Skin.W("Log Out"))
    ButtonSetText("MenuBarQuit", Skin.W("Quit"))
    ButtonSetText("MenuBarSkills", Skin.W("Skills"))
    ButtonSetText("MenuBarSpells", Skin.W("Spells"))
    ButtonSetText("MenuBarMacros", Skin.W("Macros"))
end

function MenuBar.OnPaperdoll()
    PaperdollWindow.OpenPlayer()
end

function MenuBar.OnBackpack()
    Backpack.Toggle()
end

function MenuBar.OnSettings()
    SettingsWindow.Toggle()
end

function MenuBar.OnRadar()
    RadarWindow.Toggle()
end

function MenuBar.OnSkills()
    SkillsWindow.Toggle()
end

function MenuBar.OnSpells()
    SpellsWindow.Toggle()
end

function MenuBar.OnMacros()
    MacrosWindow.Toggle()
end

-- The game closes both connections and returns to the login screens.
function MenuBar.OnLogOut()
    BroadcastEvent(SystemData.Events.LOG_OUT)
end

function MenuBar.OnQuit()
    ExitGame()
end
