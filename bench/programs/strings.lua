local parts = {}
for i = 1, 200000 do parts[#parts + 1] = tostring(i % 10) end
print(#table.concat(parts))
