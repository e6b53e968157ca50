-- Arrays: a sieve over a one-dimensional array, then a matrix product.
local n, m = 2000000, 60
if os.getenv("BENCH_SMOKE") then n, m = 2000, 6 end
local p = {}
for i = 1, n do p[i] = 0 end
local count = 0
for i = 2, n do
  if p[i] == 0 then
    count = count + 1
    local j = i * i
    while j <= n do
      p[j] = 1
      j = j + i
    end
  end
end
local a, b, c = {}, {}, {}
for i = 1, m do
  a[i], b[i], c[i] = {}, {}, {}
  for j = 1, m do
    a[i][j] = i + j
    b[i][j] = i - j
    c[i][j] = 0
  end
end
for i = 1, m do
  for j = 1, m do
    local s = 0
    for k = 1, m do
      s = s + a[i][k] * b[k][j]
    end
    c[i][j] = s
  end
end
local t = 0
for i = 1, m do
  for j = 1, m do
    t = t + c[i][j]
  end
end
print(count .. " " .. t)
