#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and nothing when
# all of them are present already. Must run as root on Debian 12.
set -euo pipefail

# One group per need; add a package to the group it serves (or a new group),
# one per line, and it is installed on the next run.
PACKAGES=(
  # building: CMake, Ninja, the native 32-bit compiler, its sanitizer
  # runtimes, and GoogleTest's sources (the trees build it themselves)
  cmake ninja-build make g++ g++-multilib lib32asan8 lib32ubsan1 googletest
  # the fuzz targets under clang's coverage-guided fuzzer, 32-bit
  clang libclang-rt-14-dev
  # the Windows cross compiler
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  # running and testing the Windows programs: Wine, the 32-bit OpenGL that
  # its DirectDraw presents through, the virtual X server, screenshots and
  # window driving
  wine wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386
  xvfb xauth x11-apps imagemagick xdotool
  # the fonts Wine draws window and dialog text with, found through
  # fontconfig (Wine's own fonts are only recommended, so never installed)
  fonts-dejavu-core
  # network namespaces for the tests where each machine owns a fixed port
  iproute2 nftables
  # the namespace games' check of the peers' clocks reads their logs with it
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}) and not root; install them or run as root" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"

# Debian offers two thread models for the cross compiler; use the posix one
# everywhere so std::thread and friends are available.
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-gcc; do
  if [ -e "/usr/bin/$tool-posix" ]; then
    update-alternatives --set "$tool" "/usr/bin/$tool-posix" >/dev/null
  fi
done
echo "setup: done"
