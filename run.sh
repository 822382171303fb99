#!/usr/bin/env bash
# The demo: installs what is missing (scripts/setup), builds the program and the fake service
# (optimized, in build-demo/), starts the service with the demo shop on 127.0.0.1:8765 in the
# background, then the program against it; the service stops when the program ends.
# BEXLORA_DEMO_PORT picks another port for the service, BEXLORA_DEMO_PRINTER_PORT another one
# for its stand-in receipt printer (default: the service's port + 1000); neither rebuilds.
# Everything the demo keeps (the service's accounts and data, the program's settings and store,
# its keyring) lives in the build folder, never in your own login, so a second run goes on where
# the first stopped. ./run.sh --fresh starts again from the seeded demo shop. ./run.sh --fresh
# --clients 10000 starts from a shop of that many generated clients (the lists' benchmarks);
# --products 10000 gives its warehouse that many products (the point of sale's benchmark);
# --supplier-records 5000 gives the supplier "Katta Bozor Ulgurji" that many records (the supplier
# history's benchmark) and --supplier-products 3000 the supplier shop "Ulgurji Savdo" a catalog of
# that many products (the supplier catalog's benchmark). Each seeds a fresh world only: a saved one
# goes on as it was left.
# ./run.sh --second starts a second program against the demo service a first ./run.sh is running
# (it starts no service of its own), with a home of its own in build-demo/demo-home-2: sign in
# there as the second account, and the two shops' chat can be answered from either side. With
# --fresh it forgets only its own home.
# Other arguments go to the program (e.g. ./run.sh --minimized).
set -euo pipefail
cd "$(dirname "$0")"

fresh=0
second=0
args=()
service_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --second) second=1 ;;
    --clients) service_args+=(--clients "${2:-}"); shift ;;
    --clients=*) service_args+=("$1") ;;
    --products) service_args+=(--products "${2:-}"); shift ;;
    --products=*) service_args+=("$1") ;;
    --supplier-records) service_args+=(--supplier-records "${2:-}"); shift ;;
    --supplier-records=*) service_args+=("$1") ;;
    --supplier-products) service_args+=(--supplier-products "${2:-}"); shift ;;
    --supplier-products=*) service_args+=("$1") ;;
    *) args+=("$1") ;;
  esac
  shift
done

scripts/setup

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (\$DISPLAY and \$WAYLAND_DISPLAY are empty)."
  echo "Run it under a virtual one:   xvfb-run -a -s '-screen 0 1920x1080x24' ./run.sh"
  echo "(scripts/setup installs xvfb and xauth.)"
  exit 1
fi

jobs=${BEXLORA_JOBS:-$(nproc)}
port=${BEXLORA_DEMO_PORT:-8765}
# A stand-in network printer of the demo service: point the printer settings at 127.0.0.1 and
# this port, and the receipts show up as hex in the service's log.
printer_port=${BEXLORA_DEMO_PRINTER_PORT:-$((port + 1000))}
# A build of its own, optimized so that the demo shows the program's real speed (the tests' build
# in build/ stays Debug), with line tables for a readable crash trace. It talks to a dev host and
# has no production address; the port goes to the program at run time (BEXLORA_DEV_URL), so the
# build does not depend on it.
build=${BEXLORA_BUILD_DIR:-build-demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DBEXLORA_PROD_URL= -DBEXLORA_BACKUP_URL= -DBEXLORA_DEV_URL="http://127.0.0.1:8765/" \
  -DBEXLORA_OWNER_BOT_USERNAME=bexlora_demo_bot -DBEXLORA_SUPPORT_BOT_USERNAME=bexlora_demo_support_bot \
  -DBEXLORA_SUPPORT_GROUP_LINK=https://t.me/bexlora_demo_group -DBEXLORA_SUPPORT_CHANNEL=bexlora_demo \
  -DBEXLORA_SUPPORT_INSTAGRAM=bexlora.demo -DBEXLORA_SUPPORT_PHONE=+998901112233 >/dev/null
cmake --build "$build" --target bexlora-devserver bexlora -j "$jobs"

demo=$PWD/$build/demo-home
[ "$second" = 1 ] && demo=$PWD/$build/demo-home-2
if [ "$fresh" = 1 ]; then
  rm -rf "$demo"
  if [ "$second" = 1 ]; then echo "run.sh: the second program starts signed out"; else
    echo "run.sh: starting from the seeded demo shop"; fi
fi
mkdir -p "$demo/config" "$demo/data" "$demo/cache" "$demo/state" "$demo/run" "$demo/keyring"
chmod 700 "$demo/run" "$demo/keyring"

if [ "$second" = 1 ]; then
  # The service of the first ./run.sh; this one only joins it.
  if ! (exec 3<>"/dev/tcp/127.0.0.1/${port}") 2>/dev/null; then
    echo "run.sh: no demo service at 127.0.0.1:${port}: start the first program with ./run.sh, then"
    echo "        ./run.sh --second in another terminal (with the same BEXLORA_DEMO_PORT, if you set one)."
    exit 1
  fi
  if [ ${#service_args[@]} -gt 0 ]; then
    echo "run.sh: --second starts no service: ${service_args[*]} left out"
  fi
  echo "run.sh: a second program against the demo service at http://127.0.0.1:${port}/ (home: $demo)"
  echo "run.sh: sign in as the second account, 90 765 43 21 (+998907654321), with the password demo1234"
  instance=bexlora-demo-2
else
  instance=bexlora-demo
  "$build"/devserver/bexlora-devserver --host 127.0.0.1 --port "$port" --state "$demo/service-state.json" \
    --printer-port "$printer_port" \
    ${service_args[@]+"${service_args[@]}"} >"$demo/devserver.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT INT TERM

  # Wait until the service listens (or has died).
  for _ in $(seq 1 50); do
    if ! kill -0 "$server" 2>/dev/null; then
      if grep -q "cannot listen on" "$demo/devserver.log"; then
        echo "run.sh: the demo service did not start: port ${port} on 127.0.0.1 is taken (another program,"
        echo "        or a demo still running). Pick another port; the build stays as it is:"
        echo "        BEXLORA_DEMO_PORT=$((port + 100)) ./run.sh"
      else
        echo "run.sh: the demo service did not start:"; cat "$demo/devserver.log"
        echo "(./run.sh --fresh starts again from the seeded demo shop.)"
      fi
      exit 1
    fi
    if grep -q "serving the demo shop" "$demo/devserver.log" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "run.sh: demo service at http://127.0.0.1:${port}/ (log: $demo/devserver.log)"
  echo "run.sh: sign in as 90 123 45 67 (+998901234567) with the password demo1234;"
  echo "        a second account to link: 90 765 43 21, demo1234; one-time codes: 1234"
  if grep -q "printer off, cannot listen" "$demo/devserver.log"; then
    echo "run.sh: no network printer for receipts: port ${printer_port} on 127.0.0.1 is taken. The demo runs"
    echo "        without it; to have it, pick another port: BEXLORA_DEMO_PRINTER_PORT=$((printer_port + 100)) ./run.sh"
  else
    echo "run.sh: a network printer for receipts at 127.0.0.1:${printer_port} (what it gets goes to the log as hex)"
  fi
  echo "run.sh: ./run.sh --second in another terminal opens a second program on the same service"
fi

# The program runs in a D-Bus session of its own, with a Secret Service whose keyring lives in
# the demo folder and is unlocked at start: the real credential-store path, without a prompt
# and without touching your own keyring. The session ends with the program.
# The map shows tiles the demo service draws, never the public tile server.
tiles="http://127.0.0.1:${port}/tiles/{z}/{x}/{y}"
rc=0
dbus-run-session -- bash -c '
  keyring=$1
  shift
  printf "bexlora-demo" | HOME=$keyring XDG_DATA_HOME=$keyring/.local/share XDG_RUNTIME_DIR=$keyring \
    gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  exec "$@"' run-demo "$demo/keyring" \
  env XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_CACHE_HOME="$demo/cache" \
  XDG_STATE_HOME="$demo/state" XDG_RUNTIME_DIR="$demo/run" BEXLORA_INSTANCE_KEY="$instance" \
  BEXLORA_DEV_URL="http://127.0.0.1:${port}/" BEXLORA_MAP_TILE_URL="${BEXLORA_MAP_TILE_URL:-$tiles}" \
  "$build"/runner/bexlora ${args[@]+"${args[@]}"} || rc=$?
exit $rc
