#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Ладомер's Debian package (debian/, dpkg-buildpackage -us -uc -b) from a
# copy of the source tree, so that neither the tree nor its parent folder gets
# the build's files, and checks the result and the source package with
# lintian: no error and no warning (the informational tags that remain are
# explained in debian/README.source). The package and its debug symbols end up
# in OUT_DIR.
#
#   scripts/build-deb.sh [OUT_DIR]        (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")

# The package's version and the newest release software centres show are the
# program's.
package_version=$(dpkg-parsechangelog -S Version)
program_version=$(sed -n 's/^project(ladomer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
release=$(grep -m 1 -o '<release version="[^"]*"' packaging/io.github.ladomer.ladomer.metainfo.xml | cut -d'"' -f2)
if [ "$package_version" != "$program_version" ] || [ "$release" != "$program_version" ]; then
  echo "build-deb: CMakeLists.txt says version $program_version, debian/changelog $package_version," \
       "the AppStream releases $release" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ladomer-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
# The files git knows and new ones it does not ignore: the tree as committed
# plus the work in progress, without build folders.
mkdir "$work/ladomer"
git ls-files -z --cached --others --exclude-standard \
  | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh \
  | tar --null -T - -cf - | tar -xf - -C "$work/ladomer"

# The source package too, for lintian's view of debian/ against the tree.
(cd "$work" && dpkg-source -b ladomer >/dev/null)

echo "== dpkg-buildpackage -us -uc -b"
(cd "$work/ladomer" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log"; echo "build-deb: dpkg-buildpackage failed" >&2; exit 1; }

mkdir -p "$out"
changes=$(ls "$work"/ladomer_*.changes)
for f in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* [^ ]* [^ ]* //p' "$changes") \
         "$(basename "$changes")" "$(basename "${changes%.changes}").buildinfo"; do
  cp "$work/$f" "$out/"
done
cp "$work/build.log" "$out/build.log"
ls -1 "$out"/*.deb

echo "== lintian -EvIL +pedantic"
lintian -EvIL +pedantic --tag-display-limit 0 "$out/$(basename "$changes")" "$work"/ladomer_*.dsc \
  | tee "$out/lintian.log"
if grep -E '^[EW]: ' "$out/lintian.log"; then
  echo "build-deb: lintian reports errors or warnings" >&2
  exit 1
fi
echo "build-deb: $(ls "$out"/*.deb | tr '\n' ' ')"
