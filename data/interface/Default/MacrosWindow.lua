-- The macros window. The macro list is the user-action functions' hotbar
-- SystemData.MacroSystem.STATIC_MACRO_ID, a macro's position in it the item index and a step's
-- position in the macro the sub-index. The window reads the list afresh whenever it may have
-- changed; while it fills its boxes it ignores their change handlers.
MacrosWindow = {}
MacrosWindow.IsOpen = false
MacrosWindow.Selected = 0
MacrosWindow.Filling = false
MacrosWindow.Recording = false
MacrosWindow.MaxRows = 12
MacrosWindow.MaxSteps = 6
MacrosWindow.StepHeight = 30
MacrosWindow.SpellType = 1
MacrosWindow.DelayType = 7
MacrosWindow.SayType = 52
-- The icons the steps made here start with.
MacrosWindow.StepIcons = { [7] = 623, [52] = 632 }
MacrosWindow.StepNames = {
    [1] = "Spell", [4] = "Skill", [7] = "Delay", [10] = "War/Peace", [22] = "Bow", [23] = "Salute",
    [52] = "Say", [53] = "Emote", [54] = "Whisper", [55] = "Yell", [61] = "Command",
}

function MacrosWindow.List()
    return SystemData.MacroSystem.STATIC_MACRO_ID
end

function MacrosWindow.Toggle()
    InterfaceCore.Toggle("MacrosWindow", MacrosWindow.IsOpen, MacrosWindow.Refresh)
end

function MacrosWindow.Initialize()
    MacrosWindow.IsOpen = true
    LabelSetText("MacrosWindowTitle", Skin.W("Macros"))
    LabelSetText("MacrosWindowNameLabel", Skin.W("Name"))
    LabelSetText("MacrosWindowCountLabel", Skin.W("Times"))
    LabelSetText("MacrosWindowKeyLabel", Skin.W("Key"))
    LabelSetText("MacrosWindowStepsLabel", Skin.W("Steps (drop actions here)"))
    ButtonSetText("MacrosWindowNew", Skin.W("New"))
    ButtonSetText("MacrosWindowDelete", Skin.W("Delete"))
    ButtonSetText("MacrosWindowAddSay", Skin.W("Add Say"))
    ButtonSetText("MacrosWindowAddDelay", Skin.W("Add Delay"))
    ButtonSetText("MacrosWindowClose", Skin.W("Close"))
    ButtonSetStayDownFlag("MacrosWindowRepeat", true)
    WindowRegisterEventHandler("MacrosWindow", SystemData.Events.MACRO_CHANGED, "MacrosWindow.Refresh")
    WindowRegisterEventHandler("MacrosWindow", SystemData.Events.INTERFACE_KEY_RECORDED,
                               "MacrosWindow.OnKeyRecorded")
    WindowRegisterEventHandler("MacrosWindow", SystemData.Events.INTERFACE_KEY_CANCEL_RECORD,
                               "MacrosWindow.OnKeyCancelled")
    MacrosWindow.Selected = MacroSystemGetNumMacros() > 0 and 1 or 0
    MacrosWindow.Refresh()
end

function MacrosWindow.Shutdown()
    MacrosWindow.IsOpen = false
    MacrosWindow.Selected = 0
    MacrosWindow.Recording = false
end

-- The macro list and the chosen macro's fields and steps.
function MacrosWindow.Refresh()
    if not MacrosWindow.IsOpen then
        return
    end
    local list = MacrosWindow.List()
    local count = MacroSystemGetNumMacros()
    if MacrosWindow.Selected > count then
        MacrosWindow.Selected = count
    end
    local selected = MacrosWindow.Selected
    MacrosWindow.Filling = true
    for index = 1, MacrosWindow.MaxRows do
        local row = "MacrosWindowRow" .. index
        if index <= count then
            if not DoesWindowNameExist(row) then
                ActionRows.Make("MacrosWindow", index, MacrosWindow.MaxRows, "MacrosWindow.OnMacroDown",
                                "MacrosWindow.OnMacroUp")
            end
            WindowSetShowing(row, true)
            LabelSetText(row .. "Name", MacrosWindow.MacroName(index))
            LabelSetText(row .. "Value", Skin.W(index == selected and "<" or ""))
            ActionRows.SetIcon(row, UserActionGetIconId(list, index, 0))
        elseif DoesWindowNameExist(row) then
            WindowSetShowing(row, false)
        end
    end
    local steps = 0
    if selected > 0 then
        TextEditBoxSetText("MacrosWindowName", UserActionMacroGetName(list, selected))
        local repeating = UserActionMacroGetRepeatEnabled(list, selected)
        ButtonSetPressedFlag("MacrosWindowRepeat", repeating)
        ButtonSetText("MacrosWindowRepeat", Skin.W(repeating and "Repeat: on" or "Repeat: off"))
        TextEditBoxSetText("MacrosWindowRepeatCount", Skin.W(UserActionMacroGetRepeatCount(list, selected)))
        local key = UserActionMacroGetBinding(list, selected)
        ButtonSetText("MacrosWindowKey", tostring(key) == "" and Skin.W("Set key") or key)
        steps = UserActionMacroGetNumActions(list, selected)
    else
        TextEditBoxSetText("MacrosWindowName", Skin.W(""))
        TextEditBoxSetText("MacrosWindowRepeatCount", Skin.W(""))
        ButtonSetText("MacrosWindowKey", Skin.W(""))
        ButtonSetText("MacrosWindowRepeat", Skin.W(""))
    end
    if MacrosWindow.Recording then
        ButtonSetText("MacrosWindowKey", Skin.W("Press a key"))
    end
    for step = 1, MacrosWindow.MaxSteps do
        local row = "MacrosWindowStep" .. step
        if step <= steps then
            MacrosWindow.MakeStepRow(row, step)
            MacrosWindow.ShowStep(row, selected, step)
        elseif DoesWindowNameExist(row) then
            WindowSetShowing(row, false)
        end
    end
    MacrosWindow.Filling = false
end

function MacrosWindow.MacroName(index)
    local name = UserActionMacroGetName(MacrosWindow.List(), index)
    if tostring(name) == "" then
        return Skin.W("Macro " .. UserActionGetId(MacrosWindow.List(), index, 0))
    end
    return name
end

function MacrosWindow.MakeStepRow(row, step)
    if DoesWindowNameExist(row) then
        WindowSetShowing(row, true)
        return
    end
    CreateWindowFromTemplate(row, "MacroStepTemplate", "MacrosWindowSteps", true)
    Skin.PlaceAt(row, 0, (step - 1) * MacrosWindow.StepHeight)
    WindowSetId(row, step)
    WindowSetId(row .. "Value", step)
    WindowSetId(row .. "Remove", step)
    ButtonSetText(row .. "Remove", Skin.W("x"))
    WindowRegisterCoreEventHandler(row, "OnLButtonUp", "MacrosWindow.OnDropStep")
end

-- A step's kind, icon and, for a delay or a speech step, its seconds or text.
function MacrosWindow.ShowStep(row, selected, step)
    local list = MacrosWindow.List()
    local stepType = UserActionGetType(list, selected, step)
    local name = MacrosWindow.StepNames[stepType] or ("Action " .. stepType)
    if stepType == MacrosWindow.SpellType then
        local _, _, _, _, _, spell = GetAbilityData(UserActionGetId(list, selected, step))
        name = spell or name
    end
    LabelSetText(row .. "Name", Skin.W(name))
    ActionRows.SetIcon(row, UserActionGetIconId(list, selected, step))
    local value = row .. "Value"
    if stepType == MacrosWindow.DelayType then
        TextEditBoxSetText(value, Skin.W(string.format("%.2f", UserActionDelayGetDelay(list, selected, step))))
        WindowSetShowing(value, true)
    elseif UserActionIsSpeechType(list, selected, step) then
        TextEditBoxSetText(value, UserActionSpeechGetText(list, selected, step))
        WindowSetShowing(value, true)
    else
        WindowSetShowing(value, false)
    end
end

-- A press on a macro may become a drag, which carries a reference to the macro.
function MacrosWindow.OnMacroDown()
    local index = ActionRows.Active()
    local list = MacrosWindow.List()
    if index > 0 and index <= MacroSystemGetNumMacros() then
        DragSlotSetActionMouseClickData(SystemData.UserAction.TYPE_MACRO_REFERENCE, UserActionGetId(list, index, 0),
                                        UserActionGetIconId(list, index, 0))
    end
end

function MacrosWindow.OnMacroUp()
    local index = ActionRows.Active()
    if ActionRows.Released() and index > 0 and index <= MacroSystemGetNumMacros() then
        MacrosWindow.Selected = index
        MacrosWindow.Refresh()
    end
end

function MacrosWindow.OnNew()
    MacrosWindow.Selected = MacroSystemAddMacroItem()
    MacrosWindow.Refresh()
end

function MacrosWindow.OnDelete()
    if MacrosWindow.Selected > 0 then
        MacroSystemDeleteMacroItem(MacrosWindow.Selected)
        MacrosWindow.Refresh()
    end
end

-- The macro a box's change applies to: none while the window fills its boxes.
function MacrosWindow.EditedMacro()
    if MacrosWindow.Filling or MacrosWindow.Selected == 0 then
        return nil
    end
    return MacrosWindow.Selected
end

function MacrosWindow.OnNameChanged()
    local selected = MacrosWindow.EditedMacro()
    if selected == nil then
        return
    end
    local name = TextEditBoxGetText("MacrosWindowName")
    if tostring(name) ~= tostring(UserActionMacroGetName(MacrosWindow.List(), selected)) then
        UserActionMacroSetName(MacrosWindow.List(), selected, name)
        LabelSetText("MacrosWindowRow" .. selected .. "Name", MacrosWindow.MacroName(selected))
    end
end

function MacrosWindow.OnRepeat()
    local selected = MacrosWindow.Selected
    if selected > 0 then
        local list = MacrosWindow.List()
        UserActionMacroSetRepeatEnabled(list, selected, not UserActionMacroGetRepeatEnabled(list, selected))
    end
    MacrosWindow.Refresh()
end

function MacrosWindow.OnRepeatCount()
    local selected = MacrosWindow.EditedMacro()
    if selected == nil then
        return
    end
    local count = tonumber(Skin.EditText("MacrosWindowRepeatCount"))
    if count ~= nil and count ~= UserActionMacroGetRepeatCount(MacrosWindow.List(), selected) then
        UserActionMacroSetRepeatCount(MacrosWindow.List(), selected, count)
    end
end

-- The next key or mouse button the player presses becomes the macro's key.
function MacrosWindow.OnRecordKey()
    if MacrosWindow.Selected == 0 then
        return
    end
    MacrosWindow.Recording = true
    ButtonSetText("MacrosWindowKey", Skin.W("Press a key"))
    BroadcastEvent(SystemData.Events.INTERFACE_RECORD_KEY)
end

function MacrosWindow.OnKeyRecorded()
    if not MacrosWindow.Recording then
        return
    end
    MacrosWindow.Recording = false
    if MacrosWindow.Selected > 0 then
        UserActionMacroUpdateBinding(MacrosWindow.List(), MacrosWindow.Selected, SystemData.RecordedKey)
    end
    MacrosWindow.Refresh()
end

function MacrosWindow.OnKeyCancelled()
    if MacrosWindow.Recording then
        MacrosWindow.Recording = false
        MacrosWindow.Refresh()
    end
end

-- An action (or a carried item, which becomes its use) let go over the steps is the last step.
function MacrosWindow.OnDropStep()
    local selected = MacrosWindow.Selected
    local dragType = SystemData.DragItem.DragType
    if selected == 0 or dragType == SystemData.DragItem.TYPE_NONE then
        return
    end
    DragSlotDropAction(MacrosWindow.List(), selected, 0)
    MacrosWindow.TakeFirstStepsIcon(selected)
    MacrosWindow.Refresh()
end

function MacrosWindow.AddStep(stepType)
    local selected = MacrosWindow.Selected
    if selected == 0 then
        return
    end
    local list = MacrosWindow.List()
    local step = UserActionMacroAddNewAction(list, selected, stepType, 0, 0)
    if step ~= nil then
        UserActionSetIconId(list, selected, step, MacrosWindow.StepIcons[stepType])
    end
    MacrosWindow.TakeFirstStepsIcon(selected)
    MacrosWindow.Refresh()
end

function MacrosWindow.OnAddSay()
    MacrosWindow.AddStep(MacrosWindow.SayType)
end

function MacrosWindow.OnAddDelay()
    MacrosWindow.AddStep(MacrosWindow.DelayType)
end

-- A macro without an icon shows its first step's.
function MacrosWindow.TakeFirstStepsIcon(selected)
    local list = MacrosWindow.List()
    if UserActionGetIconId(list, selected, 0) == 0 and UserActionMacroGetNumActions(list, selected) > 0 then
        UserActionSetIconId(list, selected, 0, UserActionGetIconId(list, selected, 1))
    end
end

function MacrosWindow.OnStepValue()
    local selected = MacrosWindow.EditedMacro()
    if selected == nil then
        return
    end
    local box = SystemData.ActiveWindow.name
    local step = WindowGetId(box)
    local list = MacrosWindow.List()
    if step < 1 or step > UserActionMacroGetNumActions(list, selected) then
        return
    end
    if UserActionGetType(list, selected, step) == MacrosWindow.DelayType then
        local seconds = tonumber(Skin.EditText(box))
        if seconds ~= nil and seconds >= 0 then
            UserActionDelaySetDelay(list, selected, step, seconds)
        end
    elseif UserActionIsSpeechType(list, selected, step) then
        UserActionSpeechSetText(list, selected, step, TextEditBoxGetText(box))
    end
end

function MacrosWindow.OnRemoveStep()
    local selected = MacrosWindow.Selected
    local step = WindowGetId(SystemData.ActiveWindow.name)
    if selected > 0 and step > 0 then
        UserActionMacroRemoveAction(MacrosWindow.List(), selected, step)
    end
    MacrosWindow.Refresh()
end
