#!/usr/bin/env bash
# A signal that ends the program (SIGTERM, SIGHUP, SIGQUIT) during the start-up report, or one
# that a crash raises (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), sent as a crash in a library
# would raise it: the program dies by that signal, as the sender asked, and the terminal is left
# in the mode it found, echo included.
# Usage: ending_signal_test.sh INTRO_PROGRAM TERM|HUP|QUIT|SEGV|BUS|ILL|FPE|ABRT
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
signal_name=$2

start_in_pane "" "$intro"
sleep_until_ms 2000
expect_quiet_terminal
kill -s "$signal_name" "$pid"
wait_for_exit 10
expect_status $((128 + $(kill -l "$signal_name")))
expect_terminal_restored
echo "died by SIG$signal_name after $run_ms ms, terminal restored"
