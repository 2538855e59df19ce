-- The house customisation window over the housing functions. The game makes it when the server
-- opens the house for customisation and destroys it when the customisation ends.
CustomizeHouseWindow = {}
-- The housing mode of removing pieces.
CustomizeHouseWindow.ModeRemove = 2
-- The housing command that asks the server to stop customising.
CustomizeHouseWindow.CommandStop = 6

function CustomizeHouseWindow.Initialize()
    LabelSetText("CustomizeHouseWindowTitle", Skin.W("Customize House"))
    ButtonSetText("CustomizeHouseWindowRemove", Skin.W("Remove"))
    ButtonSetText("CustomizeHouseWindowDone", Skin.W("Done"))
end

function CustomizeHouseWindow.OnRemove()
    SetHousingMode(CustomizeHouseWindow.ModeRemove)
end

function CustomizeHouseWindow.OnDone()
    SendHousingSystemMsg(CustomizeHouseWindow.CommandStop)
end
