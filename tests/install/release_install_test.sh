#!/usr/bin/env bash
# The install a sysop does from the release folder: scripts/build_release.sh,
# then `cmake --install` of that folder into a scratch root, the installed
# program's version against the project's, and the Debian package made from
# the same folder, which lintian must find free of errors.
# Usage: release_install_test.sh SOURCE-DIR RELEASE-FOLDER VERSION
set -euo pipefail
top=$1 folder=$2 version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

TOLVAR_RELEASE_FOLDER=$folder "$top/scripts/build_release.sh" >/dev/null
DESTDIR=$root cmake --install "$folder" --prefix /usr >"$root/install.txt" 2>&1 || {
    cat "$root/install.txt"; echo "FAIL: cmake --install $folder"; exit 1; }
for file in usr/bin/tolvar usr/share/man/man1/tolvar.1.gz usr/share/doc/tolvarin/copyright \
            usr/share/doc/tolvarin/examples/TOLVAR.KFG usr/lib/libtolvar_host_main.a \
            usr/lib/tolvarin/dos/tolvar_dos_kit.o; do
    [ -f "$root/$file" ] || { echo "FAIL: the install makes no $file"; exit 1; }
done
said=$("$root/usr/bin/tolvar" --version)
[ "$said" = "Tolvarin $version" ] || { echo "FAIL: --version says '$said', the project is $version"; exit 1; }

if ! command -v lintian >/dev/null; then
    echo "lintian is not installed: the package is not checked"
    exit 0
fi
rm -f "$folder"/tolvarin_*.deb
(cd "$folder" && cpack -G DEB >"$root/cpack.txt" 2>&1) || { cat "$root/cpack.txt"; echo "FAIL: cpack"; exit 1; }
package=$(ls "$folder"/tolvarin_*.deb)
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || { echo "FAIL: the package's version is not $version"; exit 1; }
# lintian refuses to be run as root only with a warning; its errors are what counts.
findings=$(lintian "$package" 2>/dev/null || true)
echo "$findings"
if grep -q '^E:' <<<"$findings"; then
    echo "FAIL: lintian finds errors in $package"
    exit 1
fi
echo "installed from $folder and packaged without lintian errors"
