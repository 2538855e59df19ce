-- The skills window: the skill table's rows (loaded into WindowData.SkillTable) with their icons
-- and the player's values from the SkillDynamicData model, in three columns. The table numbers
-- skills from 1; the server and the model from 0.
SkillsWindow = {}
SkillsWindow.IsOpen = false
SkillsWindow.PerColumn = 20
SkillsWindow.ActionType = 4
-- The table's rows by row index.
SkillsWindow.Rows = {}

function SkillsWindow.Toggle()
    InterfaceCore.Toggle("SkillsWindow", SkillsWindow.IsOpen)
end

function SkillsWindow.Initialize()
    SkillsWindow.IsOpen = true
    LabelSetText("SkillsWindowTitle", Skin.W("Skills"))
    ButtonSetText("SkillsWindowClose", Skin.W("Close"))
    QMBuildTableFromCSV("data/gamedata/skilldata.csv", "SkillTable")
    SkillsWindow.Rows = {}
    for index, skill in ipairs(WindowData.SkillTable or {}) do
        local row = ActionRows.Make("SkillsWindow", index, SkillsWindow.PerColumn, "SkillsWindow.OnDown",
                                    "SkillsWindow.OnUp")
        LabelSetText(row .. "Name", skill.Name)
        ActionRows.SetIcon(row, skill.IconId)
        SkillsWindow.Rows[index] = skill
        RegisterWindowData(WindowData.SkillDynamicData.Type, skill.SkillId - 1)
        SkillsWindow.ShowValue(index)
    end
    WindowRegisterEventHandler("SkillsWindow", WindowData.SkillDynamicData.Event, "SkillsWindow.OnValues")
end

function SkillsWindow.Shutdown()
    SkillsWindow.IsOpen = false
    for _, skill in ipairs(SkillsWindow.Rows) do
        UnregisterWindowData(WindowData.SkillDynamicData.Type, skill.SkillId - 1)
    end
    SkillsWindow.Rows = {}
    QMUnloadCSVTable("SkillTable")
end

-- The value in tenths, as "50.0"; nothing until the server sent the skill.
function SkillsWindow.ShowValue(index)
    local values = WindowData.SkillDynamicData[SkillsWindow.Rows[index].SkillId - 1]
    local text = ""
    if values ~= nil and values.TempSkillValue ~= nil then
        text = string.format("%.1f", values.TempSkillValue / 10)
    end
    LabelSetText("SkillsWindowRow" .. index .. "Value", Skin.W(text))
end

function SkillsWindow.OnValues()
    for index, skill in ipairs(SkillsWindow.Rows) do
        if skill.SkillId - 1 == WindowData.UpdateInstanceId then
            SkillsWindow.ShowValue(index)
        end
    end
end

function SkillsWindow.OnDown()
    local skill = SkillsWindow.Rows[ActionRows.Active()]
    if skill ~= nil then
        DragSlotSetActionMouseClickData(SkillsWindow.ActionType, skill.SkillId, skill.IconId)
    end
end

function SkillsWindow.OnUp()
    local skill = SkillsWindow.Rows[ActionRows.Active()]
    if skill ~= nil and ActionRows.Released() then
        UserActionUseSkill(skill.SkillId)
    end
end
