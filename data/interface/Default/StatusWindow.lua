-- The status bar over the PlayerStatus model.
StatusWindow = {}
StatusWindow.Bars = {
    { bar = "StatusWindowHealthBar", text = "StatusWindowHealthText", current = "CurrentHealth", maximum = "MaxHealth" },
    { bar = "StatusWindowManaBar", text = "StatusWindowManaText", current = "CurrentMana", maximum = "MaxMana" },
    { bar = "StatusWindowStaminaBar", text = "StatusWindowStaminaText", current = "CurrentStamina", maximum = "MaxStamina" },
}

function StatusWindow.Initialize()
    WindowRegisterEventHandler("StatusWindow", WindowData.PlayerStatus.Event, "StatusWindow.Update")
    -- Registering writes the model's present data at once.
    RegisterWindowData(WindowData.PlayerStatus.Type, 0)
    StatusWindow.Update()
end

function StatusWindow.Shutdown()
    UnregisterWindowData(WindowData.PlayerStatus.Type, 0)
end

function StatusWindow.Update()
    local status = WindowData.PlayerStatus
    for _, entry in ipairs(StatusWindow.Bars) do
        local current = status[entry.current] or 0
        local maximum = status[entry.maximum] or 0
        StatusBarSetMaximumValue(entry.bar, maximum)
        StatusBarSetCurrentValue(entry.bar, math.min(current, maximum))
        LabelSetText(entry.text, Skin.W(current .. " / " .. maximum))
    end
end
