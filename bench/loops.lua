local rows, cols = 2000, 1000
if os.getenv("BENCH_SMOKE") then rows, cols = 20, 10 end
local s = 0
for i = 1, rows do
  for j = 1, cols do
    local k = i * j + i - j
    if k > 1000 and k < 500000 then s = s + 1 end
    if i == j then s = s + 2 end
  end
end
print(s)
