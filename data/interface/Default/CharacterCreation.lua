-- Character creation. The choices are kept in WindowData.CharacterCreation.Current, which the
-- game reads back when CHARACTER_CREATION_RETREIVE_PLAYER is raised.
CharacterCreation = {}
CharacterCreation.IsOpen = false
CharacterCreation.StatTotal = 90
CharacterCreation.StatMinimum = 10
CharacterCreation.StatMaximum = 60
CharacterCreation.StatStep = 5
CharacterCreation.SkillValues = { 30, 30, 30, 10 }
CharacterCreation.SkillCount = 58
-- Hues offered for the skin and the hair, with their names.
CharacterCreation.SkinHues = { { 1002, "Fair" }, { 1011, "Tanned" }, { 1020, "Bronze" }, { 1030, "Dark" } }
CharacterCreation.HairHues = { { 1102, "Black" }, { 1111, "Brown" }, { 1120, "Auburn" }, { 1130, "Fair" } }
CharacterCreation.Genders = { { 0, "Male" }, { 1, "Female" } }

-- The rows that cycle through choices: the row's name, its label and the list it steps through.
CharacterCreation.Rows = {}

local function Row(key, label, y)
    return { key = key, label = label, y = y, index = 1 }
end

function CharacterCreation.Initialize()
    CharacterCreation.IsOpen = true
    LabelSetText("CreationWindowTitle", Skin.W("New Character"))
    LabelSetText("CreationWindowNameLabel", Skin.W("Name"))
    LabelSetText("CreationWindowStatus", Skin.W(""))
    ButtonSetText("CreationWindowCreate", Skin.W("Create"))
    ButtonSetText("CreationWindowBack", Skin.W("Back"))
    RegisterWindowData(WindowData.CharacterCreation.Type, 0)
    RegisterWindowData(WindowData.SkillList.Type, 0)
    WindowRegisterEventHandler("CreationWindow", SystemData.Events.CHARACTER_CREATION_PAPERDOLL_UPDATED,
                               "CharacterCreation.ShowPicture")

    CharacterCreation.Rows = {
        Row("Body", "Body", 100), Row("Skin", "Skin", 130), Row("Hair", "Hair", 160),
        Row("Strength", "Strength", 196), Row("Dexterity", "Dexterity", 226),
        Row("Intelligence", "Intelligence", 256),
        Row("Skill1", "Skill", 292), Row("Skill2", "Skill", 322), Row("Skill3", "Skill", 352),
        Row("City", "City", 382),
    }
    for _, row in ipairs(CharacterCreation.Rows) do
        CharacterCreation.MakeRow(row)
    end
    CharacterCreation.Reset()
end

function CharacterCreation.Shutdown()
    CharacterCreation.IsOpen = false
    UnregisterWindowData(WindowData.CharacterCreation.Type, 0)
    UnregisterWindowData(WindowData.SkillList.Type, 0)
end

-- One row: its label, "<", the value and ">".
function CharacterCreation.MakeRow(row)
    local base = "CreationWindow" .. row.key
    CreateWindowFromTemplate(base .. "Label", "CreationLabelTemplate", "CreationWindow", true)
    Skin.PlaceAt(base .. "Label", 30, row.y + 2)
    LabelSetText(base .. "Label", Skin.W(row.label))
    CreateWindowFromTemplate(base .. "Less", "CreationSmallButtonTemplate", "CreationWindow", true)
    Skin.PlaceAt(base .. "Less", 160, row.y)
    ButtonSetText(base .. "Less", Skin.W("<"))
    WindowSetId(base .. "Less", -1)
    WindowRegisterCoreEventHandler(base .. "Less", "OnLButtonUp", "CharacterCreation.OnStep")
    CreateWindowFromTemplate(base .. "Value", "CreationValueTemplate", "CreationWindow", true)
    Skin.PlaceAt(base .. "Value", 196, row.y + 2)
    CreateWindowFromTemplate(base .. "More", "CreationSmallButtonTemplate", "CreationWindow", true)
    Skin.PlaceAt(base .. "More", 354, row.y)
    ButtonSetText(base .. "More", Skin.W(">"))
    WindowSetId(base .. "More", 1)
    WindowRegisterCoreEventHandler(base .. "More", "OnLButtonUp", "CharacterCreation.OnStep")
end

function CharacterCreation.FindRow(key)
    for _, row in ipairs(CharacterCreation.Rows) do
        if row.key == key then
            return row
        end
    end
    return nil
end

-- The starting cities of SystemData.Login.locList, in list order.
function CharacterCreation.Cities()
    local cities = {}
    local list = SystemData.Login.locList or {}
    for index = 1, 16 do
        local city = list[index]
        if city ~= nil and city.id ~= nil and city.id >= 0 then
            table.insert(cities, city)
        end
    end
    return cities
end

function CharacterCreation.Reset()
    local current = WindowData.CharacterCreation.Current
    current.strength = 30
    current.dexterity = 30
    current.intelligence = 30
    for _, row in ipairs(CharacterCreation.Rows) do
        row.index = 1
    end
    CharacterCreation.FindRow("Skill1").index = 1
    CharacterCreation.FindRow("Skill2").index = 2
    CharacterCreation.FindRow("Skill3").index = 3
    TextEditBoxSetText("CreationWindowName", Skin.W(""))
    CharacterCreation.Refresh()
end

function CharacterCreation.Stat(key)
    return WindowData.CharacterCreation.Current[string.lower(key)]
end

function CharacterCreation.StatsLeft()
    return CharacterCreation.StatTotal - CharacterCreation.Stat("Strength") - CharacterCreation.Stat("Dexterity")
        - CharacterCreation.Stat("Intelligence")
end

function CharacterCreation.OnStep()
    local name = SystemData.ActiveWindow.name
    local direction = WindowGetId(name)
    for _, row in ipairs(CharacterCreation.Rows) do
        local base = "CreationWindow" .. row.key
        if name == base .. "Less" or name == base .. "More" then
            CharacterCreation.StepRow(row, direction)
        end
    end
    CharacterCreation.Refresh()
end

function CharacterCreation.StepRow(row, direction)
    local key = row.key
    if key == "Strength" or key == "Dexterity" or key == "Intelligence" then
        local field = string.lower(key)
        local current = WindowData.CharacterCreation.Current
        local value = current[field] + direction * CharacterCreation.StatStep
        local left = CharacterCreation.StatsLeft() - direction * CharacterCreation.StatStep
        if value >= CharacterCreation.StatMinimum and value <= CharacterCreation.StatMaximum and left >= 0 then
            current[field] = value
        end
        return
    end
    local count = CharacterCreation.ChoiceCount(key)
    if count > 0 then
        row.index = ((row.index - 1 + direction) % count) + 1
    end
end

-- The skill list's name of a skill (its CSVId is the server's number plus one), or the number
-- when the data names no such skill.
function CharacterCreation.SkillName(id)
    for _, skill in pairs(WindowData.SkillList or {}) do
        if type(skill) == "table" and skill.CSVId == id + 1 and skill.skillName ~= nil and
            skill.skillName:len() > 0 then
            return skill.skillName
        end
    end
    return Skin.W("Skill " .. id)
end

function CharacterCreation.ChoiceCount(key)
    if key == "Body" then
        return #CharacterCreation.Genders
    elseif key == "Skin" then
        return #CharacterCreation.SkinHues
    elseif key == "Hair" then
        return #CharacterCreation.HairHues
    elseif key == "City" then
        return #CharacterCreation.Cities()
    end
    return CharacterCreation.SkillCount
end

-- Writes the rows' choices into the Current table and shows them.
function CharacterCreation.Refresh()
    local current = WindowData.CharacterCreation.Current
    local body = CharacterCreation.Genders[CharacterCreation.FindRow("Body").index]
    local skin = CharacterCreation.SkinHues[CharacterCreation.FindRow("Skin").index]
    local hair = CharacterCreation.HairHues[CharacterCreation.FindRow("Hair").index]
    current.gender = body[1]
    current.skinColor = skin[1]
    current.hairColor = hair[1]
    LabelSetText("CreationWindowBodyValue", Skin.W(body[2]))
    LabelSetText("CreationWindowSkinValue", Skin.W(skin[2]))
    LabelSetText("CreationWindowHairValue", Skin.W(hair[2]))
    for _, key in ipairs({ "Strength", "Dexterity", "Intelligence" }) do
        LabelSetText("CreationWindow" .. key .. "Value", Skin.W(tostring(CharacterCreation.Stat(key))))
    end
    for slot = 1, 3 do
        local row = CharacterCreation.FindRow("Skill" .. slot)
        local id = row.index - 1
        current["skill" .. slot .. "Id"] = id
        current["skill" .. slot .. "val"] = CharacterCreation.SkillValues[slot]
        LabelSetText("CreationWindowSkill" .. slot .. "Value", CharacterCreation.SkillName(id))
    end
    current.skill4Id = 0
    current.skill4val = 0
    local cities = CharacterCreation.Cities()
    local cityRow = CharacterCreation.FindRow("City")
    local city = cities[cityRow.index]
    if city ~= nil then
        current.locationId = city.id
        LabelSetText("CreationWindowCityValue", Skin.W(city.cityName))
    else
        LabelSetText("CreationWindowCityValue", Skin.W("-"))
    end
    local left = CharacterCreation.StatsLeft()
    if left > 0 then
        LabelSetText("CreationWindowStatus", Skin.W("Statistic points left: " .. left))
    else
        LabelSetText("CreationWindowStatus", Skin.W(""))
    end
    -- The game redraws the figure being made and answers with PAPERDOLL_UPDATED.
    BroadcastEvent(SystemData.Events.CHARACTER_CREATION_UPDATE_PAPERDOLL)
end

-- The figure being made, its anchor under the picture area's middle.
function CharacterCreation.ShowPicture()
    Skin.ShowPaperdoll("CreationWindowPicture", "paperdoll_special_texture0", 0, 545, 380)
end

function CharacterCreation.Show()
    InterfaceCore.Open("CreationWindow")
    CharacterCreation.Reset()
    WindowAssignFocus("CreationWindowName", true)
end

function CharacterCreation.Hide()
    if CharacterCreation.IsOpen then
        WindowSetShowing("CreationWindow", false)
    end
end

function CharacterCreation.OnCreate()
    local name = Skin.EditText("CreationWindowName")
    if name == "" then
        LabelSetText("CreationWindowStatus", Skin.W("Choose a name."))
        return
    end
    if CharacterCreation.StatsLeft() ~= 0 then
        LabelSetText("CreationWindowStatus", Skin.W("Spend every statistic point first."))
        return
    end
    local current = WindowData.CharacterCreation.Current
    current.name = name
    current.useCharacterTemplate = false
    LabelSetText("CreationWindowStatus", Skin.W("Creating..."))
    BroadcastEvent(SystemData.Events.CHARACTER_CREATION_RETREIVE_PLAYER)
end

function CharacterCreation.OnBack()
    CharacterCreation.Hide()
    CharacterList.Show()
end
