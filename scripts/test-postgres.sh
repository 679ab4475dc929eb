#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL 15 server and stops the server
# afterwards:  scripts/test-postgres.sh COMMAND [ARGS...]
#
# The server runs as an unprivileged user (the caller, or "nobody" when the
# caller is root), listens only on a socket in a private temporary directory,
# and asks for passwords. The command gets, in its environment:
#   ORDAX_TEST_POSTGRESQL  the alias of a database whose role may create more
#                          (postgresql://ordax@%2Ftmp%2F...:PORT/ordax_test)
#   PGPASSFILE             the password file that holds that role's password
set -euo pipefail

PGBIN="${PGBIN:-}"
if [ -z "$PGBIN" ]; then
  for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [ -x "$d/initdb" ]; then PGBIN="$d"; break; fi
  done
fi
if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ]; then
  echo "test-postgres: no PostgreSQL server found (package postgresql-15); tests that need it are skipped" >&2
  exec "$@"
fi

base="$(mktemp -d "${TMPDIR:-/tmp}/ordax-pg.XXXXXX")"
chmod 700 "$base"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root.
  chown nobody "$base"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
port=54329
admin_pw="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
user_pw="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"

stop() {
  if [ -f "$base/data/postmaster.pid" ]; then
    "${run_as[@]}" "$PGBIN/pg_ctl" -D "$base/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$base"
}
trap stop EXIT
trap 'exit 130' INT TERM

printf '%s\n' "$admin_pw" > "$base/adminpw"
chmod 600 "$base/adminpw"
[ ${#run_as[@]} -eq 0 ] || chown nobody "$base/adminpw"
"${run_as[@]}" "$PGBIN/initdb" -D "$base/data" -U ordax_admin --pwfile="$base/adminpw" \
  --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$base/initdb.log" 2>&1 \
  || { cat "$base/initdb.log" >&2; exit 1; }
rm -f "$base/adminpw"
"${run_as[@]}" "$PGBIN/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 60 \
  -o "-c listen_addresses= -c unix_socket_directories=$base -c port=$port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c autovacuum=off" \
  start >/dev/null || { cat "$base/server.log" >&2; exit 1; }

export PGPASSFILE="$base/pgpass"
( umask 077; printf '*:*:*:ordax_admin:%s\n*:*:*:ordax:%s\n' "$admin_pw" "$user_pw" > "$PGPASSFILE" )
"$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 "host=$base port=$port user=ordax_admin dbname=postgres" <<SQL
CREATE ROLE ordax LOGIN CREATEDB CREATEROLE PASSWORD '$user_pw';
CREATE DATABASE ordax_test OWNER ordax TEMPLATE template0 ENCODING 'UTF8';
SQL

export ORDAX_TEST_POSTGRESQL="postgresql://ordax@${base//\//%2F}:$port/ordax_test"
export PATH="$PGBIN:$PATH"
status=0
"$@" || status=$?
exit $status
