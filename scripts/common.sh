# Shared by the build, test and run scripts: where things are and how the two
# build trees are configured and built.
ZX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZX_BUILD=${ZX_BUILD:-$ZX_ROOT/build}
ZX_HOST=$ZX_BUILD/host
ZX_WIN=$ZX_BUILD/win
ZX_JOBS=${ZX_JOBS:-$(nproc)}

zx_die() { echo "error: $*" >&2; exit 1; }
zx_step() { echo "== $*"; }

zx_setup() {
  bash "$ZX_ROOT/scripts/setup.sh" || zx_die "installing the required packages failed"
}

zx_configure_build() {   # tree-name build-dir [extra cmake args...]
  local name=$1 dir=$2; shift 2
  zx_step "configure and build the $name tree in $dir"
  cmake -S "$ZX_ROOT" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; zx_die "configuring the $name tree failed"; }
  cmake --build "$dir" -j "$ZX_JOBS" || zx_die "building the $name tree failed"
}

zx_build_host() { mkdir -p "$ZX_BUILD"; zx_configure_build host "$ZX_HOST"; }
zx_build_win() {
  mkdir -p "$ZX_BUILD"
  zx_configure_build Windows "$ZX_WIN" -DCMAKE_TOOLCHAIN_FILE="$ZX_ROOT/cmake/mingw-i686.cmake"
}

# The project's own 32-bit Wine prefix inside the build folder, made once.
zx_wineprefix() {
  export WINEPREFIX=$ZX_WIN/wineprefix WINEARCH=win32 WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    zx_step "make the Wine prefix $WINEPREFIX"
    # No .NET or HTML engine is needed, so never offer to download them.
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >"$ZX_WIN/wineboot.log" 2>&1 \
      || { cat "$ZX_WIN/wineboot.log"; zx_die "wineboot failed"; }
    wineserver -w
  fi
}

# Windows Sockets programs ask for their own host name's address; a fresh
# machine may not resolve it, so map it to a loopback address.
zx_hostname_resolves() {
  local h
  h=$(hostname)
  if ! getent hosts "$h" >/dev/null 2>&1; then
    if [ -w /etc/hosts ]; then
      echo "127.0.1.1 $h" >>/etc/hosts
      echo "setup: mapped host name $h to 127.0.1.1 in /etc/hosts"
    else
      echo "warning: host name $h does not resolve and /etc/hosts is not writable" >&2
    fi
  fi
}
