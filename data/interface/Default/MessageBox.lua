-- The message box: login and connection failures with their reason, the interface's error
-- text, and yes-or-no confirmations. OK after a failure returns to the login screen.
MessageBox = {}
MessageBox.OnConfirmed = nil
MessageBox.ReturnToLogin = false

-- SystemData.Login.statusCode of a refused login.
MessageBox.LoginReasons = {
    [0] = "The account name or password is incorrect.",
    [1] = "Someone is already using this account.",
    [2] = "This account has been blocked.",
    [3] = "The account name or password is incorrect.",
    [4] = "There is a problem with the connection to the login server.",
}

function MessageBox.Initialize()
    ButtonSetText("MessageBoxWindowOk", Skin.W("OK"))
    ButtonSetText("MessageBoxWindowCancel", Skin.W("Cancel"))
    local events = SystemData.Events
    WindowRegisterEventHandler("MessageBoxWindow", events.LOGIN_FAILED, "MessageBox.OnLoginFailed")
    WindowRegisterEventHandler("MessageBoxWindow", events.LOGIN_REJECT, "MessageBox.OnLoginReject")
    WindowRegisterEventHandler("MessageBoxWindow", events.LOGIN_CONNECT_FAILED, "MessageBox.OnLoginConnectFailed")
    WindowRegisterEventHandler("MessageBoxWindow", events.LOGIN_CONNECT_LOST, "MessageBox.OnLoginConnectLost")
    WindowRegisterEventHandler("MessageBoxWindow", events.GAMESERVER_CONNECT_FAILED, "MessageBox.OnGameConnectFailed")
    WindowRegisterEventHandler("MessageBoxWindow", events.GAMESERVER_CONNECT_LOST, "MessageBox.OnGameConnectLost")
    WindowRegisterEventHandler("MessageBoxWindow", events.LOGIN_DELAY, "MessageBox.OnLoginDelay")
end

-- Shows text with OK alone; OK returns to the login screen when toLogin is true.
function MessageBox.Show(text, toLogin)
    MessageBox.NeverConnected = false
    MessageBox.OnConfirmed = nil
    MessageBox.ReturnToLogin = toLogin == true
    LabelSetText("MessageBoxWindowText", text)
    WindowClearAnchors("MessageBoxWindowOk")
    WindowAddAnchor("MessageBoxWindowOk", "bottom", "", "bottom", 0, -20)
    WindowSetShowing("MessageBoxWindowCancel", false)
    WindowSetShowing("MessageBoxWindow", true)
end

-- Shows a question with OK and Cancel; OK calls onConfirmed.
function MessageBox.Confirm(text, onConfirmed)
    MessageBox.Show(text, false)
    MessageBox.OnConfirmed = onConfirmed
    WindowClearAnchors("MessageBoxWindowOk")
    WindowAddAnchor("MessageBoxWindowOk", "bottom", "", "bottom", -60, -20)
    WindowSetShowing("MessageBoxWindowCancel", true)
end

function MessageBox.Hide()
    MessageBox.OnConfirmed = nil
    MessageBox.ReturnToLogin = false
    WindowSetShowing("MessageBoxWindow", false)
end

function MessageBox.IsShowing()
    return WindowGetShowing("MessageBoxWindow")
end

function MessageBox.OnOk()
    local confirmed = MessageBox.OnConfirmed
    local toLogin = MessageBox.ReturnToLogin
    MessageBox.Hide()
    if confirmed ~= nil then
        confirmed()
    end
    if toLogin then
        if InterfaceCore.CurrentSet == InterfaceCore.GAME then
            -- The game's log-out closes what is left of the connections and returns to the login.
            BroadcastEvent(SystemData.Events.LOG_OUT)
        else
            LoginWindow.Show()
        end
    end
end

function MessageBox.OnCancel()
    MessageBox.Hide()
end

function MessageBox.Reason(prefix)
    local code = SystemData.Login.statusCode or 0
    local reason = MessageBox.LoginReasons[code]
    if reason == nil then
        reason = "The server gave reason " .. code .. "."
    end
    return Skin.W(prefix .. " " .. reason)
end

function MessageBox.OnLoginFailed()
    MessageBox.Show(MessageBox.Reason("Login failed."), true)
end

function MessageBox.OnLoginReject()
    MessageBox.Show(Skin.W("The shard refused the character (reason " .. (SystemData.Login.statusCode or 0) .. ")."), true)
end

-- A connect that failed is reported as failed and then as lost: the box keeps the first reason
-- while it shows.
MessageBox.NeverConnected = false

function MessageBox.ShowFailedConnect(text)
    MessageBox.Show(text, true)
    MessageBox.NeverConnected = true
end

function MessageBox.ShowLostConnection(text)
    if MessageBox.NeverConnected and MessageBox.IsShowing() then
        return
    end
    MessageBox.Show(text, true)
end

function MessageBox.OnLoginConnectFailed()
    MessageBox.ShowFailedConnect(Skin.W("Could not connect to the login server."))
end

function MessageBox.OnLoginConnectLost()
    MessageBox.ShowLostConnection(Skin.W("The connection to the login server was lost."))
end

function MessageBox.OnGameConnectFailed()
    MessageBox.ShowFailedConnect(Skin.W("Could not connect to the shard."))
end

function MessageBox.OnGameConnectLost()
    MessageBox.ShowLostConnection(Skin.W("The connection to the shard was lost."))
end

function MessageBox.OnLoginDelay()
    local seconds = SystemData.Login.loginDelay or 0
    MessageBox.Show(Skin.W("The shard is busy: try again in " .. seconds .. " seconds."), true)
end
