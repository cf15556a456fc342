#!/usr/bin/env bash
# The Debian package: built from the tree as `make deb` builds it, lintian
# finds no error in it, and installed into a scratch root (dpkg --root, no
# chroot) every program, page and data file is where the package says and as
# the tree has it; the installed programs run; removing it leaves nothing.
set -u
: "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing: scripts/deps.sh test installs it"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/navmenu-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

started=$(date +%s)
# make test builds the package beside the test build and names it here; a
# failed build there names nothing, and the package is built again to say why.
if [[ -n "${NAVMENU_DEB:-}" && -f "$NAVMENU_DEB" ]]; then
    deb=$NAVMENU_DEB how="beside the test build"
else
    deb=$("$SOURCE_DIR/scripts/deb.sh" "$work/out") || fail "the package did not build"
    how="in $(($(date +%s) - started)) s"
fi
built=$(date +%s)

# --- lintian ---------------------------------------------------------------

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian:"$'\n'"$(cat "$work/lintian.log")"
grep -q '^E:' "$work/lintian.log" && fail "lintian errors:"$'\n'"$(grep '^E:' "$work/lintian.log")"

# --- Installed into a scratch root -------------------------------------------

root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg=(dpkg --root="$root" --force-not-root --force-depends)
"${dpkg[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"

# Every path the package lists is there.
listed=$("${dpkg[@]}" -L navmenu) || fail "dpkg -L navmenu failed"
while IFS= read -r path; do
    [[ -e "$root$path" || -L "$root$path" ]] || fail "listed but not installed: $path"
done <<<"$listed"

# Every program of the tree, under its installed name; setup only as navmenu-setup.
programs=(navmenu navmenu-setup ravlo RAVLO)
for source in "$SOURCE_DIR"/tools/*.cpp; do programs+=("$(basename "$source" .cpp)"); done
for program in "${programs[@]}"; do
    grep -qx "/usr/bin/$program" <<<"$listed" || fail "the package lacks /usr/bin/$program"
    [[ -x "$root/usr/bin/$program" ]] || fail "/usr/bin/$program is not executable"
done
[[ ! -e "$root/usr/bin/setup" ]] || fail "the package puts a program called setup on PATH"

# Every program on PATH, links included, has its page (RAVLO is ravlo's).
for program in "$root"/usr/bin/*; do
    page="$root/usr/share/man/man1/$(basename "$program").1.gz"
    [[ -e "$page" ]] || fail "/usr/bin/$(basename "$program") has no page in /usr/share/man/man1"
done

# Every man page, compressed as Debian wants, with the text of the tree.
for page in "$SOURCE_DIR"/man/*.[15]; do
    installed="/usr/share/man/man${page##*.}/$(basename "$page").gz"
    grep -qx "$installed" <<<"$listed" || fail "the package lacks $installed"
    cmp -s "$page" <(gzip -dc "$root$installed") || fail "$installed differs from man/$(basename "$page")"
done

# The demo data, byte for byte, and the copyright file.
for file in "$SOURCE_DIR"/data/demo/*; do
    installed="/usr/share/navmenu/demo/$(basename "$file")"
    grep -qxF "$installed" <<<"$listed" || fail "the package lacks $installed"
    cmp -s "$file" "$root$installed" || fail "$installed differs from data/demo"
done
[[ -s "$root/usr/share/doc/navmenu/copyright" ]] || fail "no /usr/share/doc/navmenu/copyright"
# The site's data: the demo's files as conffiles in /etc/navmenu, which an
# upgrade keeps; no user's file among them.
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null)
for file in sample.txt PART1 PART2 GEN1 GEN2 'READER.$$$'; do
    grep -qxF "/etc/navmenu/$file" <<<"$conffiles" || fail "/etc/navmenu/$file is no conffile: $conffiles"
    cmp -s "$SOURCE_DIR/data/demo/$file" "$root/etc/navmenu/$file" || fail "/etc/navmenu/$file is not the demo's"
done
[[ ! -e "$root/etc/navmenu/CURROOM.\$\$\$" ]] || fail "the site data hold a user's CURROOM.\$\$\$"
"$root/usr/bin/checkdata" --site "$root/etc/navmenu" >/dev/null 2>"$work/site.log" ||
    fail "checkdata --site on the installed site data: $(cat "$work/site.log")"
[[ -f "$root/usr/share/navmenu/profile.sh" && -f "$root/usr/share/navmenu/exclude.txt" ]] ||
    fail "the package lacks the profile line or the exclude lists"
for client in tin inetutils-telnet gopher finger lynx ftp bsd-mailx lrzsz openssh-client; do
    dpkg-deb -f "$deb" Recommends | grep -qw -- "$client" || fail "the package does not recommend $client"
done

# --- The installed programs run ----------------------------------------------

version=$(dpkg-deb -f "$deb" Version)
[[ $("$root/usr/bin/checkdata" --version) == "checkdata (navmenu) $version" ]] ||
    fail "checkdata --version does not give the package's version $version"
"$root/usr/bin/checkdata" "$root/usr/share/navmenu/demo" >/dev/null 2>"$work/checkdata.log" ||
    fail "the installed checker on the installed demo: $(cat "$work/checkdata.log")"
run="$work/run"
mkdir "$run" && cp "$root"/usr/share/navmenu/demo/* "$run"/
(cd "$run" && printf 'q' | "$root/usr/bin/navmenu") || fail "the installed navmenu ended with $?"
cmp -s "$run/TEMPFILE.\$\$\$" <(printf 'logout\r\n') || fail "the installed navmenu handed off $(od -c "$run/TEMPFILE.\$\$\$")"

# --- Removed, it leaves nothing of its own -----------------------------------

"${dpkg[@]}" -r navmenu >>"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
left=$(cd "$root" && find usr -not -type d 2>/dev/null)
[[ -z "$left" ]] || fail "left behind after dpkg -r: $left"

echo "deb e2e: $(basename "$deb") built $how, lintian clean, installed, run and removed in $(( $(date +%s) - built )) s"
