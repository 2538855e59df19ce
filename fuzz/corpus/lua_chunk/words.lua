local s = "continue" -- continue
local t = {continue = [==[ continue ]==]}
repeat local x = 1 if x then continue end until y
while a do for k, v in pairs(t) do if v then break end continue end end
