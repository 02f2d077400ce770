#!/usr/bin/env bash
# Runs one program in a tmux pane as a user would from a shell, and records in OUT_DIR what a test
# reads afterwards: the terminal's mode before and after, any typed input left unread, the
# program's pid, when it started and ended (microseconds of the real-time clock) and its exit
# status, written last. Then the pane stays open, written to by nothing, so that the screen the
# program left can be read.
# Usage: pane_runner.sh OUT_DIR PROGRAM [ARGUMENT]...
out_dir=$1
shift
ulimit -c 0
# Ctrl-C reaches the whole pane; the runner itself carries on to record what the program did.
trap : INT
stty -g >"$out_dir/stty-before"
bash -c 'echo "$$" >"$0/pid" && echo "${EPOCHREALTIME/./}" >"$0/start_us" && exec "$@"' \
  "$out_dir" "$@"
status=$?
end_us=${EPOCHREALTIME/./}
stty -g >"$out_dir/stty-after"
# Keys typed while the program ran and still unread would reach the shell as a command line.
if read -r -t 0.2 leftover_input; then
  echo "$leftover_input" >"$out_dir/leftover-input"
fi
echo "$end_us" >"$out_dir/end_us"
echo "$status" >"$out_dir/status.part" && mv "$out_dir/status.part" "$out_dir/status"
exec sleep 3600
