repeat
 local done = true
 continue
until done
--[[ unfinished