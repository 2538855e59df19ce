-- The spells window: the abilities table's rows, asked for by id from 1 until an id has no row,
-- each with its icon and name.
SpellsWindow = {}
SpellsWindow.IsOpen = false
SpellsWindow.PerColumn = 6
SpellsWindow.ActionType = 1
-- { id, icon } by row index.
SpellsWindow.Rows = {}

function SpellsWindow.Toggle()
    InterfaceCore.Toggle("SpellsWindow", SpellsWindow.IsOpen)
end

function SpellsWindow.Initialize()
    SpellsWindow.IsOpen = true
    LabelSetText("SpellsWindowTitle", Skin.W("Spells"))
    ButtonSetText("SpellsWindowClose", Skin.W("Close"))
    SpellsWindow.Rows = {}
    local id = 1
    while id <= SpellsWindow.PerColumn do
        local icon, _, _, _, _, name = GetAbilityData(id)
        if icon == nil then
            break
        end
        local row = ActionRows.Make("SpellsWindow", id, SpellsWindow.PerColumn, "SpellsWindow.OnDown",
                                    "SpellsWindow.OnUp")
        LabelSetText(row .. "Name", Skin.W(name))
        ActionRows.SetIcon(row, icon)
        SpellsWindow.Rows[id] = { id = id, icon = icon }
        id = id + 1
    end
end

function SpellsWindow.Shutdown()
    SpellsWindow.IsOpen = false
    SpellsWindow.Rows = {}
end

function SpellsWindow.OnDown()
    local spell = SpellsWindow.Rows[ActionRows.Active()]
    if spell ~= nil then
        DragSlotSetActionMouseClickData(SpellsWindow.ActionType, spell.id, spell.icon)
    end
end

function SpellsWindow.OnUp()
    local spell = SpellsWindow.Rows[ActionRows.Active()]
    if spell ~= nil and ActionRows.Released() then
        UserActionCastSpell(spell.id)
    end
end
