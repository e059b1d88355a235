#!/usr/bin/env bash
# The game in the browser: installs what the web build needs (Debian 12's emscripten,
# its JavaScript parser node-acorn, python3 for the server), builds into build-web/
# (index.html, pinspiral.js and pinspiral.wasm; the scene data and the HUD art baked from
# the DejaVu fonts inside) and
# serves that folder, which holds the page and nothing else (the build tree is
# build/web), on http://127.0.0.1:8080/. Any plain static file server will do:
# the page needs no special headers.
#
#   bash scripts/web.sh                 build, then serve on 127.0.0.1:8080
#   bash scripts/web.sh --port 9000     another port
#   bash scripts/web.sh --host 0.0.0.0  serve to the local network too (a phone on the same Wi-Fi)
#   bash scripts/web.sh --build-only    build and stop (the browser tests)
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
host=127.0.0.1
build_only=0
while (($#)); do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --host) host="${2:?--host needs an address}"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$port" in
  ''|*[!0-9]*) echo "web.sh: --port needs a number, not \"$port\"" >&2; exit 2 ;;
esac

packages=(emscripten node-acorn nodejs python3 cmake ninja-build
          nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core)
bash scripts/install-deps.sh "${packages[@]}"

# Emscripten's JavaScript optimiser finds acorn among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Only the header-only libraries come from the build machine, from a folder that holds
# nothing else (its /usr/include would shadow Emscripten's C library).
mkdir -p build/web-headers
ln -sfn /usr/include/nlohmann build/web-headers/nlohmann
ln -sfn /usr/include/glm build/web-headers/glm
ln -sfn /usr/include/stb build/web-headers/stb
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset web "${launcher[@]}" > /dev/null
cmake --build --preset web -j "${PINSPIRAL_JOBS:-$(nproc)}"
echo "web.sh: built build-web/index.html, pinspiral.js ($(stat -c %s build-web/pinspiral.js) bytes)" \
     "and pinspiral.wasm ($(stat -c %s build-web/pinspiral.wasm) bytes)"
((build_only)) && exit 0

echo "web.sh: serving on http://$host:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind "$host" --directory build-web
