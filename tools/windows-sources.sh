#!/bin/sh
# Gets the sources the Windows build compiles itself, because Debian ships
# no mingw builds of them, with the distribution's own source tools (the
# source entries tools/setup-debian.sh enables):
#   DEST/bzip2/          libbz2, from the Debian source package bzip2
#   DEST/boost/bzip2.cpp the one compiled part of Boost.Iostreams the
#                        package reader uses, from the Debian source package
#                        of the Boost the host build uses
# Usage: tools/windows-sources.sh DEST
set -eu

dest=$1
mkdir -p "$dest"
cd "$dest"

if [ ! -f bzip2/bzlib.c ]; then
    rm -rf bzip2 bzip2-* bzip2_*
    apt-get source -qq bzip2
    mv "$(find . -maxdepth 1 -type d -name 'bzip2-*' | head -n 1)" bzip2
fi

if [ ! -f boost/bzip2.cpp ]; then
    # The source package of the Boost whose headers the host build uses.
    boost_package=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' 'libboost-iostreams1.*-dev' |
        awk '$1 == "ii" { print $2; exit }')
    boost_source=$(dpkg-query -W -f='${source:Package}' "$boost_package")
    rm -rf boost-download
    mkdir boost-download
    (cd boost-download && apt-get source -qq --download-only "$boost_source")
    # Only one file of the whole tree is needed: take it without unpacking the rest.
    tar -xf boost-download/*.orig.tar.* -C boost-download --wildcards '*/libs/iostreams/src/bzip2.cpp'
    mkdir -p boost
    mv "$(find boost-download -path '*/libs/iostreams/src/bzip2.cpp' | head -n 1)" boost/bzip2.cpp
    rm -rf boost-download
fi
