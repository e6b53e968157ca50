local lines = os.getenv("BENCH_SMOKE") and 20 or 20000
local n, total = 0, 0
for i = 1, lines do
  local s = ""
  for j = 1, 20 do s = s .. "ab" end
  local t = s .. "x"
  if t > s then n = n + 1 end
  total = total + #t
end
print(n .. " " .. total)
