# Shared by the end-to-end tests of the real program (sourced, not run): a private X server and a
# private tmux server for each test, the program started in an 80x25 pane through pane_runner.sh,
# and the checks on what the pane and its terminal show. Everything a test starts is ended when it
# exits, on any path, and by a watcher if the test itself is killed outright; so tests can run
# side by side.

set -euo pipefail

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$e2e_dir/../xvfb.sh"
source "$e2e_dir/../need_tool.sh"
need_tool tmux tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/intro-e2e.XXXXXX")
pane_dir=$work/pane
mkdir "$pane_dir"
tmux_socket="intro-e2e-$$-$RANDOM"
# The tmux server leaves its socket behind when it ends.
tmux_socket_path="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$tmux_socket"
xvfb_pid=""
start_us=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

tmux_cmd() {
  tmux -L "$tmux_socket" -f /dev/null "$@"
}

end_everything() {
  tmux_cmd kill-server 2>/dev/null || true
  rm -f "$tmux_socket_path"
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap end_everything EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A test killed outright (a ctest timeout) runs no trap: this watcher, outside the test's process
# tree, ends what the test left once the test is gone.
setsid -f bash -c '
  while kill -0 "$0" 2>/dev/null; do sleep 2; done
  tmux -L "$1" kill-server 2>/dev/null
  [ -s "$2/xvfb.pid" ] && kill "$(cat "$2/xvfb.pid")" 2>/dev/null
  rm -rf "$2" "$3"' "$$" "$tmux_socket" "$work" "$tmux_socket_path" </dev/null >/dev/null 2>&1

now_us() {
  echo "${EPOCHREALTIME/./}"
}

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms; fails (status 1) after SECONDS.
wait_until() {
  local deadline_us=$(($(now_us) + $1 * 1000000))
  shift
  until "$@"; do
    [ "$(now_us)" -lt "$deadline_us" ] || return 1
    sleep 0.05
  done
}

# Starts an X server of its own on a free display, sets `display` and makes it the display of the
# X tools the test runs.
start_xvfb() {
  need_tool Xvfb xvfb
  need_tool xdotool xdotool
  need_tool xwd x11-apps
  need_tool convert imagemagick
  start_own_xvfb "$1" "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=$display
  unset WAYLAND_DISPLAY
}

# runner_command DISPLAY PROGRAM [ARGUMENT]...: sets `runner` to the command that runs the program
# through pane_runner.sh with DISPLAY set to the given one, or with no display at all when it is
# empty.
runner_command() {
  runner=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
  [ -z "$1" ] || runner+=("DISPLAY=$1")
  runner+=("$e2e_dir/pane_runner.sh" "$pane_dir" "${@:2}")
}

# await_window [after-report]: waits for the program's window, named intro, and sets `window`, its
# X id; with after-report, from a little before the report ends, as the capture's timeline has it
# (for a whole show).
await_window() {
  local seconds=30 since="its start"
  if [ "${1:-}" = after-report ]; then
    sleep_until_ms $(($(call_ms 0 end) - 3000))
    seconds=50
    since="3 s before the report's end"
  fi
  wait_until "$seconds" xdotool search --name '^intro$' >"$work/window" ||
    fail_with_state "no window named intro within $seconds s of $since"
  window=$(head -n 1 "$work/window")
}

# Sets `start_us`, `pid` and `pane_tty` once the program has started in the pane.
await_start() {
  wait_until 30 test -s "$pane_dir/start_us" || fail "the program did not start in the pane"
  start_us=$(<"$pane_dir/start_us")
  pid=$(<"$pane_dir/pid")
  pane_tty=$(tmux_cmd display-message -p -t show '#{pane_tty}')
}

# An xterm answering as a VT340 with 256 colour registers, with no border; the geometry and the
# option for the program to run are the caller's.
xterm_command=(xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340'
  -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*internalBorder: 0'
  -xrm 'XTerm*borderWidth: 0' -xrm 'XTerm*cursorBlink: false')

# start_in_terminal PROGRAM [ARGUMENT]...: runs the program, with no display of its own, through
# pane_runner.sh in the terminal that `terminal_command` starts (its last word the terminal's
# option for the program to run); sets `start_us`, `pid` and `pane_tty`.
start_in_terminal() {
  "${terminal_command[@]}" \
    bash -c 'tty >"$0/tty" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"' \
    "$pane_dir" "$e2e_dir/pane_runner.sh" "$pane_dir" "$@" >"$work/terminal.log" 2>&1 &
  wait_until 60 test -s "$pane_dir/start_us" ||
    fail "the program did not start in the terminal: $(cat "$work/terminal.log")"
  start_us=$(<"$pane_dir/start_us")
  pid=$(<"$pane_dir/pid")
  pane_tty=$(<"$pane_dir/tty")
}

# start_in_pane DISPLAY PROGRAM [ARGUMENT]...: runs the program in a fresh 80x25 pane (or of
# `pane_columns` x `pane_rows` when set; see runner_command).
start_in_pane() {
  runner_command "$@"
  tmux_cmd new-session -d -s show -x "${pane_columns:-80}" -y "${pane_rows:-25}" -- "${runner[@]}"
  await_start
}

# start_shell_pane bash|dash: opens a fresh 80x25 pane with that shell in it, interactive, job
# control on, prompt "$ ". Bash puts its own terminal mode back when a job stops; dash leaves the
# terminal as the job left it.
start_shell_pane() {
  local shell=(env -u ENV HISTFILE= PS1='$ ' dash -i)
  [ "$1" = bash ] && shell=(env HISTFILE= PS1='$ ' bash --norc --noprofile -i)
  tmux_cmd new-session -d -s show -x 80 -y 25 -- "${shell[@]}"
}

# shell_types LINE: types the line and Enter into the pane's shell.
shell_types() {
  tmux_cmd send-keys -t show -l "$1"
  tmux_cmd send-keys -t show Enter
}

# start_from_shell DISPLAY PROGRAM [ARGUMENT]...: has the pane's shell run the program as a user's
# command line (see runner_command), so that Ctrl-Z, fg and bg act on it as on any job.
start_from_shell() {
  runner_command "$@"
  shell_types "$(printf '%q ' "${runner[@]}")"
  await_start
}

# What a failing test reports of the program besides its own message: whether it still runs
# (and how it ended if not), what its pane shows, the X server's windows and what it said.
program_state() {
  if [ -s "$pane_dir/status" ]; then
    echo "the program ended with exit status $(<"$pane_dir/status") after" \
      "$((($(<"$pane_dir/end_us") - start_us) / 1000)) ms"
  else
    echo "the program still runs: $(ps -o stat=,wchan:32=,time= -p "$pid" 2>&1)"
  fi
  echo "its pane shows:"
  pane_screen | sed '/^$/d'
  if [ -n "$xvfb_pid" ]; then
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "the X server runs, with these top-level windows:"
      xwininfo -display "$display" -root -children 2>&1 | sed -n 's/^ *\(0x[0-9a-f]* \)/  \1/p'
    else
      echo "the X server has ended"
    fi
    sed 's/^/X server: /' "$work/xvfb.log"
  fi
}

# capture_show INTRO_CAPTURE_PROGRAM [OPTION]...: plays the show on the capture tool's virtual
# machine into $capture_dir, from the start time every test uses. The tests take their moments
# from its timeline.tsv and report-pauses.tsv, so a changed pause moves them along with it.
capture_dir=$work/capture
capture_show() {
  "$1" --time 12:34:56.78 --fps 60 --out "$capture_dir" "${@:2}" >/dev/null ||
    fail "the capture tool failed"
}

# call_ms CALL start|end: when the call of the programme (0 for the report) begins or ends, in
# whole ms.
call_ms() {
  local column=3
  [ "$2" = end ] && column=4
  awk -F '\t' -v call="$1" -v column="$column" '$1 == call { printf "%d\n", $column }' \
    "$capture_dir/timeline.tsv"
}

# capture_show_moments INTRO_CAPTURE_PROGRAM: the moments the whole-show tests look at, each at
# least 2.5 s inside a pause: the title card before and after its byline, both caption cards and
# the complete credits card. Sets `show_ms`, `moment_names` and `moment_ms`, and writes the capture
# tool's stills of those moments.
capture_show_moments() {
  capture_show "$1"
  show_ms=$(call_ms 17 end)
  moment_names=(title-and-underline complete-title-card first-caption second-caption credits)
  moment_ms=(
    $(($(call_ms 4 start) + 3000))
    $(($(call_ms 4 end) - 2500))
    $(($(call_ms 8 start) + 2500))
    $(($(call_ms 13 start) + 2500))
    $(($(call_ms 16 end) - 4000))
  )
  local still_arguments=()
  for ms in "${moment_ms[@]}"; do still_arguments+=(--still "$ms"); done
  capture_show "$1" "${still_arguments[@]}"
}

# screenshot FILE: the test's X screen as a binary PPM.
screenshot() {
  xwd -display "$display" -root -silent | convert xwd:- -strip "ppm:$1"
}

# expect_stills_at_moments WHAT COMPARE_WINDOW_SHOT_PROGRAM COMPARE_ARGUMENT...: at each moment
# capture_show_moments chose, a screenshot of the X screen compared with the capture tool's still
# of that moment, the comparer given the picture's place and scale (and any tolerance) that
# follow; the credits by their colour numbers alone, since their colour is the flicker's random
# one. WHAT names what shows the picture, in the messages.
expect_stills_at_moments() {
  local what=$1 compare=$2
  shift 2
  local index name ms late_ms palette_option
  for index in "${!moment_ms[@]}"; do
    name=${moment_names[$index]}
    ms=${moment_ms[$index]}
    sleep_until_ms "$ms"
    late_ms=$(($(ms_since_start) - ms))
    # The moments lie at least 2.5 s inside their pauses, so a screenshot up to 1 s late (a
    # loaded machine's) still shows the moment.
    [ "$late_ms" -le 1000 ] || fail "the screenshot of the $name came $late_ms ms late"
    screenshot "$work/$name.ppm"
    palette_option=()
    [ "$name" = credits ] && palette_option=(--random-palette)
    "$compare" "$work/$name.ppm" "$capture_dir/still-$ms.png" "$@" "${palette_option[@]}" ||
      fail "the $what does not show the $name as it should at $ms ms"
    echo "the $what shows the $name at $ms ms"
  done
}

# expect_show_on_time: the program's run (`run_ms`) lasted the timeline's show (`show_ms`),
# and at most 1% more (about 3 s): the pacing holds every pause to its deadline on the show's
# clock, so only the start and the end can be late, and 1% leaves a slow start on a loaded machine
# room while a show that drifts still fails.
expect_show_on_time() {
  expect_between "$run_ms" $((show_ms - 100)) $((show_ms + show_ms / 100)) \
    "the wall time of the show (ms)"
  echo "exit 0 after $run_ms ms, the timeline's show lasts $show_ms ms"
}

# report_pause_ms N start|end: when the report's Nth pause (from 1) begins or ends, in whole ms.
report_pause_ms() {
  awk -F '\t' -v line=$(($1 + 1)) -v edge="$2" \
    'NR == line { printf "%d\n", edge == "end" ? $1 + $2 : $1 }' "$capture_dir/report-pauses.tsv"
}

# first_report_pause_ms LENGTH_MS COLUMN ROW: when the report's first pause of that length with
# the cursor at that column and row begins, in whole ms.
first_report_pause_ms() {
  awk -F '\t' -v ms="$1" -v column="$2" -v row="$3" \
    'NR > 1 && $2 == ms && $3 == column && $4 == row { printf "%d\n", $1; exit }' \
    "$capture_dir/report-pauses.tsv"
}

# fail_with_state MESSAGE: fails with the message and the program's state.
fail_with_state() {
  fail "$1
$(program_state 2>&1)"
}

ms_since_start() {
  echo $((($(now_us) - start_us) / 1000))
}

# Sleeps until MS milliseconds after the program started.
sleep_until_ms() {
  local wait_us=$((start_us + $1 * 1000 - $(now_us)))
  if [ "$wait_us" -gt 0 ]; then
    sleep "$(printf '%d.%06d' $((wait_us / 1000000)) $((wait_us % 1000000)))"
  fi
}

# wait_for_exit SECONDS: waits for the program to end; sets `status` and `run_ms`, its wall time.
wait_for_exit() {
  wait_until "$1" test -s "$pane_dir/status" ||
    fail_with_state "the program still runs, $(ms_since_start) ms after its start"
  status=$(<"$pane_dir/status")
  run_ms=$((($(<"$pane_dir/end_us") - start_us) / 1000))
}

# The pane's 25 rows, each cut to 80 columns, trailing blanks dropped.
pane_screen() {
  tmux_cmd capture-pane -p -t show | head -n 25 | cut -c 1-80 | sed 's/ *$//'
}

# screen_matches FILE: whether the pane shows exactly the first 25 rows of FILE, trailing blanks
# aside; a shorter FILE stands for blank rows below it.
screen_matches() {
  diff -u <({ cat "$1" && printf '\n%.0s' {1..25}; } | head -n 25 | cut -c 1-80 | sed 's/ *$//') \
    <(pane_screen) >"$work/screen.diff"
}

expect_screen() {
  screen_matches "$1" || fail "the pane does not show what it should (- expected, + shown):
$(cat "$work/screen.diff")"
}

expect_blank_screen() {
  local shown
  shown=$(pane_screen | tr -d '\n')
  [ -z "$shown" ] || fail "the screen is not cleared: $(pane_screen)"
}

# The pane terminal's settings as words, each with a blank on both sides.
terminal_mode() {
  echo " $(stty -F "$pane_tty" -a | tr -s ' \n;' '   ') "
}

# While the program runs, its terminal neither echoes nor waits for whole lines, but Ctrl-C still
# raises a signal.
expect_quiet_terminal() {
  local mode
  mode=$(terminal_mode)
  [[ $mode == *" -echo "* && $mode == *" -icanon "* && $mode == *" isig "* ]] ||
    fail "the terminal is not quiet while the program runs: $mode"
}

# After the program, the terminal is in the mode it was in before, echo included, and holds no
# typed input for the shell.
expect_terminal_restored() {
  [ ! -e "$pane_dir/leftover-input" ] ||
    fail "typed input was left for the shell: $(cat "$pane_dir/leftover-input")"
  cmp -s "$pane_dir/stty-before" "$pane_dir/stty-after" ||
    fail "the terminal mode was not restored: $(cat "$pane_dir/stty-before") before, \
$(cat "$pane_dir/stty-after") after"
  local mode
  mode=$(terminal_mode)
  [[ $mode == *" echo "* && $mode == *" icanon "* ]] || fail "no echo after the program: $mode"
}

expect_status() {
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# expect_between VALUE LOW HIGH WHAT
# For times, how wide the bounds are and why. The tests' times are whole ms of the real-time clock
# (bash's EPOCHREALTIME, read in µs and cut to ms) since `start_us`, which the runner reads just
# before it starts the program; the program's own clock (the monotonic one, slewed by NTP alike)
# starts later, so a moment it keeps comes no earlier here than on the capture's timeline, whose
# times are cut to whole ms too, and each cut moves a time by under 1 ms. A request's time is read
# before the request is sent, and the end after the program has ended. So a lower bound at the
# moment itself holds to the ms; those 100 ms below a moment of the timeline are kept that wide
# only so that a fault shows as one of the program's (a pause cut short by more) rather than of
# the clock's. The upper bounds are the program's promise where it makes one (a break, a close or
# a signal ends it within a second), or the room a loaded machine takes on top of the moment (the
# suite on two cores, four tests at a time, with other work beside it), as each says.
expect_between() {
  [ "$1" -ge "$2" ] && [ "$1" -le "$3" ] || fail "$4 is $1, expected $2 to $3"
}
