#!/usr/bin/env bash
# The game in a browser. Usage:
#   tools/web.sh build [build-dir]   install the tools, build the libraries once, build the game
#   tools/web.sh serve [build-dir]   build, then serve it on port 8080 (every interface)
#   tools/web.sh deps                only the tools and the libraries
#   tools/web.sh check               exit 0 when the web tools are installed (nothing else)
# The libraries (SDL2, SDL2_image, SDL2_ttf, FreeType, Box2D, SQLite) come from Debian's source packages,
# fetched once with apt-get source into a cache outside the tree ($CC_WEB_CACHE, by default
# ~/.cache/cannonclimb-web) and built there for WebAssembly. The system's apt configuration is not
# touched: the source list lives in the cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${CC_WEB_CACHE:-$HOME/.cache/cannonclimb-web}
prefix=$cache/prefix
# Every core on CI; four on a shared developer machine (CC_WEB_JOBS overrides).
jobs=${CC_WEB_JOBS:-$([ "${CI:-}" = true ] && nproc || echo 4)}
cmd=${1:-build}
# Debian's JavaScript modules (the optimiser needs acorn), for a node from elsewhere too.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
build=${2:-$root/build-web}

web_packages=(emscripten chromium tcl)
source_packages=(libsdl2 libsdl2-image libsdl2-ttf freetype box2d sqlite3)

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_tools() {
  local missing
  missing=$(missing_packages "${web_packages[@]}" dpkg-dev | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  echo "Installing: $missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# apt with our own source list and state: only deb-src lines, never the system's lists.
apt_ours() {
  local etc=$cache/apt/etc
  mkdir -p "$etc/sources.list.d" "$cache/apt/lists/partial" "$cache/apt/archives/partial"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  cat >"$etc/sources.list" <<LIST
deb-src http://deb.debian.org/debian $suite main
deb-src http://deb.debian.org/debian $suite-updates main
LIST
  apt-get -o Dir::Etc::SourceList="$etc/sources.list" -o Dir::Etc::SourceParts="$etc/sources.list.d" \
    -o Dir::State::Lists="$cache/apt/lists" -o Dir::Cache::Archives="$cache/apt/archives" \
    -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" -o APT::Sandbox::User=root "$@"
}

fetch_sources() {
  mkdir -p "$cache/src"
  local need=0 p
  for p in "${source_packages[@]}"; do
    [ -f "$cache/src/.$p.fetched" ] || need=1
  done
  [ "$need" = 0 ] && return 0
  apt_ours update -qq
  for p in "${source_packages[@]}"; do
    [ -f "$cache/src/.$p.fetched" ] && continue
    echo "Fetching the source of $p"
    (cd "$cache/src" && apt_ours source -qq "$p" >/dev/null)
    touch "$cache/src/.$p.fetched"
  done
}

srcdir() { find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | sort | tail -1; }

# emcmake + build + install one library into the prefix, once.
build_lib() {
  local name=$1 src=$2
  shift 2
  [ -f "$prefix/.built-$name" ] && return 0
  echo "Building $name for the browser"
  local b=$cache/build/$name
  rm -rf "$b"; mkdir -p "$cache/build"
  emcmake cmake -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$b.log" 2>&1 || { tail -30 "$b.log"; return 1; }
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 || { tail -30 "$b.log"; return 1; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -30 "$b.log"; return 1; }
  touch "$prefix/.built-$name"
}

# SQLite: Debian's source tree has no single-file library; its own makefile makes one (with the
# host's compiler and tclsh), which emcc builds into a static library. No threads, no extension
# loading, no memory mapping (the browser build opens the file in exclusive locking mode with a
# rollback journal; see online/LeaderboardStore.cpp).
build_sqlite() {
  [ -f "$prefix/.built-sqlite3" ] && return 0
  echo "Building sqlite3 for the browser"
  local src b=$cache/build/sqlite3
  src=$(srcdir sqlite3)
  rm -rf "$b"; mkdir -p "$b" "$prefix/include" "$prefix/lib"
  (cd "$b" && "$src/configure" --disable-tcl --disable-readline --disable-shared >config.log.out 2>&1 \
    && make sqlite3.c >make.log 2>&1) || { tail -30 "$b/config.log.out" "$b/make.log"; return 1; }
  emcc -Oz -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_MAX_MMAP_SIZE=0 -DSQLITE_DQS=0
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  touch "$prefix/.built-sqlite3"
}

build_deps() {
  install_tools
  fetch_sources
  mkdir -p "$prefix/include"
  build_lib sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  build_lib freetype "$(srcdir freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
  build_lib sdl2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_BMP=OFF
  build_lib sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF
  build_lib box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF
  build_sqlite
  # The JSON library is headers only: the system's copy serves.
  [ -e "$prefix/include/nlohmann" ] || ln -s /usr/include/nlohmann "$prefix/include/nlohmann"
}

# The data package, laid out as the game sees it: the resources with every sound clip replaced by
# its stub (platform/web/shim/sndfile.h: the browser makes the effects from the sound catalogue,
# shipped beside them, and fetches the music after the start from late/), and the fonts the game
# looks for.
stage_data() {
  local stage=$build/stage
  mkdir -p "$build"
  local clipstub_src=("$root/tools/web/clipstub.cpp" "$root/tools/soundgen/Synth.cpp"
    "$root/tools/soundgen/Catalogue.cpp")
  local f
  for f in "${clipstub_src[@]}" "$root/tools/soundgen/Synth.h" "$root/tools/soundgen/Catalogue.h"; do
    if [ "$f" -nt "$build/clipstub" ]; then rm -f "$build/clipstub"; fi
  done
  [ -x "$build/clipstub" ] ||
    g++ -O2 -std=c++20 -I"$root" -o "$build/clipstub" "${clipstub_src[@]}" -lsndfile
  rm -rf "$stage.new" "$build/late.new"
  local fonts=$stage.new/usr/share/fonts/truetype
  mkdir -p "$fonts/quicksand" "$stage.new/soundgen"
  cp -r "$root/resources" "$stage.new/resources"
  find "$stage.new/resources" -name '*.ogg' -delete
  "$build/clipstub" "$root/tools/sounds/catalogue.json" "$root/resources" "$stage.new/resources" \
    "$build/late.new"
  python3 -c 'import json, sys; json.dump(json.load(open(sys.argv[1])), open(sys.argv[2], "w"), separators=(",", ":"))' \
    "$root/tools/sounds/catalogue.json" "$stage.new/soundgen/catalogue.json"
  rm -rf "$build/late" && mv "$build/late.new" "$build/late"
  cp /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf "$fonts/quicksand/"
  # No fallback font: every text the game ships is in the display font (tools/web/fontcheck.py
  # proves it), and the fallback would be a sixth of the download. Only a name typed in a script
  # the display font lacks shows its missing-glyph boxes in the browser.
  python3 "$root/tools/web/fontcheck.py" "$fonts/quicksand/Quicksand-Bold.ttf" "$root/resources" \
    "$root"/{core,gameplay,run,autoplay,progression,ui,audio,online,effects,platform}
  # Only a changed stage makes the package again.
  if [ -d "$stage" ] && diff -r -q "$stage" "$stage.new" >/dev/null; then
    rm -rf "$stage.new"
  else
    rm -rf "$stage" && mv "$stage.new" "$stage"
    rm -f "$build/web/cannonclimb.js"
  fi
}

build_game() {
  build_deps
  stage_data
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/web.cmake" -DCC_WEB_PREFIX="$prefix" \
    -DCC_WEB_STAGE="$build/stage" >/dev/null
  cmake --build "$build" -j "${CC_WEB_GAME_JOBS:-$([ "${CI:-}" = true ] && nproc || echo 4)}"
  rm -rf "$build/web/late" && cp -r "$build/late" "$build/web/late"
}

case $cmd in
  check)
    command -v em++ >/dev/null && command -v chromium >/dev/null ;;
  deps) build_deps ;;
  build) build_game ;;
  serve)
    build_game
    echo "Serving $build/web on http://0.0.0.0:8080/ (a phone on the same network opens http://THIS-MACHINE:8080/)"
    cd "$build/web" && exec python3 -m http.server 8080 ;;
  *) sed -n 2,10p "$0"; exit 2 ;;
esac
