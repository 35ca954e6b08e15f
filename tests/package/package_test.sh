#!/usr/bin/env bash
# The Debian package as an operator meets it: built with cpack, installed with its
# dependencies into a fresh Debian root (mmdebstrap, from the mirror apt is configured with),
# then kswcfg run there as a user without root that has only CAP_NET_ADMIN, on a simulated
# plant; finally removed, leaving nothing behind.
#   package_test.sh BUILD_DIR KSWLAB PLANT_FILE VERSION
# Needs root (the fresh root and the plant's namespaces). Outside CI it skips without root
# (exit 77); with CI=true that is a failure. Work files stay under BUILD_DIR/package-test; the
# downloaded Debian packages are kept there for the next run.
set -euo pipefail
build=$(realpath "$1")
kswlab=$(realpath "$2")
plant=$(realpath "$3")
version=$4

if [ "$(id -u)" -ne 0 ]; then
  echo "package test: needs root for the fresh root and the test network"
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi

work=$build/package-test
root=$work/root
rm -rf "$root" "$work/out"
mkdir -p "$work/out" "$work/cache"
cleanup() {
  # Nothing of the fresh root may stay mounted when it is deleted.
  if [ -d "$root" ] && ! findmnt -rn -o TARGET | grep -q "^$root"; then rm -rf "$root"; fi
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
contains() {  # TEXT WANTED WHAT
  [[ $1 == *"$2"* ]] || fail "$3: \"$2\" missing in: $1"
}

echo "== cpack"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
deb=$work/out/kswcfg_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }

depends=$(dpkg-deb --field "$deb" Depends)
contains "$depends" "libcap2-bin" "Depends"
contains "$depends" "libqt6widgets6" "Depends (from dpkg-shlibdeps)"
contains "$depends" "libnl-route-3-200" "Depends (from dpkg-shlibdeps)"
contents=$(dpkg-deb --contents "$deb")
for path in usr/bin/kswcfg usr/bin/kswcfg-gui usr/bin/kswsim \
            usr/share/man/man1/kswcfg.1.gz usr/share/man/man1/kswcfg-gui.1.gz usr/share/man/man1/kswsim.1.gz \
            usr/share/applications/com.kestrelwire.kswcfg.desktop \
            usr/share/metainfo/com.kestrelwire.kswcfg.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/kswcfg.svg usr/share/icons/hicolor/48x48/apps/kswcfg.png \
            usr/share/icons/hicolor/256x256/apps/kswcfg.png \
            usr/share/bash-completion/completions/kswcfg; do
  contains "$contents" "./$path" "package contents"
done
[[ $contents != *"./usr/local"* ]] || fail "the package installs into /usr/local"
# Debian's own checks of a package (errors and warnings).
lintian --fail-on error,warning "$deb" 2>&1 || fail "lintian"

echo "== fresh root"
# The mirrors apt is configured with on this machine.
mirrors=()
for sources in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$sources" ] && mirrors+=("$sources")
done
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
start=$SECONDS
# man-db's index is not rebuilt on every install (man -w needs no index).
mmdebstrap --variant=essential --quiet --dpkgopt=force-unsafe-io \
  --include="man-db,$deb" \
  --essential-hook='echo "man-db man-db/auto-update boolean false" | chroot "$1" debconf-set-selections' \
  --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
  --skip=essential/unlink \
  --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\"; cp -a '$work/cache/.' \"\$1/var/cache/apt/archives/\"" \
  --customize-hook="cp -a \"\$1/var/cache/apt/archives/.\" '$work/cache/'" \
  "$suite" "$root" "${mirrors[@]}" >"$work/mmdebstrap.log" 2>&1 || { tail -30 "$work/mmdebstrap.log"; exit 1; }
echo "fresh root with the package in $((SECONDS - start)) s"

in_root() { chroot "$root" "$@"; }
contains "$(in_root dpkg-query -W -f '${Status}' kswcfg)" "install ok installed" "dpkg status"
contains "$(getcap "$root/usr/bin/kswcfg")" "cap_net_admin=ep" "capability of kswcfg"
contains "$(getcap "$root/usr/bin/kswcfg-gui")" "cap_net_admin=ep" "capability of kswcfg-gui"
[ "$(in_root kswcfg --version)" = "kswcfg $version" ] || fail "kswcfg --version: $(in_root kswcfg --version)"
contains "$(zcat "$root/usr/share/doc/kswcfg/changelog.gz" | head -1)" "kswcfg ($version)" "changelog"
[ "$(in_root man -w kswcfg)" = "/usr/share/man/man1/kswcfg.1.gz" ] || fail "man -w kswcfg: $(in_root man -w kswcfg)"
desktop-file-validate "$root/usr/share/applications/com.kestrelwire.kswcfg.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.kestrelwire.kswcfg.metainfo.xml" || fail "metainfo"

echo "== kswcfg search on the simulated plant, as a user with only CAP_NET_ADMIN"
# The user exists only by its number; the bounding set leaves CAP_NET_ADMIN alone to come from
# the program file's capability.
search_as_user() {  # PROGRAM
  "$kswlab" --plant "$plant" -- chroot "$root" \
    setpriv --reuid=4242 --regid=4242 --clear-groups --inh-caps=-all --bounding-set=-all,+net_admin \
    env HOME=/tmp "$1" search --quiet-ms 1500
}
out=$(search_as_user /usr/bin/kswcfg 2>"$work/search.err") || fail "kswcfg search exited with $?"
err=$(cat "$work/search.err")
echo "$out"
[[ $err != *"without the CAP_NET_ADMIN capability"* ]] || fail "kswcfg ran without the capability: $err"
# Every device of the plant, with the name its information answer gives; the last one lies
# outside the workstation's subnets and is reached only through a pinned host route.
for name in Line1-Press Line1-Conveyor Yard-LX Core-726 "Gate camera" Remote-pump; do
  contains "$out" "$name" "device list"
done
contains "$out" "203.0.113.5" "device list"
# A copy of the program has no file capability: the same user is told so, and the device
# outside the subnets stays without the details only its information answer gives.
cp "$root/usr/bin/kswcfg" "$root/tmp/kswcfg-plain"
plain=$(search_as_user /tmp/kswcfg-plain 2>"$work/search.err") || true
contains "$(cat "$work/search.err")" "without the CAP_NET_ADMIN capability" "kswcfg without the capability"
[[ $plain != *Remote-pump* ]] || fail "the device outside the subnets answered without a pinned route: $plain"

echo "== kswcfg-gui with the capability takes no plugin folder from its user"
# Qt follows QT_PLUGIN_PATH; with a file capability the program must not.
mkdir -p "$root/tmp/elsewhere/platforms"
cp "$root/usr/bin/kswcfg-gui" "$root/tmp/kswcfg-gui-plain"
plugin_folders() {  # PROGRAM: the plugin folders Qt looks into in the first seconds
  "$kswlab" --plant "$plant" -- chroot "$root" \
    setpriv --reuid=4242 --regid=4242 --clear-groups --inh-caps=-all --bounding-set=-all,+net_admin \
    env HOME=/tmp QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 QT_PLUGIN_PATH=/tmp/elsewhere \
    timeout 5 "$1" 2>&1 | grep "checking directory path" || true
}
folders=$(plugin_folders /usr/bin/kswcfg-gui)
contains "$folders" "/qt6/plugins/platforms" "plugin folders of kswcfg-gui"
[[ $folders != *elsewhere* ]] || fail "kswcfg-gui with CAP_NET_ADMIN looks for plugins where its user said: $folders"
contains "$(plugin_folders /tmp/kswcfg-gui-plain)" "/tmp/elsewhere/platforms" "plugin folders without the capability"

echo "== removal"
files=$(in_root dpkg-query -L kswcfg)
in_root dpkg --purge kswcfg >/dev/null
for path in $files; do
  if [ -d "$root$path" ]; then
    if [ -z "$(ls -A "$root$path")" ]; then fail "empty folder left: $path"; fi
  elif [ -e "$root$path" ] || [ -L "$root$path" ]; then
    fail "left after removal: $path"
  fi
done
if ls "$root/var/lib/dpkg/info/" | grep -q '^kswcfg\.'; then fail "dpkg still holds files of kswcfg"; fi

echo "$failures failed"
[ "$failures" -eq 0 ]
