-- The character list, filled from SystemData.Login.charList when it arrives.
CharacterList = {}
CharacterList.IsOpen = false
CharacterList.Buttons = {}
CharacterList.Selected = -1
CharacterList.MaxCharacters = 7

function CharacterList.Initialize()
    CharacterList.IsOpen = true
    CharacterList.Buttons = {}
    LabelSetText("CharacterWindowTitle", Skin.W("Choose a Character"))
    ButtonSetText("CharacterWindowEnter", Skin.W("Enter"))
    ButtonSetText("CharacterWindowDelete", Skin.W("Delete"))
    ButtonSetText("CharacterWindowNew", Skin.W("New"))
    ButtonSetText("CharacterWindowBack", Skin.W("Back"))
    WindowRegisterEventHandler("CharacterWindow", SystemData.Events.UPDATE_CHARLIST, "CharacterList.Fill")
end

function CharacterList.Shutdown()
    CharacterList.IsOpen = false
    CharacterList.Buttons = {}
end

function CharacterList.Show()
    InterfaceCore.Open("CharacterWindow")
    CharacterList.Fill()
end

function CharacterList.Hide()
    if CharacterList.IsOpen then
        WindowSetShowing("CharacterWindow", false)
    end
end

function CharacterList.Fill()
    for _, name in ipairs(CharacterList.Buttons) do
        DestroyWindow(name)
    end
    CharacterList.Buttons = {}
    CharacterList.Selected = -1
    local characters = SystemData.Login.charList or {}
    for index = 1, CharacterList.MaxCharacters do
        local character = characters[index]
        if character ~= nil and character.charSlot ~= nil and character.charSlot >= 0 then
            local name = "CharacterWindowCharacter" .. index
            if CreateWindowFromTemplate(name, "CharacterButtonTemplate", "CharacterWindowList", true) then
                Skin.PlaceAt(name, 0, (#CharacterList.Buttons) * 34)
                ButtonSetText(name, Skin.W(character.charName))
                ButtonSetStayDownFlag(name, true)
                WindowSetId(name, character.charSlot)
                WindowRegisterCoreEventHandler(name, "OnLButtonUp", "CharacterList.OnCharacter")
                table.insert(CharacterList.Buttons, name)
            end
        end
    end
    -- The first character is chosen until the player picks another.
    if CharacterList.Buttons[1] ~= nil then
        CharacterList.Select(CharacterList.Buttons[1])
    end
    CharacterList.UpdateButtons()
end

function CharacterList.Select(name)
    for _, button in ipairs(CharacterList.Buttons) do
        ButtonSetPressedFlag(button, button == name)
    end
    CharacterList.Selected = WindowGetId(name)
    CharacterList.UpdateButtons()
end

function CharacterList.UpdateButtons()
    local none = CharacterList.Selected < 0
    ButtonSetDisabledFlag("CharacterWindowEnter", none)
    ButtonSetDisabledFlag("CharacterWindowDelete", none)
end

function CharacterList.OnCharacter()
    CharacterList.Select(SystemData.ActiveWindow.name)
end

function CharacterList.OnEnter()
    if CharacterList.Selected >= 0 then
        SelectCharacter(CharacterList.Selected)
    end
end

function CharacterList.OnDelete()
    if CharacterList.Selected < 0 then
        return
    end
    local slot = CharacterList.Selected
    MessageBox.Confirm(Skin.W("Delete this character for ever?"), function()
        DeleteCharacter(slot)
    end)
end

function CharacterList.OnNew()
    CharacterList.Hide()
    CharacterCreation.Show()
end

function CharacterList.OnBack()
    LoginWindow.Show()
end
