local parts = {}
for i = 1, 20000 do parts[#parts + 1] = tostring(i % 10) end
print(#table.concat(parts))
