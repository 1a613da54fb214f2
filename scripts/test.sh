#!/usr/bin/env bash
# Builds everything, then runs every test layer and ends with one line "N passed, N failed, N skipped".
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh || { echo "0 passed, 1 failed"; exit 1; }

results=build/test-results
rm -rf "$results" && mkdir -p "$results"
passed=0
failed=0
skipped=0

count() { # layer-name passed failed [skipped]
  local s=${4:-0}
  echo "== $1: $2 passed, $3 failed, $s skipped"
  passed=$((passed + $2))
  failed=$((failed + $3))
  skipped=$((skipped + s))
}

# A vitest run whose JSON report gives the counts; a run that crashed before reporting fails, and
# so does a layer whose pattern finds no test file.
vitest_layer() { # name config [wrapper...]
  local name=$1 config=$2
  shift 2
  "$@" npx vitest run -c "$config" --reporter=default \
    --reporter=json --outputFile="$results/$name.json"
  local rc=$?
  if [[ -f "$results/$name.json" ]]; then
    read -r p f s < <(node -e 'const r=require(require("path").resolve(process.argv[1]));console.log(r.numPassedTests, r.numFailedTests + (r.numRuntimeErrorTestSuites||0) + r.testResults.filter(t=>t.status==="failed"&&t.assertionResults.length===0).length, r.numPendingTests + r.numTodoTests)' "$results/$name.json")
    ((rc != 0 && f == 0)) && f=1
    ((p + f == 0)) && f=1
    count "$name" "$p" "$f" "$s"
  else
    count "$name" 0 1
  fi
}

echo "== format"
# Layout (Prettier, clang-format), then the interface's lint (type-aware rules, hooks, import
# boundaries) and its unused exports; any finding fails the layer.
format_ok=1
npx prettier --check . >/dev/null || { npx prettier --check . | tail -20; format_ok=0; }
./scripts/check-cpp-format.sh || format_ok=0
npx eslint ui tests || format_ok=0
npx knip --no-progress || format_ok=0
count format "$format_ok" $((1 - format_ok))

echo "== C++ units"
ctest --test-dir build --output-on-failure -j"$(nproc)" | tee "$results/ctest.txt"
line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$results/ctest.txt" | tail -1)
if [[ -n "$line" ]]; then
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  # CTest counts a skipped test among the passed ones; report it apart.
  skip=$(grep -cE '^[[:space:]]*[0-9]+ - .*\(Skipped\)$' "$results/ctest.txt")
  count ctest $((total - bad - skip)) "$bad" "$skip"
else
  count ctest 0 1
fi

vitest_layer ui-units vitest.config.ts
vitest_layer browser-e2e vitest.e2e.config.ts
vitest_layer host-e2e vitest.host.config.ts ./scripts/with-display.sh

echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))
