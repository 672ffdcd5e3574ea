#!/usr/bin/env bash
# tools/make-deb.sh OUT [JOBS]: builds the Debian package korvel3d_<version>_<arch>.deb into OUT
# with Debian's own tools (dpkg-buildpackage, debhelper) from a copy of this tree with
# packaging/debian as its debian/ folder, checks it with lintian, and prints its path.
# The repository itself never gets a debian/ folder. `make deb` installs what it needs first.
set -euo pipefail

out=${1:?usage: $0 OUT [JOBS]}
mkdir -p "$out" && out=$(cd "$out" && pwd)
jobs=${2:-2}
top=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "korvel3d: make deb: $*" >&2; exit 1; }

# The package's version is the project's, and its Build-Depends are the build set that
# tools/install-deps.sh installs (less the compiler and what only running needs).
version=$(dpkg-parsechangelog -l "$top/packaging/debian/changelog" -S Version)
project=$(sed -n 's/^project(korvel3d VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ "$version" = "$project" ] ||
  fail "packaging/debian/changelog is at $version but CMakeLists.txt at $project: add a changelog entry"
build_set=" $(sed -n '/^build_packages=(/,/^)/p' "$top/tools/install-deps.sh" | sed '1d;$d' | tr -s ' \n' '  ') "
for dependency in $(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$top/packaging/debian/control" |
                    sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' -e 's/([^)]*)//g' | tr ',' '\n' | tr -d ' '); do
  [ "$dependency" = debhelper-compat ] || [[ "$build_set" == *" $dependency "* ]] ||
    fail "Build-Depends names $dependency, which tools/install-deps.sh's build set does not install"
done

# A copy of the tree without builds, outputs or the version control's files.
source_dir="$out/korvel3d-$version"
rm -rf "$source_dir"
mkdir -p "$source_dir"
tar -C "$top" --exclude-vcs --exclude='./build*' --exclude='./out' --exclude='./*.png' -cf - . |
  tar -C "$source_dir" -xf -
cp -r "$top/packaging/debian" "$source_dir/debian"

arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb="$out/korvel3d_${version}_${arch}.deb"
rm -f "$deb"
(cd "$source_dir" && dpkg-buildpackage -us -uc -b --jobs="$jobs") >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log" >&2; fail "dpkg-buildpackage failed; the whole log is $out/build.log"; }
[ -f "$deb" ] || fail "dpkg-buildpackage made no $deb"

# Every error and warning fails; lintian's informational tags are listed, not counted.
lintian --info --fail-on error,warning "$deb" || fail "lintian finds problems in $deb"
echo "$deb"
