#!/usr/bin/env bash
# The Debian packages' file lists (debian/*.install, *.links) against what this build
# installs under /usr: every installed file lands in exactly one package and every line
# of the lists finds its files; every program on the PATH has a manual page with the
# sections a person looks for; the screen-saver daemon's XML and MATE's entry for the hack
# are what they read. (scripts/packages.sh builds the packages themselves; the CI stage
# installs them into a clean system and runs lintian.)
# Usage: debian_package_test.sh <build folder> <source folder> <library folder> <work folder>
set -u
build=$1 source=$2 libdir=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
fail=0
problem() { echo "FAIL: $*"; fail=1; }

# debhelper puts the multiarch triplet where the lists say ${DEB_HOST_MULTIARCH}; a build
# whose library folder is plain "lib" has none.
triplet=${libdir#lib}
triplet=${triplet#/}
(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$work/installed"
: > "$work/claimed"
for list in "$source"/debian/*.install; do
  package=$(basename "$list" .install)
  while read -r pattern _; do
    [ -n "$pattern" ] || continue
    pattern=${pattern//'${DEB_HOST_MULTIARCH}'/$triplet}
    matched=0
    for path in $(cd "$root" && compgen -G "$pattern"); do
      matched=1
      (cd "$root" && find "$path" \( -type f -o -type l \)) | sed 's|//*|/|g' |
        sed "s|\$| $package|" >> "$work/claimed"
    done
    [ $matched -eq 1 ] || problem "$package.install: $pattern names nothing the build installs"
  done < "$list"
done
sort "$work/claimed" > "$work/claimed.sorted"
awk '{print $1}' "$work/claimed.sorted" | uniq -d | while read -r twice; do
  problem "/$twice is in more than one package: $(grep "^$twice " "$work/claimed.sorted" | awk '{print $2}' | tr '\n' ' ')"
done
comm -23 "$work/installed" <(awk '{print $1}' "$work/claimed.sorted" | sort -u) | while read -r left; do
  problem "/$left is installed but in no package"
done

# A manual page for each program on the PATH (a page of its own, or a link the packages
# make to another), with its environment, files and exit status.
links=$(cat "$source"/debian/*.links 2> /dev/null)
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  page=usr/share/man/man1/$name.1
  [ -f "$root/$page" ] || grep -q " $page\$" <<< "$links" || problem "/usr/bin/$name has no manual page"
done
for page in "$root"/usr/share/man/man1/*.1; do
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS"; do
    grep -q "^\.SH \"\?$section\"\?\$" "$page" || problem "$(basename "$page") has no $section section"
  done
  grep -qF -- '\-\-help' "$page" && grep -qF -- '\-\-version' "$page" ||
    problem "$(basename "$page") does not tell of --help and --version"
done

# The daemon's settings tool reads the description as XML; MATE's screen-saver settings list
# a hack whose entry is a screen saver shown only there, and start what it names.
/usr/bin/python3 -c '
import sys, xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
assert root.tag == "screensaver" and root.get("name") == "lumisca", root.attrib
' "$root/usr/share/xscreensaver/config/lumisca.xml" || problem "the settings description is not the daemon's XML"
entry=$root/usr/share/applications/screensavers/lumisca.desktop
if [ -f "$entry" ]; then
  for line in '[Desktop Entry]' 'Type=Application' 'Categories=Screensaver;' 'OnlyShowIn=MATE;'; do
    grep -qxF "$line" "$entry" || problem "MATE's entry for the hack lacks '$line'"
  done
  # The entry names the hack under the prefix the build was configured for.
  exec_path=$(sed -n 's/^Exec=\([^ ]*\) -root$/\1/p' "$entry")
  [[ "$exec_path" == /*/libexec/xscreensaver/lumisca ]] && [ -L "$root/usr/libexec/xscreensaver/lumisca" ] ||
    problem "MATE's entry starts '$exec_path', not the installed hack with -root"
else
  problem "no entry for MATE's screen-saver settings"
fi

# libwinhost0's symbols file names every call programs bind (WINHOST_1 of the export list),
# and nothing else under that version, so that a package built against a newer call
# depends on the version that has it.
/usr/bin/python3 - "$source/platform/exported_symbols.txt" "$source/debian/libwinhost0.symbols" << 'PY' ||
import re, sys
listed, node = set(), None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    if line.startswith("["):
        node = line.strip("[]")
    elif node == "WINHOST_1":
        listed.add(line)
named = set()
for line in open(sys.argv[2], encoding="utf-8"):
    found = re.match(r' (?:\(c\+\+\)"(.*)@WINHOST_1"|(\S+)@WINHOST_1) ', line)
    if found:
        named.add(found.group(1) or found.group(2))
named.discard("WINHOST_1")
for name in sorted(listed - named):
    print("FAIL: the symbols file lacks %s" % name)
for name in sorted(named - listed):
    print("FAIL: the symbols file names %s, which the export list does not" % name)
sys.exit(1 if listed != named else 0)
PY
  fail=1

[ $fail -eq 0 ] && echo "$(wc -l < "$work/installed") installed files, each in one package"
exit $fail
