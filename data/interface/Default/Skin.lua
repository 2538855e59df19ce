-- Helpers the screens share.
Skin = {}

-- A wide string from a narrow one, number or wide string.
function Skin.W(text)
    return towstring(text)
end

-- The text of an edit box as UTF-8.
function Skin.EditText(name)
    return tostring(TextEditBoxGetText(name))
end

-- Places a window's top-left at (x, y) of its parent's top-left.
function Skin.PlaceAt(name, x, y)
    WindowClearAnchors(name)
    WindowAddAnchor(name, "topleft", "", "topleft", x, y)
end
