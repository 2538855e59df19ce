-- Speech over the speaker: a chat line whose source is a mobile in the world shows over that
-- mobile ("OverheadChat_<id>", attached to it) while SystemData.Settings.Interface.OverheadChat
-- is on, and goes after OverheadChatFadeDelay seconds; a newer line of the same speaker replaces
-- it and starts the time again.
OverheadChat = {}
-- Per speaker id: seconds left.
OverheadChat.Open = {}
OverheadChat.DefaultSeconds = 2
-- The spoken channels: say, emote, whisper, yell.
OverheadChat.Channels = { [2] = true, [5] = true, [7] = true, [8] = true }

local function Setting(name)
    local interface = SystemData.Settings ~= nil and SystemData.Settings.Interface or nil
    return interface ~= nil and interface[name] or nil
end

function OverheadChat.Initialize()
    OverheadChat.Open = {}
    WindowRegisterEventHandler("OverheadChatWindow", SystemData.Events.TEXT_ARRIVED, "OverheadChat.OnText")
end

function OverheadChat.Shutdown()
    for id in pairs(OverheadChat.Open) do
        local name = "OverheadChat_" .. id
        if DoesWindowNameExist(name) then
            DestroyWindow(name)
        end
    end
    OverheadChat.Open = {}
end

function OverheadChat.OnText()
    local id = SystemData.TextSourceID
    local text = SystemData.Text
    if Setting("OverheadChat") == false or id == nil or text == nil or wstring.len(text) == 0 or
        not OverheadChat.Channels[SystemData.TextChannelID or 0] or not IsMobile(id) then
        return
    end
    local name = "OverheadChat_" .. id
    if not DoesWindowNameExist(name) then
        if not CreateWindowFromTemplate(name, "OverheadChatTemplate", "Root", true) then
            return
        end
        AttachWindowToWorldObject(id, name)
    end
    LabelSetText(name .. "Text", text)
    local seconds = tonumber(Setting("OverheadChatFadeDelay")) or OverheadChat.DefaultSeconds
    OverheadChat.Open[id] = math.max(seconds, 0.5)
end

function OverheadChat.OnUpdate(elapsed)
    for id, left in pairs(OverheadChat.Open) do
        left = left - elapsed
        if left > 0 then
            OverheadChat.Open[id] = left
        else
            OverheadChat.Open[id] = nil
            local name = "OverheadChat_" .. id
            if DoesWindowNameExist(name) then
                DetachWindowFromWorldObject(id, name)
                DestroyWindow(name)
            end
        end
    end
end
