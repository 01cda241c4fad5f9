#!/usr/bin/env bash
# Prepares a Redis 7 server as the lobby directory of players, and adds,
# lists and removes their accounts. Runs redis-cli as the directory's
# administrator (its password from REDISCLI_AUTH, never the command line).
# Limits: users and the library live in the server's own store; without an
# aclfile (users) or persistence (the library) a restart loses them.
#
#   directory_setup.sh [options] prepare          load the function library, set
#                                                 the memory ceiling and what
#                                                 clients may hold, rewrite
#                                                 every player's rules
#   directory_setup.sh [options] add ACCOUNT      add (or reset) user player-ACCOUNT
#                                                 and put the account in the roster
#                                                 searches look through; its password
#                                                 from QZ_PLAYER_PASSWORD, else a new
#                                                 one, printed
#   directory_setup.sh [options] remove ACCOUNT   delete the user (closing its
#                                                 connections), its roster entry
#                                                 and its keys
#   directory_setup.sh [options] list             the player users
#   directory_setup.sh [options] top [N]          the N accounts (10) whose keys
#                                                 take the most memory, largest
#                                                 first: bytes and user
#   directory_setup.sh [options] rules ACCOUNT    the ACL rules a player user gets
# Options: --directory HOST:PORT ($QZ_ONLINE_DIRECTORY, else 127.0.0.1:6379),
#          --admin USER (the administrator's user; the default user unless given),
#          --prefix P (the program's key prefix, "vk:"),
#          --maxmemory SIZE (prepare's memory ceiling, "256mb"; Redis's own
#          units).
set -euo pipefail
# The key patterns hold globs: no file name expansion anywhere.
set -f

here=$(cd "$(dirname "$0")" && pwd)
library="$here/../../platform/online/redis/online_directory.lua"
directory=${QZ_ONLINE_DIRECTORY:-127.0.0.1:6379}
admin=""
prefix="vk:"
maxmemory="256mb"
# A player user's name: the program checks that it owns its account by it.
user_prefix="player-"
# The high word of an individual account's 64-bit id (universe 1, type 1,
# instance 1): its keys are <prefix>{<that id + account>}:presence and :room.
individual_base=$((0x0110000100000000))

die() {
  echo "directory_setup: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case "$1" in
    --directory) directory=${2:?--directory needs HOST:PORT}; shift 2 ;;
    --admin) admin=${2:?--admin needs a user}; shift 2 ;;
    --prefix) prefix=${2?--prefix needs a prefix}; shift 2 ;;
    --maxmemory) maxmemory=${2:?--maxmemory needs a size}; shift 2 ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || die "no command (prepare, add, remove, list, top, rules)"
command=$1
shift

host=${directory%:*}
port=${directory##*:}
[ "$host" != "$directory" ] || port=6379
[[ $port =~ ^[0-9]+$ ]] || die "no port in \"$directory\""
# Key patterns are globs: a prefix with glob characters would widen them.
[[ $prefix =~ ^[A-Za-z0-9:_.-]*$ ]] || die "the prefix \"$prefix\" holds characters other than letters, digits and :_.-"
[[ $maxmemory =~ ^[0-9]+([kKmMgG][bB]?)?$ ]] || die "--maxmemory \"$maxmemory\" is not a size (256mb, say)"

cli_args=(-h "$host" -p "$port" --no-auth-warning)
[ -z "$admin" ] || cli_args+=(--user "$admin")

# redis-cli with these arguments; fails with the server's answer when it is
# an error (error replies are a capitalised code and a text; redis-cli's
# own status is 0 for them).
cli() {
  local out
  out=$(redis-cli "${cli_args[@]}" "$@" 2>&1) || die "redis-cli $1 failed: $out"
  if [[ $out =~ ^[A-Z]+[[:space:]] ]] && [ "$out" != "OK" ]; then
    die "$1 $2: $out"
  fi
  printf '%s\n' "$out"
}

# The administrator's login works, or the tool says why before doing anything.
check_login() {
  local out
  out=$(redis-cli "${cli_args[@]}" PING 2>&1) || die "cannot reach the directory at $directory: $out"
  case "$out" in
    PONG) ;;
    *"without any password configured"*)
      die "the directory at $directory has no password for its default user, but REDISCLI_AUTH gives one: give the default user that password (requirepass, or in the aclfile: user default on >PASSWORD ~* &* +@all), or run the tool without REDISCLI_AUTH on a directory that listens on loopback only" ;;
    *WRONGPASS* | *NOAUTH* | *"AUTH failed"* | *"invalid password"* | *"Authentication required"*)
      die "the directory at $directory refused the administrator's login (${admin:-the default user}; its password comes from REDISCLI_AUTH): $out" ;;
    *NOPERM*) die "the administrator's user (${admin:-default}) may not run the set-up's commands: $out" ;;
    *) die "the directory at $directory answered PING with: $out" ;;
  esac
}

# Whether every address the server listens on is a loopback one.
loopback_only() {
  local bind
  bind=$(cli CONFIG GET bind | sed -n 2p)
  [ -n "$bind" ] || return 1
  local address
  for address in $bind; do
    case "${address#-}" in
      127.* | ::1 | localhost) ;;
      *) return 1 ;;
    esac
  done
}

account_number() {
  # shellcheck disable=SC2015 # die exits, so it runs only when a test fails
  [[ ${1:-} =~ ^[1-9][0-9]*$ ]] && [ "${#1}" -le 10 ] && [ "$1" -le 4294967295 ] ||
    die "\"${1:-}\" is not an account number (1 to 4294967295)"
  printf '%s\n' "$1"
}

# The commands a player's program sends: PING (its connection check),
# EXISTS (whether members' presences live), FCALL and FCALL_RO (the
# library's functions); AUTH needs no rule. Then each command the functions
# call, for the functions run with the caller's rights. Nothing else: no
# CONFIG, CLIENT, ACL, FLUSHALL, KEYS, SCAN, EVAL, SCRIPT, FUNCTION or
# anything @admin/@dangerous.
player_commands="+ping +exists +fcall +fcall_ro \
+type +pttl +del +pexpire +memory|usage \
+hget +hmget +hset +hlen +hgetall +zrange"

# The rules of player-ACCOUNT past its login: read every directory key, and
# write only its own account's two keys, its presence and the room it hosts
# (a room is written by its owner's program alone). Nothing else is
# writable: not another player's keys, not the roster.
player_rules() {
  local id=$((individual_base + $1))
  printf '%s\n' "resetkeys resetchannels clearselectors -@all $player_commands" \
    "%R~${prefix}* ~${prefix}{${id}}:presence ~${prefix}{${id}}:room"
}

# Users live until the server restarts unless it keeps an aclfile.
save_users() {
  local out
  out=$(redis-cli "${cli_args[@]}" ACL SAVE 2>&1) || true
  case "$out" in
    OK) ;;
    *"not configured to use an ACL file"*)
      echo "note: the directory has no aclfile: it keeps its users only until it restarts (start it with --aclfile <file> to keep them)" >&2 ;;
    *) echo "note: ACL SAVE answered: $out" >&2 ;;
  esac
}

player_users() {
  local users
  users=$(cli ACL USERS) || exit 1
  grep -E "^${user_prefix}[1-9][0-9]*$" <<<"$users" || true
}

case "$command" in
  prepare | add | remove | list | top) check_login ;;
esac

case "$command" in
  prepare)
    # A directory whose administrator needs no password is anyone's that
    # reaches it: refused unless only this machine can.
    # Read whole first: grep -q leaving early would fail the pipe (pipefail).
    default_user=$(cli ACL GETUSER default)
    if grep -qx nopass <<<"$default_user"; then
      loopback_only || die "the default user has no password and the directory listens beyond loopback: whoever reaches it would be its administrator. Give the default user a password (requirepass, or in the aclfile: user default on >PASSWORD ~* &* +@all), then prepare again"
      echo "warning: the default user has no password (the directory listens on loopback only)" >&2
    fi
    [ -r "$library" ] || die "no function library at $library"
    name=$(redis-cli "${cli_args[@]}" -x FUNCTION LOAD REPLACE <"$library" 2>&1) ||
      die "FUNCTION LOAD failed: $name"
    [ "$name" = "vornakle_directory" ] || die "FUNCTION LOAD answered: $name"
    version=$(cli FCALL_RO vk_version 0)
    echo "function library $name version $version loaded"
    # A ceiling on memory, refusing writes past it rather than evicting:
    # a player cannot grow the directory without bound.
    cli CONFIG SET maxmemory "$maxmemory" >/dev/null
    cli CONFIG SET maxmemory-policy noeviction >/dev/null
    echo "memory ceiling $maxmemory (writes past it are refused)"
    # What clients hold at the server counts in its memory too, and a
    # player may ask for a reply as large as its own keys: the answers
    # waiting for one client are cut at 4mb (the connection is closed), a
    # request at 1mb, and past 5% of the ceiling for all clients together
    # the largest are disconnected. A program's own calls stay far below.
    cli CONFIG SET client-output-buffer-limit "normal 4mb 0 0" >/dev/null
    cli CONFIG SET client-query-buffer-limit 1mb >/dev/null
    cli CONFIG SET maxmemory-clients 5% >/dev/null
    echo "a client's replies are cut at 4mb, all clients held to 5% of the ceiling"
    # Rules written by an older tool are brought up to date; passwords stay.
    for user in $(player_users); do
      # shellcheck disable=SC2046 # the rules are words
      cli ACL SETUSER "$user" $(player_rules "${user#"$user_prefix"}") >/dev/null
      echo "rules of $user rewritten"
    done
    if [ -z "$(cli CONFIG GET save | sed -n 2p)" ] && [ "$(cli CONFIG GET appendonly | sed -n 2p)" = "no" ]; then
      echo "note: the directory keeps no data on disk: after a restart, run prepare again" >&2
    fi
    save_users
    ;;
  add)
    account=$(account_number "${1:-}")
    user="$user_prefix$account"
    password=${QZ_PLAYER_PASSWORD:-}
    made_up=""
    if [ -z "$password" ]; then
      password=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
      made_up=1
    fi
    # Searches find the account's rooms through the roster. Its entry is
    # written first (through the library, which writes it at the memory
    # ceiling too), so no user is ever left without it; one written here
    # goes again when the user cannot be made.
    id=$((individual_base + account))
    enrolled_before=$(cli ZSCORE "${prefix}roster" "$id")
    enrolled=$(redis-cli "${cli_args[@]}" FCALL vk_enroll 1 "${prefix}roster" "$id" "$account" 2>&1) ||
      die "redis-cli FCALL failed: $enrolled"
    [ "$(head -n 1 <<<"$enrolled")" = "1" ] ||
      die "the roster entry of account $account was not written (run prepare first if the library is missing): $enrolled"
    # The password goes in on stdin (-x: the last argument), not on a
    # command line others can list. Existing connections of the user are
    # closed, so a new password holds at once.
    # shellcheck disable=SC2046 # the rules are words
    out=$(printf '>%s' "$password" |
      redis-cli "${cli_args[@]}" -x ACL SETUSER "$user" reset on $(player_rules "$account") 2>&1) || true
    if [ "$out" != "OK" ]; then
      [ -n "$enrolled_before" ] || redis-cli "${cli_args[@]}" ZREM "${prefix}roster" "$id" >/dev/null 2>&1 || true
      die "ACL SETUSER $user: $out"
    fi
    # The user holds the password from here on: it is said before anything
    # else can fail.
    echo "user $user plays account $account"
    [ -z "$made_up" ] || echo "password: $password"
    redis-cli "${cli_args[@]}" CLIENT KILL USER "$user" >/dev/null 2>&1 || true
    save_users
    ;;
  remove)
    account=$(account_number "${1:-}")
    user="$user_prefix$account"
    id=$((individual_base + account))
    # Deleting a user closes its connections: the player is shut out now,
    # and its next login is refused. Its keys go too, whatever they hold
    # (UNLINK frees a large one off the server's main thread), so what it
    # filled the directory with is free again.
    deleted=$(cli ACL DELUSER "$user")
    entries=$(cli ZREM "${prefix}roster" "$id")
    keys=$(cli UNLINK "${prefix}{${id}}:presence" "${prefix}{${id}}:room")
    [ "$deleted" = "1" ] || [ "$entries" != "0" ] || [ "$keys" != "0" ] || die "no user $user"
    [ "$deleted" != "1" ] || echo "user $user removed"
    echo "$keys key(s) of account $account deleted"
    save_users
    ;;
  list)
    player_users
    ;;
  top)
    count=${1:-10}
    [[ $count =~ ^[1-9][0-9]{0,5}$ ]] || die "\"$count\" is not a number of accounts (1 to 999999)"
    # Every account that has a user or a roster entry; their keys' sizes
    # in one pipelined redis-cli run (MEMORY USAGE samples a large hash
    # rather than walking it: an estimate, good for ranking).
    users=$(player_users)
    roster=$(cli ZRANGE "${prefix}roster" 0 -1)
    accounts=$({
      sed -n "s/^${user_prefix}//p" <<<"$users"
      for id in $roster; do
        [[ $id =~ ^[0-9]+$ ]] && echo $((id - individual_base))
      done
    } | grep -E '^[1-9][0-9]*$' | sort -un || true)
    [ -n "$accounts" ] || exit 0
    sizes=$(for account in $accounts; do
      id=$((individual_base + account))
      echo "MEMORY USAGE ${prefix}{${id}}:presence"
      echo "MEMORY USAGE ${prefix}{${id}}:room"
    done | redis-cli "${cli_args[@]}" 2>&1) || die "redis-cli MEMORY USAGE failed: $sizes"
    mapfile -t answers <<<"$sizes"
    for answer in "${answers[@]}"; do
      # A key that is not there answers nothing; anything but a number is
      # the server refusing.
      [[ $answer =~ ^[0-9]*$ ]] || die "MEMORY USAGE answered: $answer"
    done
    i=0
    # Every line is read (sed, not head, which would cut the pipe short).
    for account in $accounts; do
      echo "$((${answers[i]:-0} + ${answers[i + 1]:-0})) $user_prefix$account"
      i=$((i + 2))
    done | sort -k1,1nr -k2,2 | sed -n "1,${count}p"
    ;;
  rules)
    account=$(account_number "${1:-}")
    echo "$user_prefix$account on >password $(player_rules "$account" | tr '\n' ' ')"
    ;;
  *)
    die "unknown command \"$command\" (prepare, add, remove, list, top, rules)"
    ;;
esac
