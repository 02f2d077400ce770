# Sourced by the tests' scripts. need_tool COMMAND PACKAGE: a test whose tool is missing fails at
# once, naming the Debian package that brings it, rather than after waiting for it in vain.
# tests/tools_listed_test.sh checks that scripts/setup installs every package named so.
need_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "FAIL: $1 is not installed: it comes with the Debian package $2, which" \
    "INTRO_TEST_PACKAGES=1 scripts/setup installs (scripts/test does so)" >&2
  exit 1
}
