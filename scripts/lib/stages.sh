# Sourced by scripts/test.sh: runs the steps of the test command as timed
# stages and prints what each took when the run ends, however it ends.
#
#   stage NAME CMD...        runs CMD in the foreground as stage NAME
#   background NAME [--after OTHER] CMD...
#                            runs CMD behind the foreground stages (after the
#                            background stage OTHER), at the lowest priority:
#                            it takes the processor time the tests leave (they
#                            mostly wait for servers and processes) and never
#                            slows them down. Its output goes to
#                            $STAGE_DIR/NAME.log and is shown once awaited.
#   await NAME               waits for a background stage; fails with it.
#   stage_report             the table of every stage (also at exit).
STAGE_DIR=${STAGE_DIR:-$(mktemp -d)}
mkdir -p "$STAGE_DIR"
STAGE_T0=${STAGE_T0:-$(date +%s)}
: >"$STAGE_DIR/times"
declare -A STAGE_PID=()

_stage_record() {  # NAME KIND START END STATUS
  echo "$1|$2|$3|$4|$5" >>"$STAGE_DIR/times"
}

stage() {
  local name=$1
  shift
  echo "== $name"
  local t=$(date +%s) rc=0
  "$@" || rc=$?
  _stage_record "$name" foreground "$t" "$(date +%s)" "$rc"
  echo "== $name: $(( $(date +%s) - t )) s$([ "$rc" -eq 0 ] || echo ", FAILED ($rc)")"
  return "$rc"
}

_stage_file() { echo "$STAGE_DIR/$(echo "$1" | tr -c 'A-Za-z0-9_\n-' _)"; }

# The exit status of a background stage, once it has ended.
_stage_wait_rc() {
  local f
  f=$(_stage_file "$1").rc
  while [ ! -s "$f" ]; do sleep 1; done
  return "$(cat "$f")"
}

background() {
  local name=$1 after=
  shift
  if [ "${1:-}" = "--after" ]; then after=$2; shift 2; fi
  local file
  file=$(_stage_file "$name")
  rm -f "$file.rc"
  echo "== $name (in the background${after:+ after $after}, log $file.log)"
  (
    renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
    rc=0
    if [ -n "$after" ] && ! _stage_wait_rc "$after"; then
      echo "not started: $after failed" >"$file.log"
      echo 125 >"$file.rc"
      exit 125
    fi
    t=$(date +%s)
    "$@" >"$file.log" 2>&1 </dev/null || rc=$?
    _stage_record "$name" background "$t" "$(date +%s)" "$rc"
    echo "$rc" >"$file.rc"
    exit "$rc"
  ) &
  STAGE_PID[$name]=$!
}

await() {
  local name=$1 rc=0 file
  file=$(_stage_file "$name")
  echo "== waiting for $name"
  local t=$(date +%s)
  wait "${STAGE_PID[$name]}" || rc=$?
  unset "STAGE_PID[$name]"
  local waited=$(( $(date +%s) - t ))
  [ "$waited" -lt 2 ] || _stage_record "(waiting for $name)" foreground "$t" "$(date +%s)" 0
  # Ninja's progress lines say nothing once the build is over.
  echo "== $name (background) ended $([ "$rc" -eq 0 ] && echo "well" || echo "FAILED ($rc)"):"
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$file.log" || true
  return "$rc"
}

stage_report() {
  [ -s "$STAGE_DIR/times" ] || return 0
  echo
  echo "Stage times (start after the beginning of the run, length; background stages ran at the lowest priority):"
  sort -t'|' -k3,3n "$STAGE_DIR/times" | while IFS='|' read -r name kind start end rc; do
    local mark=""
    [ "$rc" -eq 0 ] || mark="  FAILED ($rc)"
    printf '  %-26s %-10s +%3d:%02d  %4d:%02d%s\n' "$name" "$kind" $(( (start - STAGE_T0) / 60 )) \
      $(( (start - STAGE_T0) % 60 )) $(( (end - start) / 60 )) $(( (end - start) % 60 )) "$mark"
  done
  local total=$(( $(date +%s) - STAGE_T0 ))
  printf '  %-26s %-10s %7s  %4d:%02d\n' "whole run" "" "" $(( total / 60 )) $(( total % 60 ))
}

_stage_kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do _stage_kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}

# Background stages still running when the run fails are stopped with it.
_stage_exit() {
  local rc=$?
  local pid
  for pid in "${STAGE_PID[@]}"; do _stage_kill_tree "$pid"; done
  stage_report
  exit "$rc"
}
trap _stage_exit EXIT
