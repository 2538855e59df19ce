-- The hue picker ("HuePicker<id>", made by the game from WindowData.HuePicker): a grid of the
-- hues' colours; OK hands the chosen hue to the game with HuePickerColorSelected, Cancel only
-- closes.
HuePicker = {}
HuePicker.Open = {}
-- Up to HueCount cells, spread evenly over the hues from FirstHue to LastHue that the hue data
-- has (a hue the data lacks has no colour to show or to dye with).
HuePicker.FirstHue = 2
HuePicker.LastHue = 1000
HuePicker.HueCount = 40

function HuePicker.ExistingHues()
    local hues = {}
    for hue = HuePicker.FirstHue, HuePicker.LastHue do
        local r, g, b, a = HueRGBAValue(hue)
        if a ~= nil and a ~= 0 then
            hues[#hues + 1] = { hue = hue, r = r, g = g, b = b }
        end
    end
    if #hues <= HuePicker.HueCount then
        return hues
    end
    local chosen = {}
    for index = 0, HuePicker.HueCount - 1 do
        chosen[#chosen + 1] = hues[1 + math.floor(index * #hues / HuePicker.HueCount)]
    end
    return chosen
end

function HuePicker.Initialize()
    local name = SystemData.ActiveWindow.name
    local data = WindowData.HuePicker or {}
    HuePicker.Open[name] = { id = data.ObjectId or 0, listType = data.ListType or 0, hue = 0 }
    LabelSetText(name .. "Title", Skin.W("Choose a colour"))
    ButtonSetText(name .. "OK", Skin.W("OK"))
    ButtonSetText(name .. "Cancel", Skin.W("Cancel"))
    local picker = name .. "Colors"
    ColorPickerClear(picker)
    for _, entry in ipairs(HuePicker.ExistingHues()) do
        ColorPickerAddColor(picker, entry.r, entry.g, entry.b, entry.hue)
    end
    HuePicker.ShowHue(name)
end

function HuePicker.Shutdown()
    HuePicker.Open[SystemData.ActiveWindow.name] = nil
end

function HuePicker.ShowHue(name)
    local open = HuePicker.Open[name]
    LabelSetText(name .. "Hue", Skin.W(open.hue == 0 and "No colour chosen" or ("Hue " .. open.hue)))
end

function HuePicker.OnSelChanged()
    local picker = SystemData.ActiveWindow.name
    local name = WindowGetParent(picker)
    local open = HuePicker.Open[name]
    local _, _, _, hue = ColorPickerGetColor(picker)
    if open ~= nil and hue ~= nil then
        open.hue = hue
        HuePicker.ShowHue(name)
    end
end

function HuePicker.OnOK()
    local name = WindowGetParent(SystemData.ActiveWindow.name)
    local open = HuePicker.Open[name]
    if open ~= nil then
        HuePickerColorSelected(open.id, open.listType, open.hue)
    end
    DestroyWindow(name)
end

function HuePicker.OnCancel()
    DestroyWindow(WindowGetParent(SystemData.ActiveWindow.name))
end
