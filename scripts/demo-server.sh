#!/usr/bin/env bash
# Puts the project's Java test server into a run directory that has no server
# jar, as "demo-server.jar" in demonstration mode, and makes it the jar the
# manager starts, so a first start shows a working server end to end.
#   demo-server.sh RUN_DIR TEST_SERVER_JAR
# A run directory holding any other jar is left as it is.
set -euo pipefail
RUN_DIR=$1
DEMO_SOURCE=$2
DEMO_NAME=demo-server.jar

shopt -s nullglob
for jar in "$RUN_DIR"/*.jar "$RUN_DIR"/*.JAR; do
  [ "${jar##*/}" = "$DEMO_NAME" ] || exit 0
done
if [ ! -f "$DEMO_SOURCE" ]; then
  echo "demo-server: $DEMO_SOURCE was not built (no JDK?); put a server jar into $RUN_DIR" >&2
  exit 0
fi
cp "$DEMO_SOURCE" "$RUN_DIR/$DEMO_NAME"
printf '%s\n' "# Written by scripts/demo-server.sh: the demonstration server's switch." "--demo" \
  >"$RUN_DIR/testserver.options"

# [Vestrant] name=demo-server.jar in vestrant.cfg; every other line stays.
# Sections and keys match regardless of case, as the settings store reads them.
CFG=$RUN_DIR/vestrant.cfg
touch "$CFG"
awk -v value="$DEMO_NAME" '
  function put() { if (!done) { print "name=" value; done = 1 } }
  /^\[/ {
    if (in_main) put()
    line = tolower($0); sub(/[ \t\r]+$/, "", line)
    in_main = (line == "[vestrant]")
    print; next
  }
  in_main && tolower($0) ~ /^[ \t]*name[ \t]*=/ { put(); next }
  { print }
  END {
    if (!done) {
      if (!in_main) print "[Vestrant]"
      put()
    }
  }
' "$CFG" >"$CFG.tmp"
mv "$CFG.tmp" "$CFG"
echo "demo-server: $RUN_DIR/$DEMO_NAME is a demonstration server (see README.md to use a real one)"
