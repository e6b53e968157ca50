local s = 0
for i = 1, 2000 do
  for j = 1, 1000 do
    local k = i * j + i - j
    if k > 1000 and k < 500000 then s = s + 1 end
    if i == j then s = s + 2 end
  end
end
print(s)
