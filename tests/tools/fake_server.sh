# Sourced by the test scripts that need an HTTP server: starts the
# fake-http-server built beside the runner on 127.0.0.1, answering from a
# rules file, its input held open on descriptor 3 (closing it ends the
# server). Sets server (its pid) and port; says why and returns 1 when it
# does not start.
start_fake_server() {  # $1: runner, $2: rules, $3: a scratch folder
  mkfifo "$3/server.in"
  "$(dirname "$1")/fake-http-server" "$2" <"$3/server.in" >"$3/server.out" 2>&1 &
  server=$!
  exec 3>"$3/server.in"
  port=
  for _ in $(seq 200); do
    port=$(sed -n 's/^PORT //p' "$3/server.out")
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "fake-http-server did not start"
  cat "$3/server.out"
  return 1
}
