#!/usr/bin/env bash
# Builds and runs every test in three builds:
#   1. g++ with AddressSanitizer and UndefinedBehaviorSanitizer: every unit test;
#   2. clang-14 with libFuzzer, ASan and UBSan: every fuzz target, sharing FUZZ_SECONDS (default 600, 300 with JOBS of 2 or less) of
#      wall-clock time, JOBS targets at a time, each from the fixed random seed FUZZ_SEED (default 1; 0 for a
#      new one each run);
#   3. g++ with ThreadSanitizer: the tests labelled "threaded".
# ./test.sh --quick runs build 1 only. BUILD_ROOT (default: build) chooses where builds go.
set -uo pipefail
cd "$(dirname "$0")"
quick=0
[[ "${1:-}" == "--quick" ]] && quick=1
root="${BUILD_ROOT:-build}"
jobs="${JOBS:-$(nproc)}"
# A 2-core machine spends most of its hour compiling the three builds: its smoke fuzzing is shorter.
default_fuzz=600
((jobs <= 2)) && default_fuzz=300
fuzz_seconds="${FUZZ_SECONDS:-$default_fuzz}"
fuzz_seed="${FUZZ_SEED:-1}"

./.ci/install_packages.sh || { echo "test.sh: package installation failed"; exit 1; }

# Builds from any clone of the tree share one compiler cache; the precompiled headers of the test
# builds are cached only when ccache may ignore their time stamps and the macros they define.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

results=()
failed=0

# run_build <name> <build target> <ctest arguments...> -- <cmake arguments...>
run_build() {
    local name=$1 target=$2; shift 2
    local ctest_args=()
    while [[ $# -gt 0 && "$1" != "--" ]]; do ctest_args+=("$1"); shift; done
    shift
    local dir="$root/$name"
    echo "=== build $name ==="
    if ! cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"; then
        results+=("$name: configure failed"); failed=1; return
    fi
    if ! cmake --build "$dir" -j "$jobs" --target "$target"; then
        results+=("$name: build failed"); failed=1; return
    fi
    if ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${ctest_args[@]}"; then
        results+=("$name: passed")
    else
        results+=("$name: tests failed"); failed=1
    fi
}

mkdir -p "$root"
run_build asan all -- -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DVELTRA_SANITIZE=address
if ((!quick)); then
    run_build fuzz veltra_tests -L fuzz -- -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
        -DVELTRA_FUZZ=ON -DVELTRA_FUZZ_BUDGET_SECONDS="$fuzz_seconds" -DVELTRA_FUZZ_JOBS="$jobs" -DVELTRA_FUZZ_SEED="$fuzz_seed"
    run_build tsan veltra_tests -L threaded -- -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DVELTRA_SANITIZE=thread
fi

echo
summary=$(IFS=';'; echo "${results[*]}")
if ((failed)); then echo "test.sh: FAILED ($summary)"; exit 1; fi
echo "test.sh: all passed ($summary)"
