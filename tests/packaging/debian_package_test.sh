#!/usr/bin/env bash
# The Debian package made by CPack holds the three programs, the libraries, the hack and its
# settings description where the screen-saver daemon looks, the man pages and the menu
# entry, all under /usr, and depends on the runtime libraries by name.
# Usage: debian_package_test.sh <build folder> <work folder>
set -u
build=$1 work=$2
command -v dpkg-deb > /dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb 2> /dev/null | head -1)
[ -n "$deb" ] || { echo "no package was made:"; cat "$work/cpack.log"; exit 1; }
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents"
fail=0
for path in usr/bin/lumisca usr/bin/lumisca.scr usr/bin/zebinfo usr/bin/ulmsave \
            usr/lib/libwinhost.so usr/lib/libpcdlib.so usr/lib/libzebinfo.so \
            usr/libexec/xscreensaver/lumisca usr/share/xscreensaver/config/lumisca.xml \
            usr/share/man/man1/lumisca.1 usr/share/man/man1/zebinfo.1 usr/share/man/man1/ulmsave.1 \
            usr/share/applications/lumisca-settings.desktop; do
  grep -qx "./$path" "$work/contents" || { echo "the package lacks /$path"; fail=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libfreetype6 libfontconfig1 libpng16-16 libx11-6; do
  [[ ", $depends," == *", $library,"* ]] || { echo "the package does not depend on $library: $depends"; fail=1; }
done
# The daemon's settings tool reads the description as XML.
dpkg-deb -x "$deb" "$work/root"
/usr/bin/python3 -c '
import sys, xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
assert root.tag == "screensaver" and root.get("name") == "lumisca", root.attrib
' "$work/root/usr/share/xscreensaver/config/lumisca.xml" || { echo "the settings description is not the daemon's XML"; fail=1; }
[ $fail -eq 0 ] && echo "the package holds everything and names its libraries"
exit $fail
