# Shared by the build, test and run scripts: where things are and how the
# build trees are configured and built.
ZX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZX_BUILD=${ZX_BUILD:-$ZX_ROOT/build}
ZX_HOST=$ZX_BUILD/host
ZX_WIN=$ZX_BUILD/win
ZX_FUZZ=$ZX_BUILD/fuzz
ZX_JOBS=${ZX_JOBS:-$(nproc)}

zx_die() { zx_step_end; echo "error: $*" >&2; exit 1; }

# Phase lines: "== what" when a phase starts and "== what: N s" when it ends
# (at the next phase, or at zx_step_end).
ZX_STEP_NAME=
zx_step() {
  zx_step_end
  ZX_STEP_NAME=$*
  ZX_STEP_START=$SECONDS
  echo "== $*"
}
zx_step_end() {
  if [ -n "${ZX_STEP_NAME:-}" ]; then
    echo "== $ZX_STEP_NAME: $((SECONDS - ZX_STEP_START)) s"
    ZX_STEP_NAME=
  fi
}

zx_setup() {
  zx_step "install the required packages"
  bash "$ZX_ROOT/scripts/setup.sh" || zx_die "installing the required packages failed"
}

zx_configure() {   # tree-name build-dir [extra cmake args...]
  local name=$1 dir=$2; shift 2
  mkdir -p "$ZX_BUILD"
  cmake -S "$ZX_ROOT" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; zx_die "configuring the $name tree failed"; }
}

# Builds the tree, or only the named targets. Any compiler warning fails the
# build: both trees are kept free of them.
zx_make() {   # tree-name build-dir [targets...]
  local name=$1 dir=$2; shift 2
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  local rc=0
  cmake --build "$dir" -j "$ZX_JOBS" "${targets[@]}" 2>&1 | tee "$dir.build.log" || rc=$?
  [ "$rc" -eq 0 ] || zx_die "building the $name tree failed"
  if grep -q 'warning:' "$dir.build.log"; then
    grep 'warning:' "$dir.build.log" | sort -u >&2
    zx_die "the $name tree built with warnings (see $dir.build.log)"
  fi
}

zx_host_args=()
zx_win_args=(-DCMAKE_TOOLCHAIN_FILE="$ZX_ROOT/cmake/mingw-i686.cmake")
zx_fuzz_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZX_FUZZER=ON)

zx_build_host() {   # [targets...]
  zx_step "configure and build the host tree in $ZX_HOST"
  zx_configure host "$ZX_HOST" "${zx_host_args[@]}"
  zx_make host "$ZX_HOST" "$@"
}
zx_build_win() {   # [targets...]
  # The build runs one program of its own under Wine (the resource script's
  # bitmaps), so the prefix comes first.
  mkdir -p "$ZX_WIN"
  zx_wineprefix
  zx_step "configure and build the Windows tree in $ZX_WIN"
  zx_configure Windows "$ZX_WIN" "${zx_win_args[@]}"
  zx_make Windows "$ZX_WIN" "$@"
}
# The fuzz targets under clang's coverage-guided fuzzer (libFuzzer).
zx_build_fuzz() {
  zx_step "configure and build the fuzz targets in $ZX_FUZZ"
  zx_configure fuzz "$ZX_FUZZ" "${zx_fuzz_args[@]}"
  zx_make fuzz "$ZX_FUZZ" fuzz_all
}

# The project's own 32-bit Wine prefix inside the build folder, made once.
# It counts as made only when the marker written after its making finished
# exists; a prefix without it (an interrupted wineboot) is made anew.
zx_wineprefix() {
  export WINEPREFIX=$ZX_WIN/wineprefix WINEARCH=win32 WINEDEBUG=-all
  local marker=$WINEPREFIX/.zx-prefix-made
  if [ ! -f "$marker" ]; then
    zx_step "make the Wine prefix $WINEPREFIX"
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    # No .NET or HTML engine is needed, so never offer to download them.
    WINEDLLOVERRIDES="mscoree,mshtml=" timeout 600 wineboot -i >"$ZX_WIN/wineboot.log" 2>&1 \
      || { cat "$ZX_WIN/wineboot.log"; zx_die "wineboot failed"; }
    timeout 300 wineserver -w || zx_die "the Wine server did not end after wineboot"
    touch "$marker"
  fi
}

# The machine's set-up that the programs and tests lean on and that a fresh
# minimal root lacks: names that resolve, a machine id, a UTF-8 locale.
zx_machine() {
  zx_step "check the machine's names, id and locale"
  zx_host_names
  zx_machine_id
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
}

# Windows Sockets programs ask for their own host name's address, and the
# network code and tests use localhost; a fresh root has no /etc/hosts at
# all, so make both names resolve to loopback addresses.
zx_host_names() {
  local h want=()
  h=$(hostname 2>/dev/null || cat /proc/sys/kernel/hostname)
  getent hosts localhost >/dev/null 2>&1 || want+=("127.0.0.1 localhost" "::1 localhost ip6-localhost ip6-loopback")
  getent hosts "$h" >/dev/null 2>&1 || want+=("127.0.1.1 $h")
  [ ${#want[@]} -eq 0 ] && return 0
  if { [ -e /etc/hosts ] && [ -w /etc/hosts ]; } || { [ ! -e /etc/hosts ] && [ -w /etc ]; }; then
    printf '%s\n' "${want[@]}" >>/etc/hosts
    local IFS=,
    echo "setup: added to /etc/hosts: ${want[*]}"
  else
    echo "warning: localhost or the host name $h does not resolve and /etc/hosts cannot be written;" \
      "the tests that need them fail with that reason" >&2
  fi
}

# Wine and D-Bus clients read the machine id; a fresh root has none.
zx_machine_id() {
  [ -s /etc/machine-id ] && return 0
  if [ -w /etc ] || [ -w /etc/machine-id ]; then
    if command -v systemd-machine-id-setup >/dev/null 2>&1; then
      systemd-machine-id-setup >/dev/null 2>&1 || true
    fi
    [ -s /etc/machine-id ] || echo "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" >/etc/machine-id
    echo "setup: made /etc/machine-id"
  fi
}
