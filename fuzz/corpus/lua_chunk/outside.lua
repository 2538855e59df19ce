function f()
  continue
end
