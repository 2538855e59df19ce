-- Spellbooks ("Spellbook_<id>"): the spells the book holds, from the Spellbook model.
Spellbook = {}
Spellbook.Open = {}

local function BookOf(name)
    return DialogItems.IdOf(name, "Spellbook")
end

function Spellbook.Initialize()
    local name = SystemData.ActiveWindow.name
    local id = BookOf(name)
    if id == nil then
        return
    end
    Spellbook.Open[id] = true
    LabelSetText(name .. "Title", Skin.W("Spellbook"))
    ButtonSetText(name .. "Close", Skin.W("Close"))
    WindowRegisterEventHandler(name, WindowData.Spellbook.Event, "Spellbook.OnChange")
    RegisterWindowData(WindowData.Spellbook.Type, id)
    Spellbook.Refresh(id)
end

function Spellbook.Shutdown()
    local id = BookOf(SystemData.ActiveWindow.name)
    if id ~= nil and Spellbook.Open[id] then
        Spellbook.Open[id] = nil
        UnregisterWindowData(WindowData.Spellbook.Type, id)
    end
end

function Spellbook.OnChange()
    local id = BookOf(SystemData.ActiveWindow.name)
    if id ~= nil and WindowData.UpdateInstanceId == id then
        Spellbook.Refresh(id)
    end
end

-- "Spells 1, 3" counted from the book's first spell.
function Spellbook.Refresh(id)
    local book = WindowData.Spellbook[id]
    local held = {}
    if book ~= nil and book.spells ~= nil then
        for n, present in ipairs(book.spells) do
            if present ~= 0 then
                held[#held + 1] = tostring((book.firstSpellNum or 1) + n - 1)
            end
        end
    end
    local text = #held > 0 and ("Spells " .. table.concat(held, ", ")) or "No spells"
    LabelSetText("Spellbook_" .. id .. "Spells", Skin.W(text))
end

function Spellbook.OnClose()
    DestroyWindow(WindowGetParent(SystemData.ActiveWindow.name))
end
