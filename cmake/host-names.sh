#!/usr/bin/env bash
# Network code and its tests use localhost and the machine's own name
# (Windows Sockets programs ask for it); both must resolve. The test set-up
# (scripts/test.sh) adds them to /etc/hosts when it can; where it could not,
# this check fails with the reason, and the tests that need the names are
# not run instead of timing out.
h=$(hostname 2>/dev/null || cat /proc/sys/kernel/hostname)
for name in localhost "$h"; do
  if ! timeout 10 getent hosts "$name" >/dev/null 2>&1; then
    echo "host names: '$name' does not resolve; the network tests need localhost and the host name:" \
      "run scripts/test.sh as root (it adds them to /etc/hosts) or add them yourself"
    exit 1
  fi
done
echo "host names: localhost and $h resolve"
