# Sourced by the tests and the benchmarks that need an X server of their own.
# start_own_xvfb SCREEN_SIZE DIR: starts Xvfb on a free display, which the server picks itself,
# and sets `xvfb_pid` and `display` (":N"). DIR receives its pid (xvfb.pid, at once, for whoever
# cleans up), its display number and its log (xvfb.log). Returns 1 when the server has not started
# within 30 s. With -noreset the server does not reset each time its last client leaves: X tools
# come and go while the program connects, and a connection that meets a reset is refused.
start_own_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$2/display" >"$2/xvfb.log" 2>&1 &
  xvfb_pid=$!
  echo "$xvfb_pid" >"$2/xvfb.pid"
  local _
  for _ in $(seq 600); do
    [ -s "$2/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$2/display" ] || return 1
  display=":$(cat "$2/display")"
}
