#!/usr/bin/env bash
# The demo: builds the fake service and runs it with the demo shop on 127.0.0.1:8765, in the
# foreground (Ctrl+C ends it). The build's development address points at it.
set -euo pipefail
cd "$(dirname "$0")"

jobs=${BEXLORA_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBEXLORA_PROD_URL= -DBEXLORA_BACKUP_URL= -DBEXLORA_DEV_URL=http://127.0.0.1:8765/ >/dev/null
cmake --build build --target bexlora-devserver -j "$jobs"

echo "The program window comes with a later issue; for now only the demo service runs."
exec build/devserver/bexlora-devserver --host 127.0.0.1 --port 8765
