-- The server's highlight of a window ("HighlightEffect<suffix>", made by the game): a frame over
-- WindowData.HighlightEffect.windowToHighlight that pulses for highlightTime seconds, then goes.
HighlightEffect = {}
HighlightEffect.Open = {}
HighlightEffect.PulseSeconds = 0.5

function HighlightEffect.Initialize()
    local name = SystemData.ActiveWindow.name
    HighlightEffect.Open[name] = { target = "", remaining = 0 }
    WindowRegisterEventHandler(name, WindowData.HighlightEffect.Event, "HighlightEffect.OnChange")
    RegisterWindowData(WindowData.HighlightEffect.Type, 0)
end

function HighlightEffect.Shutdown()
    local name = SystemData.ActiveWindow.name
    if HighlightEffect.Open[name] ~= nil then
        HighlightEffect.Open[name] = nil
        UnregisterWindowData(WindowData.HighlightEffect.Type, 0)
    end
end

function HighlightEffect.OnChange()
    local name = SystemData.ActiveWindow.name
    local open = HighlightEffect.Open[name]
    local data = WindowData.HighlightEffect
    if open == nil or data == nil or data.startHighlight ~= true then
        return
    end
    data.startHighlight = false
    open.target = data.windowToHighlight or ""
    open.remaining = data.highlightTime or 0
    if open.target == "" or not DoesWindowNameExist(open.target) then
        WindowSetShowing(name, false)
        return
    end
    WindowClearAnchors(name)
    WindowAddAnchor(name, "topleft", open.target, "topleft", -4, -4)
    WindowAddAnchor(name, "bottomright", open.target, "bottomright", 4, 4)
    WindowStartAlphaAnimation(name, 2, 1.0, 0.2, HighlightEffect.PulseSeconds, 0, 0)
    WindowSetShowing(name, true)
end

function HighlightEffect.OnUpdate(elapsed)
    local name = SystemData.ActiveWindow.name
    local open = HighlightEffect.Open[name]
    if open == nil or open.remaining <= 0 then
        return
    end
    open.remaining = open.remaining - elapsed
    if open.remaining <= 0 then
        DestroyWindow(name)
    end
end
