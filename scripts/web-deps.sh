#!/usr/bin/env bash
# Builds the libraries the engine core links as static WebAssembly libraries, from Debian's
# own source packages (with Debian's patches) of the versions installed for the native
# build, into a cache folder outside the clone:
#
#   ${TORVAN_WEB_CACHE:-$HOME/.cache/torvan-web}/<key>/{include,lib,lib/pkgconfig,share}
#
# Translation packs need three more: gettext's PO reader (libgettextpo), libcrypto for the
# archives' SHA-256 and libunibreak for line breaking. Debian's mirror does not always carry
# libunibreak's own source; its line breaker is taken from the copy Debian's EFL source
# ships (src/static_libs/libunibreak), which Debian builds unchanged.
#
# The key names the emscripten version and every package version, so a new Debian update or
# compiler gets a fresh folder and an unchanged machine reuses the old one (a stamp file
# marks a finished build). "<cache>/current" points at the last folder built.
#
#   scripts/web-deps.sh            build what is missing, print nothing else on success
#   scripts/web-deps.sh --prefix   only print the folder the web build should use
set -euo pipefail

root=${TORVAN_WEB_CACHE:-$HOME/.cache/torvan-web}
jobs=${TORVAN_WEB_JOBS:-2}
# Emscripten's tools run under node and need Debian's node modules (acorn) even when the
# machine's node comes from elsewhere.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# source package, the -dev package whose version the native build links
libraries=(
  "zlib zlib1g-dev"
  "libpng1.6 libpng-dev"
  "libjpeg-turbo libjpeg62-turbo-dev"
  "libogg libogg-dev"
  "libvorbis libvorbis-dev"
  "freetype libfreetype-dev"
  "harfbuzz libharfbuzz-dev"
  "openssl libssl-dev"
  "gettext libgettextpo-dev"
)

installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true
}

emcc_version=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
versions="emscripten=$emcc_version"
for entry in "${libraries[@]}"; do
  read -r src dev <<<"$entry"
  v=$(installed_version "$dev")
  if [ -z "$v" ]; then
    echo "web-deps: $dev is not installed; run scripts/install-deps.sh first" >&2
    exit 1
  fi
  versions+=" $src=$v"
done
# libunibreak comes from EFL's source, at the version the mirror offers.
efl_version=$(apt-cache showsrc efl 2>/dev/null | sed -n 's/^Version: //p' | sort -r -V | head -1)
if [ -z "$efl_version" ]; then
  echo "web-deps: the mirror lists no source of efl (for libunibreak); run scripts/install-deps.sh first" >&2
  exit 1
fi
versions+=" libunibreak=efl-$efl_version"
# The recipe's revision is part of the key too: raise it when a library is built differently.
recipe=3
key=$(printf '%s %s' "$versions" "$recipe" | sha256sum | cut -c1-16)
prefix="$root/$key"

if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/stamp" ]; then
  ln -sfn "$key" "$root/current"
  exit 0
fi

started=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/torvan-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/share"
export CFLAGS="-O2" CXXFLAGS="-O2"
export PKG_CONFIG_PATH="" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
log="$work/build.log"
fetched=""

# Fetches and unpacks the Debian source of a package at the installed version; when the
# mirror no longer has that version, the newest other version it offers that downloads
# (said, and kept in the stamp).
fetch() {
  local src=$1 version=$2 dir="$work/$1" v
  local candidates=("$version")
  while read -r v; do
    [ "$v" != "$version" ] && candidates+=("$v")
  done < <(apt-cache showsrc "$src" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V)
  for v in "${candidates[@]}"; do
    rm -rf "$dir" && mkdir -p "$dir"
    if (cd "$dir" && apt-get source -qq "$src=$v" >>"$log" 2>&1); then
      [ "$v" != "$version" ] && echo "web-deps: $src $version is not on the mirror; built $v" >&2
      fetched="$src=$v"
      d=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1)
      return 0
    fi
  done
  echo "web-deps: apt-get source $src failed (are deb-src entries on? scripts/install-deps.sh); log: $log" >&2
  trap - EXIT
  exit 1
}

# A library finished earlier (an interrupted run) is not built again.
todo() {
  if [ -f "$prefix/.built-$1" ]; then
    return 1
  fi
  echo "web-deps: building $1" >&2
}

# Marks a library done, with the source version it was built from.
built() {
  echo "$fetched" >"$prefix/.built-$1"
}

# A pkg-config file for a library whose build does not install one.
pc_file() {
  local name=$1 description=$2 version=$3 libs=$4 requires=${5:-}
  [ -f "$prefix/lib/pkgconfig/$name.pc" ] && return 0
  {
    echo "prefix=$prefix"
    echo "Name: $name"
    echo "Description: $description"
    echo "Version: $version"
    [ -n "$requires" ] && echo "Requires: $requires"
    echo "Libs: -L$prefix/lib $libs"
    echo "Cflags: -I$prefix/include"
  } >"$prefix/lib/pkgconfig/$name.pc"
}

fail() {
  echo "web-deps: building $1 failed; the log is $log" >&2
  tail -30 "$log" >&2
  trap - EXIT
  exit 1
}

# Configure checks (type sizes) run small programs under node. Emscripten's default asks
# node for a flag newer versions refuse, and node's own fetch would be taken for a
# browser's when the program loads its module.
emulator="$(command -v node);--no-experimental-fetch"

cmake_lib() {
  local dir=$1
  shift
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@" >>"$log" 2>&1
}

version_of() {
  installed_version "$1"
}

# zlib: the library alone, for libpng and FreeType.
if todo zlib; then
  fetch zlib "$(version_of zlib1g-dev)"
  (cd "$d" && emconfigure ./configure --static --prefix="$prefix" >>"$log" 2>&1 &&
    emmake make -j"$jobs" libz.a >>"$log" 2>&1 && cp libz.a "$prefix/lib/" &&
    cp zlib.h zconf.h "$prefix/include/" && cp zlib.pc "$prefix/lib/pkgconfig/") || fail zlib
  built zlib
fi

if todo libpng; then
  fetch libpng1.6 "$(version_of libpng-dev)"
  cmake_lib "$d" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_FILES=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" || fail libpng
  (cmake --build "$d/build-web" -j"$jobs" --target png_static >>"$log" 2>&1 &&
    cmake --install "$d/build-web" >>"$log" 2>&1) || fail libpng
  built libpng
fi

if todo libjpeg-turbo; then
  fetch libjpeg-turbo "$(version_of libjpeg62-turbo-dev)"
  cmake_lib "$d" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG8=OFF || fail libjpeg-turbo
  cmake --build "$d/build-web" -j"$jobs" --target jpeg-static >>"$log" 2>&1 || fail libjpeg-turbo
  cp "$d/build-web/libjpeg.a" "$prefix/lib/"
  cp "$d/jpeglib.h" "$d/jmorecfg.h" "$d/jerror.h" "$d/build-web/jconfig.h" "$prefix/include/"
  cp "$d/build-web/pkgscripts/libjpeg.pc" "$prefix/lib/pkgconfig/"
  built libjpeg-turbo
fi

if todo libogg; then
  fetch libogg "$(version_of libogg-dev)"
  cmake_lib "$d" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF || fail libogg
  (cmake --build "$d/build-web" -j"$jobs" --target ogg >>"$log" 2>&1 &&
    cmake --install "$d/build-web" >>"$log" 2>&1) || fail libogg
  built libogg
fi

if todo libvorbis; then
  fetch libvorbis "$(version_of libvorbis-dev)"
  cmake_lib "$d" -DBUILD_TESTING=OFF -DOGG_ROOT="$prefix" -DOGG_INCLUDE_DIR="$prefix/include" \
    -DOGG_LIBRARY="$prefix/lib/libogg.a" || fail libvorbis
  (cmake --build "$d/build-web" -j"$jobs" --target vorbis vorbisfile vorbisenc >>"$log" 2>&1 &&
    cmake --install "$d/build-web" >>"$log" 2>&1) || fail libvorbis
  built libvorbis
fi

# FreeType renders the message text, so its Debian patches (the hinting and filtering
# defaults) matter for the pictures being the native build's; only the decoders of font
# containers the engine never opens are left out.
if todo freetype; then
  fetch freetype "$(version_of libfreetype-dev)"
  # The rasteriser flattens curves by forward differences on x86-64 and ARM64 but by
  # halving elsewhere, which shades some glyphs' edges differently; WebAssembly takes the
  # x86-64 way (its portable form), so the text is the native build's to the byte.
  sed -i 's/^#if FT_SSE2                || \\$/#if FT_SSE2 || defined( __EMSCRIPTEN__ ) || \\/' \
    "$d/src/smooth/ftgrays.c"
  grep -q "__EMSCRIPTEN__" "$d/src/smooth/ftgrays.c" || fail freetype
  cmake_lib "$d" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" || fail freetype
  (cmake --build "$d/build-web" -j"$jobs" >>"$log" 2>&1 && cmake --install "$d/build-web" >>"$log" 2>&1) ||
    fail freetype
  built freetype
fi

if todo harfbuzz; then
  fetch harfbuzz "$(version_of libharfbuzz-dev)"
  cmake_lib "$d" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF || fail harfbuzz
  (cmake --build "$d/build-web" -j"$jobs" --target harfbuzz >>"$log" 2>&1 &&
    cmake --install "$d/build-web" >>"$log" 2>&1) || fail harfbuzz
  if [ ! -f "$prefix/lib/pkgconfig/harfbuzz.pc" ]; then
    hb_version=$(sed -n 's/^#define HB_VERSION_STRING "\(.*\)"/\1/p' "$d/src/hb-version.h")
    cat >"$prefix/lib/pkgconfig/harfbuzz.pc" <<EOF
prefix=$prefix
Name: harfbuzz
Description: HarfBuzz text shaping library
Version: $hb_version
Requires.private: freetype2
Libs: -L\${prefix}/lib -lharfbuzz
Cflags: -I\${prefix}/include/harfbuzz
EOF
  fi
  built harfbuzz
fi

# libcrypto alone, for the SHA-256 of a pack's archives: portable C (no assembler), no
# threads, no modules, and without the algorithms and protocols the engine never calls.
if todo openssl; then
  fetch openssl "$(version_of libssl-dev)"
  (cd "$d" && CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads \
    no-shared no-dso no-engine no-async no-sock no-tests no-ui-console no-afalgeng no-comp no-ct \
    no-ocsp no-srp no-srtp no-ts no-cms no-dgram no-ssl no-tls no-dtls no-legacy no-module \
    no-autoload-config no-des no-rc2 no-rc4 no-idea no-seed no-bf no-cast no-camellia no-aria \
    no-sm2 no-sm3 no-sm4 no-whirlpool no-md4 no-mdc2 no-rmd160 no-ec no-dsa no-dh no-gost no-siv \
    no-ocb no-chacha no-poly1305 no-scrypt --prefix="$prefix" --libdir=lib \
    --openssldir="$prefix/ssl" CFLAGS=-O2 >>"$log" 2>&1 &&
    make -j"$jobs" build_generated libcrypto.a >>"$log" 2>&1) || fail openssl
  cp "$d/libcrypto.a" "$prefix/lib/"
  cp -r "$d/include/openssl" "$prefix/include/"
  built openssl
fi

# libgettextpo: gettext-tools configured for nothing but the PO reader (no NLS, threads,
# curses, Java or C#) and only that library built. Debian's patches touch configure.ac and
# the Makefile.am files (Debian regenerates with autoreconf); what they change there is the
# programs' linking and libtextstyle, nothing of this static library, so upstream's
# generated files are kept, made newer than their sources so make never regenerates them.
# The configure checks link without optimising: emcc's optimiser on each of its thousand
# test programs would double its time (the library itself is -O2). Upstream leaves the
# setlocale lock to libintl, which a build without NLS does not have: the library keeps its
# own (DEFS without OMIT_SETLOCALE_LOCK).
if todo gettext; then
  fetch gettext "$(version_of libgettextpo-dev)"
  find "$d" -name aclocal.m4 -exec touch {} +
  find "$d" \( -name configure -o -name config.h.in -o -name Makefile.in \) -exec touch {} +
  (cd "$d/gettext-tools" && CFLAGS=-O0 emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
    --disable-shared --enable-static --disable-java --disable-csharp --disable-curses --disable-openmp \
    --disable-nls --disable-threads --disable-acl --disable-c++ --disable-libasprintf \
    --disable-dependency-tracking --without-emacs --without-git --without-cvs --without-bzip2 \
    --without-xz --with-included-libunistring --with-included-libxml --without-libiconv-prefix \
    --without-libintl-prefix --without-libtextstyle-prefix --disable-rpath >>"$log" 2>&1 &&
    emmake make -C libgettextpo -j"$jobs" CFLAGS=-O2 DEFS="-DIN_LIBGETTEXTPO=1 -DHAVE_CONFIG_H" >>"$log" 2>&1 &&
    emmake make -C libgettextpo install-libLTLIBRARIES install-nodist_includeHEADERS >>"$log" 2>&1) ||
    fail gettext
  rm -f "$prefix"/lib/*.la
  built gettext
fi

# libunibreak's line breaker from EFL's source: only its folder is unpacked (the whole
# source is large), and Debian's patches of EFL leave it alone.
if todo libunibreak; then
  mkdir -p "$work/efl"
  (cd "$work/efl" && apt-get source --download-only -qq "efl=$efl_version" >>"$log" 2>&1 &&
    tar -xJf efl_*.orig.tar.xz --wildcards '*/src/static_libs/libunibreak/*' >>"$log" 2>&1) ||
    fail libunibreak
  u=$(echo "$work"/efl/efl-*/src/static_libs/libunibreak)
  mkdir -p "$u/obj"
  for c in unibreakbase unibreakdef linebreak linebreakdata linebreakdef emojidef; do
    emcc -O2 -c "$u/$c.c" -o "$u/obj/$c.o" >>"$log" 2>&1 || fail libunibreak
  done
  emar rcs "$prefix/lib/libunibreak.a" "$u"/obj/*.o
  cp "$u"/linebreak.h "$u"/linebreakdef.h "$u"/unibreakbase.h "$u"/unibreakdef.h "$prefix/include/"
  ub=$(sed -n 's/^#define UNIBREAK_VERSION *\(0x[0-9a-fA-F]*\).*/\1/p' "$u/unibreakbase.h")
  pc_file libunibreak "Unicode line breaking (EFL's copy)" "$((ub >> 8)).$((ub & 255))" -lunibreak
  fetched="efl=$efl_version"
  built libunibreak
fi

# nlohmann-json is headers only: the system's copy and its CMake package, moved under the
# prefix so the cross build never looks into the native /usr/include.
cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

# Without the programs and documentation the install may have brought along.
rm -rf "$prefix/bin" "$prefix/share/man" "$prefix/share/doc"
# What the stamp says of the build, the sources Debian's mirror gave among it.
pc_file zlib "zlib compression library" "$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$prefix/include/zlib.h")" -lz
vorbis_version=$(sed -n 's/^Version: //p' "$prefix/lib/pkgconfig/vorbis.pc")
pc_file vorbisfile "Vorbis file reading" "$vorbis_version" -lvorbisfile vorbis
pc_file vorbisenc "Vorbis encoder" "$vorbis_version" -lvorbisenc vorbis
{
  echo "key $key"
  echo "wanted $versions"
  echo "built from $(cat "$prefix"/.built-* | tr '\n' ' ')"
} >"$prefix/stamp"
ln -sfn "$key" "$root/current"
echo "web-deps: built in $(($(date +%s) - started))s into $prefix" >&2
