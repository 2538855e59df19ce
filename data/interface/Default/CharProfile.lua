-- Character profiles ("CharProfileWindow", made hidden with the game's windows): shown when the
-- game publishes a profile (UPDATE_CHAR_PROFILE, WindowData.CharProfile). The player's own
-- profile text can be edited and is sent with UpdateCharProfile when saved.
CharProfile = {}
CharProfile.Id = 0
-- Shown only while a profile is on it: the window set shows its windows when it loads.
CharProfile.Showing = false

local function Hide()
    CharProfile.Showing = false
    WindowSetShowing("CharProfileWindow", false)
end

function CharProfile.Initialize()
    Hide()
    LabelSetText("CharProfileWindowTitle", Skin.W("Profile"))
    ButtonSetText("CharProfileWindowSave", Skin.W("Save"))
    ButtonSetText("CharProfileWindowClose", Skin.W("Close"))
    WindowRegisterEventHandler("CharProfileWindow", SystemData.Events.UPDATE_CHAR_PROFILE, "CharProfile.OnProfile")
end

function CharProfile.OnShown()
    if not CharProfile.Showing then
        WindowSetShowing("CharProfileWindow", false)
    end
end

function CharProfile.OnProfile()
    local profile = WindowData.CharProfile
    if profile == nil then
        return
    end
    CharProfile.Id = profile.Id or 0
    local own = CharProfile.Id ~= 0 and CharProfile.Id == WindowData.PlayerStatus.PlayerId
    LabelSetText("CharProfileWindowAge", profile.Age or Skin.W(""))
    LabelSetText("CharProfileWindowInfo", profile.Info or Skin.W(""))
    TextEditBoxSetText("CharProfileWindowEdit", profile.Info or Skin.W(""))
    WindowSetShowing("CharProfileWindowInfo", not own)
    WindowSetShowing("CharProfileWindowEdit", own)
    WindowSetShowing("CharProfileWindowSave", own)
    CharProfile.Showing = true
    WindowSetShowing("CharProfileWindow", true)
end

function CharProfile.OnSave()
    UpdateCharProfile(CharProfile.Id, TextEditBoxGetText("CharProfileWindowEdit"))
    Hide()
end

function CharProfile.OnClose()
    Hide()
end
