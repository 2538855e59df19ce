-- The chat window over the "Chat" text log, which the game fills with what is said.
ChatWindow = {}
-- The channel argument of SendChat: empty, so a prefix in the text or the last "/" command
-- chooses how the text is spoken.
ChatWindow.Channel = ""

function ChatWindow.Initialize()
    LogDisplayAddLog("ChatWindowLog", "Chat", true)
    LogDisplayScrollToBottom("ChatWindowLog")
end

function ChatWindow.OnSend()
    local text = TextEditBoxGetText("ChatWindowContainerTextInput")
    TextEditBoxSetText("ChatWindowContainerTextInput", Skin.W(""))
    WindowAssignFocus("ChatWindowContainerTextInput", false)
    if text == nil or wstring.len(text) == 0 then
        return
    end
    if SendChat ~= nil then
        SendChat(Skin.W(ChatWindow.Channel), text)
    end
end

-- A command at the start of the box ("/p", "/t Name,") switches the channel; the prompt beside
-- the box shows the channel the line will be sent on.
function ChatWindow.OnTextChanged()
    if CheckForNewChannel == nil then
        return
    end
    local prompt = CheckForNewChannel("ChatWindowContainerTextInput")
    if prompt ~= nil then
        LabelSetText("ChatWindowChannel", prompt)
    end
end

function ChatWindow.OnEscape()
    TextEditBoxSetText("ChatWindowContainerTextInput", Skin.W(""))
    WindowAssignFocus("ChatWindowContainerTextInput", false)
end
