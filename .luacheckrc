-- luacheck's settings (scripts/check-scripts.sh runs it on every Lua file).
-- Lua files are Redis function libraries unless said otherwise: Redis runs
-- them on Lua 5.1 with its own `redis` table (and 5.1's `unpack`).
stds.redis = {read_globals = {"redis", "unpack"}}
std = "lua51+redis"

-- The benchmark's peer is a LOVE game, run by LuaJIT.
files["bench/love_peer"] = {std = "luajit+love"}
