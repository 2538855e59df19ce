-- The login screen. Logging in leads to the shard list (ShardList.lua); failures come back as
-- events that the message box reports (MessageBox.lua).
LoginWindow = {}

function LoginWindow.Initialize()
    LabelSetText("LoginBackdropTitle", Skin.W("Welcome, traveller"))
    LabelSetText("LoginWindowTitle", Skin.W("Log In"))
    LabelSetText("LoginWindowAccountLabel", Skin.W("Account"))
    LabelSetText("LoginWindowPasswordLabel", Skin.W("Password"))
    LabelSetText("LoginWindowStatus", Skin.W(""))
    ButtonSetText("LoginWindowLogIn", Skin.W("Log In"))
    ButtonSetText("LoginWindowQuit", Skin.W("Quit"))
    WindowRegisterEventHandler("LoginWindow", SystemData.Events.UPDATE_SHARDLIST, "LoginWindow.OnShardList")
    WindowAssignFocus("LoginWindowAccount", true)
end

function LoginWindow.OnLogIn()
    local account = Skin.EditText("LoginWindowAccount")
    local password = Skin.EditText("LoginWindowPassword")
    if account == "" then
        LabelSetText("LoginWindowStatus", Skin.W("Enter your account name."))
        WindowAssignFocus("LoginWindowAccount", true)
        return
    end
    LabelSetText("LoginWindowStatus", Skin.W("Connecting..."))
    TryLogin(account, password)
end

function LoginWindow.OnQuit()
    ExitGame()
end

-- The shard list arrived: the login window gives way to it.
function LoginWindow.OnShardList()
    LabelSetText("LoginWindowStatus", Skin.W(""))
    WindowSetShowing("LoginWindow", false)
    ShardList.Show()
end

-- Back to the login screen (a failure, "Back" from the lists, OK of the message box). The try
-- that led away from it is over: a refused login keeps its login under way until it is undone,
-- and the next "Log In" would otherwise be turned away.
function LoginWindow.Show()
    if InterfaceCore.CurrentSet ~= InterfaceCore.LOGIN then
        return
    end
    UndoLogin()
    ShardList.Hide()
    CharacterList.Hide()
    CharacterCreation.Hide()
    LabelSetText("LoginWindowStatus", Skin.W(""))
    WindowSetShowing("LoginWindow", true)
    TextEditBoxSetText("LoginWindowPassword", Skin.W(""))
    WindowAssignFocus("LoginWindowAccount", true)
end
