#!/usr/bin/env bash
# Installs a .deb into a fresh Debian 12 root (debootstrap, minimal variant) and starts the
# program there: --version, then an offscreen start of 3 s as an ordinary user, first without
# and then with the stand-in service. Needs root and the Debian mirror; leaves the root in
# ROOT_DIR (default /tmp/deb12-try) for a look, the screenshots in it under /tmp.
#   packaging/try_in_debian12.sh build-package/zelvora-vantorq_1.0.0_amd64.deb
set -euo pipefail
deb=$(realpath "${1:?usage: try_in_debian12.sh PACKAGE.deb}")
root=${ROOT_DIR:-/tmp/deb12-try}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap
rm -rf "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
trap 'umount "$root/proc" "$root/dev"' EXIT

chroot "$root" /bin/bash -euo pipefail -c "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") >/dev/null
  zelvora_vantorq --version
  useradd -m -s /bin/bash venue
"
chroot "$root" su venue -c '
  set -euo pipefail
  cd
  QT_QPA_PLATFORM=offscreen timeout 60 zelvora_vantorq --quit-after-ms 3000 \
    --screenshot /tmp/start.png >/tmp/start.log 2>&1
  /usr/lib/zelvora_vantorq/competition-standin --port 0 >/tmp/standin.out 2>&1 &
  standin=$!
  for _ in $(seq 50); do grep -q listening /tmp/standin.out && break; sleep 0.1; done
  port=$(grep -o "[0-9]*$" /tmp/standin.out | head -1)
  QT_QPA_PLATFORM=offscreen timeout 60 zelvora_vantorq --quit-after-ms 5000 \
    --service-url "http://127.0.0.1:$port/api.php" --screenshot /tmp/served.png >/tmp/served.log 2>&1
  kill $standin
  grep -q "allowLogin=======1" /tmp/served.log
  ls ~/.local/state/zelvora_vantorq/logs/*.log
'
echo "installed and started in $root (screenshots: $root/tmp/start.png, $root/tmp/served.png)"
