#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Only what is missing is installed; the list below is the single place to add to.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # libraries
  qt6-base-dev qt6-qpa-plugins libopenal-dev libasound2-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libvorbis-dev libsndfile1-dev libfreetype-dev libfontconfig-dev
  # the state dumps and the tool's JSON
  nlohmann-json3-dev
  # translation packs: PO files, shaping and line breaking of translated text, the
  # archives' SHA-256 in the manifest (Nettle on the desktop; libssl-dev's version picks
  # the OpenSSL source the WebAssembly build compiles its libcrypto from)
  libgettextpo-dev libharfbuzz-dev libunibreak-dev nettle-dev libssl-dev
  # gamepads (SDL2's game-controller API) and reading pages aloud (Qt TextToSpeech). The
  # speechd plugin is the engine Qt talks to speech-dispatcher through; without it every
  # machine would say "no speech engine". qt6-declarative-dev because Qt6TextToSpeech's CMake
  # package asks for Qt6QmlIntegration and its header includes <QtQmlIntegration/...>, yet
  # Debian 12's qt6-speech-dev does not depend on the package that holds them.
  libsdl2-dev qt6-speech-dev qt6-speech-speechd-plugin qt6-declarative-dev
  # Japanese fonts for the message window, and Qt's own catalogue for its buttons and
  # boxes ("OK", "Cancel") in the game's language
  fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n
  # tests and benchmarks (the font test plays with a Latin font only); DejaVu Serif is
  # also the face of the demo's English translation
  fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  # the desktop soak's clicks and keys (scripts/soak.sh --desktop)
  xdotool
  # the install: manual pages built with scdoc and read with man, the desktop entry checked
  scdoc man-db desktop-file-utils
  # the demo game's art and sound generator
  python3
  # the web build: the WebAssembly compiler, node for the headless runner, Chromium for the
  # page's test, and dpkg-dev so `apt-get source` can unpack the libraries' Debian sources
  emscripten nodejs chromium chromium-driver dpkg-dev
  # the browser test: both players save at one fixed moment, so their slot files compare
  faketime
)

# The web build compiles the libraries from Debian's own source packages (scripts/web-deps.sh),
# so the source entries must be on: one deb-src file beside the system's debian.sources, with
# the same mirrors and suites. Written once; a machine that already has it is left as it is.
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
need_update=0
src_list=/etc/apt/sources.list.d/debian-src.sources
if [ -f /etc/apt/sources.list.d/debian.sources ] && [ ! -f "$src_list" ] &&
  ! grep -qs '^Types:.*deb-src' /etc/apt/sources.list.d/debian.sources &&
  ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  echo "install-deps: enabling Debian source packages ($src_list)"
  sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$src_list" >/dev/null
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -eq 0 ]; then
  if [ $need_update -eq 1 ]; then
    $sudo apt-get update -qq
  fi
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
