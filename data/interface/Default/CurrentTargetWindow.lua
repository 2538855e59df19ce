-- The current target's plate over the CurrentTarget model, with the target's MobileStatus for
-- its name and health.
CurrentTargetWindow = {}
CurrentTargetWindow.Id = 0

function CurrentTargetWindow.Initialize()
    WindowRegisterEventHandler("CurrentTargetWindow", WindowData.CurrentTarget.Event, "CurrentTargetWindow.OnTarget")
    WindowRegisterEventHandler("CurrentTargetWindow", WindowData.MobileStatus.Event, "CurrentTargetWindow.OnStatus")
    CurrentTargetWindow.Id = 0
    RegisterWindowData(WindowData.CurrentTarget.Type, 0)
    CurrentTargetWindow.OnTarget()
end

function CurrentTargetWindow.Shutdown()
    if CurrentTargetWindow.Id ~= 0 then
        UnregisterWindowData(WindowData.MobileStatus.Type, CurrentTargetWindow.Id)
        CurrentTargetWindow.Id = 0
    end
    UnregisterWindowData(WindowData.CurrentTarget.Type, 0)
end

function CurrentTargetWindow.OnTarget()
    local target = WindowData.CurrentTarget
    local id = 0
    if target ~= nil and target.HasTarget then
        id = target.TargetId or 0
    end
    if id ~= CurrentTargetWindow.Id then
        if CurrentTargetWindow.Id ~= 0 then
            UnregisterWindowData(WindowData.MobileStatus.Type, CurrentTargetWindow.Id)
        end
        CurrentTargetWindow.Id = id
        if id ~= 0 then
            RegisterWindowData(WindowData.MobileStatus.Type, id)
        end
    end
    CurrentTargetWindow.Refresh()
end

function CurrentTargetWindow.OnStatus()
    if WindowData.UpdateInstanceId == CurrentTargetWindow.Id then
        CurrentTargetWindow.Refresh()
    end
end

function CurrentTargetWindow.Refresh()
    local id = CurrentTargetWindow.Id
    WindowSetShowing("CurrentTargetWindowPlate", id ~= 0)
    local status = id ~= 0 and WindowData.MobileStatus[id] or nil
    if status == nil then
        LabelSetText("CurrentTargetWindowName", Skin.W(""))
        StatusBarSetMaximumValue("CurrentTargetWindowHealthBar", 0)
        StatusBarSetCurrentValue("CurrentTargetWindowHealthBar", 0)
        return
    end
    local current = status.CurrentHealth or 0
    local maximum = status.MaxHealth or 0
    LabelSetText("CurrentTargetWindowName", status.MobName or Skin.W(""))
    StatusBarSetMaximumValue("CurrentTargetWindowHealthBar", maximum)
    StatusBarSetCurrentValue("CurrentTargetWindowHealthBar", math.min(current, maximum))
end
