-- The hue picker ("HuePicker<id>", made by the game from WindowData.HuePicker): a grid of the
-- hues' colours; OK hands the chosen hue to the game with HuePickerColorSelected, Cancel only
-- closes.
HuePicker = {}
HuePicker.Open = {}
-- Every HueStep-th hue from 2 on, as cells of the picker.
HuePicker.HueStep = 25
HuePicker.HueCount = 40

function HuePicker.Initialize()
    local name = SystemData.ActiveWindow.name
    local data = WindowData.HuePicker or {}
    HuePicker.Open[name] = { id = data.ObjectId or 0, listType = data.ListType or 0, hue = 0 }
    LabelSetText(name .. "Title", Skin.W("Choose a colour"))
    ButtonSetText(name .. "OK", Skin.W("OK"))
    ButtonSetText(name .. "Cancel", Skin.W("Cancel"))
    local picker = name .. "Colors"
    ColorPickerClear(picker)
    for index = 0, HuePicker.HueCount - 1 do
        local hue = 2 + index * HuePicker.HueStep
        local r, g, b = HueRGBAValue(hue)
        ColorPickerAddColor(picker, r, g, b, hue)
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
