-- The tracking plates: the tracked id is the number after "TrackingPointer_".
TrackingPointer = {}

function TrackingPointer.Initialize()
    TrackingPointer.Refresh()
end

function TrackingPointer.Refresh()
    local name = SystemData.ActiveWindow.name
    local id = tonumber(string.match(name, "_(%d+)$"))
    local pointer = id ~= nil and SystemData.TrackingPointer ~= nil and SystemData.TrackingPointer[id] or nil
    if pointer == nil then
        LabelSetText(name .. "Text", Skin.W("Tracking"))
        return
    end
    LabelSetText(name .. "Text", Skin.W("Tracking: " .. (pointer.PointerX or 0) .. ", " .. (pointer.PointerY or 0)))
end
