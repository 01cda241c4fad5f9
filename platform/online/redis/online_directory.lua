#!lua name=vornakle_directory
-- The lobby directory's function library (Redis 7 functions, called with
-- FCALL or FCALL_RO). The program embeds this text and loads it itself where
-- its login may (FUNCTION LOAD); tools/directory_setup loads the same file
-- for a directory of players.
-- Layout (prefix P, "vk:"): every account's keys share the hash tag of its
-- 64-bit id, so one account's keys live together (and on one slot of a
-- cluster):
--   P{<id>}:presence  hash endpoint, epoch, name, key, rooms (the lobby ids of
--                     the rooms the member is in, space separated); expires
--                     unless refreshed
--   P{<id>}:room      hash lobby, max, version, members (ids in join order,
--                     space separated) and d:<key> for each lobby data key;
--                     the room this account hosts, expiring with its presence
--   P roster          sorted set of the accounts that may play (score: the
--                     account number), written by the administrator only
-- Functions run with the caller's rights, and a player's user may write only
-- its own account's two keys: that is what keeps a room its owner's. So no
-- function trusts an id it is given: every key it touches is named in KEYS
-- (the same layout runs on a cluster), and what a function reads or writes is
-- bounded, so no call holds the directory: a record past the bounds is
-- refused (written) or answered as malformed (read), never read whole.
-- Every function but vk_version answers {result, repairs}: repairs names each
-- key it found unreadable and replaced, so the caller can say so once.
-- Raise the version with every change, so programs notice an older library.
local LIBRARY_VERSION = 6

local MAX_TTL_MS = 60000
local MAX_MEMBERS = 250
local MAX_DATA_PAIRS = 256
local MAX_DATA_KEY = 255
local MAX_DATA_VALUE = 8192
-- A room's lobby data in all (keys and values), so that a search, which
-- reads up to a thousand rooms, reads a bounded amount.
local MAX_DATA_BYTES = 16384
local MAX_TEXT = 256  -- endpoint, name, key, member list entries
-- What a room or a presence may take in memory before a reader refuses it
-- (a room written through vk_room_write stays well below).
local MAX_ROOM_BYTES = 65536
local MAX_PRESENCE_BYTES = 4096
-- Fields a presence may have before a reader refuses it unread (it is
-- written with five).
local MAX_PRESENCE_FIELDS = 16
local MAX_ROSTER_SLICE = 512

local function kind(k) return redis.call('TYPE', k).ok end
local function refuse(why) return redis.error_reply('ERR ' .. why) end
local function bounded_number(text, low, high)
  local n = tonumber(text)
  if not n or n ~= math.floor(n) or n < low or n > high or #text > 20 then return nil end
  return n
end
-- Whether a hash has at most `fields` fields and takes at most `limit`
-- bytes in memory. HLEN answers at once; MEMORY USAGE walks the record (but
-- copies nothing), so it runs only on a record with few fields.
local function small_enough(k, fields, limit)
  if redis.call('HLEN', k) > fields then return false end
  local bytes = redis.call('MEMORY', 'USAGE', k, 'SAMPLES', '0')
  return bytes and bytes <= limit
end
local function small_presence(k)
  return small_enough(k, MAX_PRESENCE_FIELDS, MAX_PRESENCE_BYTES)
end
local function small_room(k)
  return small_enough(k, MAX_DATA_PAIRS + 4, MAX_ROOM_BYTES)
end
-- The account (the low 32 bits) of a decimal 64-bit id, computed digit by
-- digit: Lua's numbers hold 53 bits exactly.
local function account_of(text)
  local n = 0
  for i = 1, #text do n = (n * 10 + text:byte(i) - 48) % 4294967296 end
  return n
end

local function register(name, flags, body)
  redis.register_function{function_name = name, flags = flags,
    callback = function(keys, args)
      local repairs = {}
      local result = body(keys, args, function(text) table.insert(repairs, text) end)
      if type(result) == 'table' and result.err then return result end
      return {result, repairs}
    end}
end

redis.register_function{function_name = 'vk_version', flags = {'no-writes'},
  callback = function() return LIBRARY_VERSION end}

-- [SECTION] Presence

-- KEYS presence, room; args endpoint, epoch, name, key, expiry ms and
-- optionally rooms (left as they are when not given) -> 1 when registered
-- (the room, if any, lives as long), else minus the ms that another
-- session's live presence of the account still lasts. Runs at the
-- memory ceiling too (its record is small and bounded): a full directory
-- refuses new rooms and data, but nobody's presence lapses for it.
register('vk_register', {'allow-oom'}, function(keys, args, note)
  local k, room = keys[1], keys[2]
  if #keys ~= 2 or (#args ~= 5 and #args ~= 6) then
    return refuse('vk_register takes 2 keys and 5 or 6 arguments')
  end
  local ttl = bounded_number(args[5], 1, MAX_TTL_MS)
  if not ttl or not bounded_number(args[2], 1, 4294967295) then
    return refuse('vk_register: epoch or expiry out of range')
  end
  for i = 1, #args do
    if i ~= 5 and #args[i] > MAX_TEXT then
      return refuse('vk_register: argument ' .. i .. ' too long')
    end
  end
  local t = kind(k)
  if t ~= 'hash' and t ~= 'none' then
    redis.call('DEL', k)
    note(k .. ' (a ' .. t .. ', not a hash) replaced by this member\'s presence')
    t = 'none'
  end
  if t == 'hash' and not small_presence(k) then
    redis.call('DEL', k)
    note(k .. ' (too large) replaced by this member\'s presence')
  end
  local held = redis.call('HMGET', k, 'epoch', 'key')
  if held[1] and (held[1] ~= args[2] or held[2] ~= args[4]) then
    local left = redis.call('PTTL', k)
    if left < 1 then left = 1 end
    return -left
  end
  redis.call('HSET', k, 'endpoint', args[1], 'epoch', args[2], 'name', args[3], 'key', args[4])
  if args[6] then redis.call('HSET', k, 'rooms', args[6]) end
  redis.call('PEXPIRE', k, ttl)
  if redis.call('EXISTS', room) == 1 then redis.call('PEXPIRE', room, ttl) end
  return 1
end)

-- KEYS presence; args epoch, key -> 1 when this session's presence was removed
register('vk_remove_presence', {'allow-oom'}, function(keys, args)
  if #keys ~= 1 or #args ~= 2 then return refuse('vk_remove_presence takes 1 key and 2 arguments') end
  local k = keys[1]
  if kind(k) ~= 'hash' or not small_presence(k) then return 0 end
  local held = redis.call('HMGET', k, 'epoch', 'key')
  if held[1] ~= args[1] or held[2] ~= args[2] then return 0 end
  return redis.call('DEL', k)
end)

-- KEYS presence -> {endpoint, epoch, key, rooms} (nil entries when absent),
-- or -2 when the record is not a small hash (refused without walking it).
register('vk_presence', {'no-writes'}, function(keys)
  if #keys ~= 1 then return refuse('vk_presence takes 1 key') end
  local t = kind(keys[1])
  if t == 'none' then return {} end
  if t ~= 'hash' or not small_presence(keys[1]) then return -2 end
  return redis.call('HMGET', keys[1], 'endpoint', 'epoch', 'key', 'rooms')
end)

-- [SECTION] Rooms

-- A room record from the arguments of vk_room_write and vk_room_keep
-- (expiry ms, lobby, max, version, members, then data key/value pairs):
-- the record's fields and values, its expiry and the bytes of its lobby
-- data; or nil and why not, when an argument is out of its bounds.
local function room_record(name, keys, args)
  if #keys ~= 2 or #args < 5 or #args % 2 ~= 1 then
    return nil, name .. ' takes 2 keys, 5 arguments and data pairs'
  end
  local ttl = bounded_number(args[1], 1, MAX_TTL_MS)
  if not ttl or not bounded_number(args[2], 1, 18446744073709551615) or
     not bounded_number(args[3], 1, MAX_MEMBERS) or
     not bounded_number(args[4], 0, 9007199254740991) then
    return nil, name .. ': expiry, lobby, max or version out of range'
  end
  if #args[5] > MAX_MEMBERS * 21 then return nil, name .. ': member list too long' end
  if (#args - 5) / 2 > MAX_DATA_PAIRS then
    return nil, name .. ': more than ' .. MAX_DATA_PAIRS .. ' data keys'
  end
  local record = {'lobby', args[2], 'max', args[3], 'version', args[4], 'members', args[5]}
  local data_bytes = 0
  for i = 6, #args, 2 do
    if #args[i] == 0 or #args[i] > MAX_DATA_KEY or #args[i + 1] > MAX_DATA_VALUE then
      return nil, name .. ': a data key or value out of bounds'
    end
    data_bytes = data_bytes + #args[i] + #args[i + 1]
    if data_bytes > MAX_DATA_BYTES then
      return nil, name .. ': more than ' .. MAX_DATA_BYTES .. ' bytes of lobby data'
    end
    table.insert(record, 'd:' .. args[i])
    table.insert(record, args[i + 1])
  end
  return {fields = record, ttl = ttl, data_bytes = data_bytes, data_pairs = (#args - 5) / 2}
end

-- Replaces the room with `record` while the owner's presence lives.
local function put_room(room, presence, record)
  if redis.call('EXISTS', presence) == 0 then return 0 end
  redis.call('DEL', room)
  redis.call('HSET', room, unpack(record.fields))
  redis.call('PEXPIRE', room, record.ttl)
  return 1
end

-- KEYS room, presence; args expiry ms, lobby, max, version, members, then
-- data key/value pairs -> 1 when the room was written. The whole record is
-- replaced, and lives as long as the owner's presence; an owner without a
-- live presence has no room. Refused at the memory ceiling:
-- vk_room_keep keeps a room that exists.
register('vk_room_write', {}, function(keys, args)
  local record, why = room_record('vk_room_write', keys, args)
  if not record then return refuse(why) end
  return put_room(keys[1], keys[2], record)
end)

-- The same arguments and answer as vk_room_write, at the memory ceiling
-- too, for a write that keeps a room alive rather than adds one: the lobby
-- the key holds (its members, version and data change, within the bounds
-- above: a join writes the new member's record into the data), or a room
-- that was made under another account (a successor taking it over). A new
-- room of this account's own is refused ("vk_room_keep: ..."). The record is
-- replaced whole, so at the ceiling each account's room stays within the
-- bounds above, and a room is added only by a successor for one that goes
-- with its owner's presence.
register('vk_room_keep', {'allow-oom'}, function(keys, args)
  local record, why = room_record('vk_room_keep', keys, args)
  if not record then return refuse(why) end
  local room = keys[1]
  local held = kind(room) == 'hash' and small_room(room) and
    redis.call('HGET', room, 'lobby') == args[2]
  if not held then
    local owner = room:match('{(%d+)}:room$')
    if not owner or account_of(owner) == account_of(args[2]) then
      return refuse('vk_room_keep: no room of this lobby to keep')
    end
  end
  return put_room(room, keys[2], record)
end)

-- KEYS room; args lobby -> 1 when the room held that lobby and is gone
register('vk_room_drop', {'allow-oom'}, function(keys, args)
  if #keys ~= 1 or #args ~= 1 then return refuse('vk_room_drop takes 1 key and 1 argument') end
  if kind(keys[1]) ~= 'hash' then return redis.call('DEL', keys[1]) end
  if redis.call('HGET', keys[1], 'lobby') ~= args[1] then return 0 end
  return redis.call('DEL', keys[1])
end)

-- KEYS room, presence (its owner's); args lobby and version known (0: none)
-- -> {live, room}: live 1 when the owner's presence lives; room 0 when it
-- still holds that lobby at that version, -1 none, -2 malformed (not a hash,
-- or past the bounds), else the record's fields and values.
register('vk_room_read', {'no-writes'}, function(keys, args)
  if #keys ~= 2 or #args ~= 2 then return refuse('vk_room_read takes 2 keys and 2 arguments') end
  local room = keys[1]
  local live = redis.call('EXISTS', keys[2])
  local t = kind(room)
  if t == 'none' then return {live, -1} end
  if t ~= 'hash' or not small_room(room) then
    return {live, -2}
  end
  if args[2] ~= '0' then
    local held = redis.call('HMGET', room, 'lobby', 'version')
    if held[1] == args[1] and held[2] == args[2] then return {live, 0} end
  end
  return {live, redis.call('HGETALL', room)}
end)

-- [SECTION] The roster

-- KEYS roster; args after, count -> the ids of up to count accounts whose
-- numbers come after `after`, in number order, each followed by its number.
register('vk_roster', {'no-writes'}, function(keys, args)
  if #keys ~= 1 or #args ~= 2 then return refuse('vk_roster takes 1 key and 2 arguments') end
  local after = bounded_number(args[1], 0, 4294967295)
  local count = bounded_number(args[2], 1, MAX_ROSTER_SLICE)
  if not after or not count then
    return refuse('vk_roster: the start or the count (at most ' .. MAX_ROSTER_SLICE ..
                  ') is out of range')
  end
  local t = kind(keys[1])
  if t == 'none' then return {} end
  if t ~= 'zset' then return -2 end
  return redis.call('ZRANGE', keys[1], '(' .. after, '+inf', 'BYSCORE', 'LIMIT', 0, count,
                    'WITHSCORES')
end)

-- KEYS roster; args id, account -> 1: the account may be found by searches.
-- Only the administrator (or a program logged in as the default user, on a
-- developer's own directory) may write the roster; at the memory ceiling
-- too, so an account is added whole (its user and its entry) or not at all.
register('vk_enroll', {'allow-oom'}, function(keys, args)
  if #keys ~= 1 or #args ~= 2 or not bounded_number(args[2], 1, 4294967295) or
     not bounded_number(args[1], 1, 18446744073709551615) then
    return refuse('vk_enroll takes the roster, an id and its account number')
  end
  local t = kind(keys[1])
  if t ~= 'zset' and t ~= 'none' then return -2 end
  redis.call('ZADD', keys[1], args[2], args[1])
  return 1
end)
