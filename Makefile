# Entry points for people and CI. Each configures its own build folder under build/.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: test test-sanitize build build-sanitize fuzz crash-test deps bench bench-xi bench-table bench-base bench-reseau run clean

deps:
	@scripts/install-deps

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DKY_WERROR=ON $(CMAKE_FLAGS)

build/sanitize/build.ninja: | deps
	cmake -S . -B build/sanitize -G Ninja -DKY_WERROR=ON -DKY_SANITIZE=ON -DKY_BENCHMARKS=OFF \
	  -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

# The fuzz targets: clang with libFuzzer, ASan and UBSan, in a build of their own. The compiler's
# version is the one of the fuzzer runtime that scripts/install-deps installs.
CLANGXX ?= clang++-14
build/fuzz/build.ninja: | deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=$(CLANGXX) -DKY_FUZZ=ON -DKY_BENCHMARKS=OFF \
	  $(CMAKE_FLAGS)

build: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

build-sanitize: deps build/sanitize/build.ninja
	cmake --build build/sanitize -j $(JOBS)

# Every test has a time limit, so that a test that hangs fails instead of blocking CI; a test that
# needs longer sets its own TIMEOUT property.
TEST_TIMEOUT ?= 120

test: build
	cd build/release && ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

# CTest runs each test in a process of its own; each test program then runs whole, in a shuffled
# order repeated, so that no test depends on what another left behind. The programs that drive real
# server processes share no state between their tests but those processes: CTest's one run covers them.
SHUFFLE_REPEAT ?= 3
SHUFFLE_EXCLUS = bout_en_bout_tests robustesse_tests demon_tests lancement_tests crash_tests
test-sanitize: build-sanitize
	cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)
	@set -e; for t in $$(find build/sanitize/tests -name "*_tests" -type f | sort); do \
	  case " $(SHUFFLE_EXCLUS) " in *" $$(basename $$t) "*) continue;; esac; \
	  echo "$$t --gtest_shuffle --gtest_repeat=$(SHUFFLE_REPEAT)"; \
	  KY_TEST_DATA=$(CURDIR)/tests/data ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 timeout 600 \
	    $$t --gtest_shuffle --gtest_repeat=$(SHUFFLE_REPEAT) --gtest_brief=1 > $$t.melange.log 2>&1 \
	    || { tail -50 $$t.melange.log; exit 1; }; \
	  tail -1 $$t.melange.log; \
	done
	$(MAKE) fuzz

# A short bounded run of each fuzz target over its seeds and its minimised corpus (fuzz/corpus/,
# merged from long runs with -merge=1); a finding fails the target. New inputs go to build/fuzz only.
# Allocations above 256 MiB count as findings: no length read from a stream may make one.
FUZZ_SECONDS ?= 20
FUZZ_CIBLES = LireObjet LireTableau LireTableauIndices FormaterTexte TrameRecue OrdreRecu EnregistrementUtilisateur LangueHtml ServeurRecu Traduction CommandeModification EnteteBase ImageBase TrameReseau CorpsChiffre MarqueurConversion
fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_CIBLES))
	@set -e; for c in $(FUZZ_CIBLES); do \
	  mkdir -p build/fuzz/corpus/$$c build/fuzz/findings; \
	  echo "build/fuzz/fuzz/$${c}_fuzz -max_total_time=$(FUZZ_SECONDS)"; \
	  build/fuzz/fuzz/$${c}_fuzz -max_total_time=$(FUZZ_SECONDS) -malloc_limit_mb=256 \
	    -dict=fuzz/$$c.dict -artifact_prefix=build/fuzz/findings/ \
	    build/fuzz/corpus/$$c $$(ls -d fuzz/corpus/$$c 2>/dev/null) fuzz/graines/$$c; \
	done

# Crash trials: the server killed with SIGKILL at random moments while clients change rows and the
# server saves or copies its base, in each
# sync policy of the write-through (1 per request, 2 per row, 0 left to the system: its losses are
# counted, never failed); each run prints its figures on a line starting with "crash:".
CRASH_TRIALS ?= 100
CRASH_MODES ?= 1 2 0
crash-test: build
	cmake --build build/release -j $(JOBS) --target crash_tests
	@set -e; for m in $(CRASH_MODES); do \
	  KY_TEST_DATA=$(CURDIR)/tests/data KY_ESSAIS_CRASH=$(CRASH_TRIALS) KY_SYNCHRONISATION_CRASH=$$m \
	    build/release/tests/crash/crash_tests --gtest_brief=1; \
	done

bench: build
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b; done

# The Xi engine against SQLite, measured in a Release build (-O3, where GCC 12 warns falsely on some
# string code: warnings stay warnings here; build/release keeps them errors).
bench-xi: deps
	cmake -S . -B build/bench -G Ninja -DKY_WERROR=OFF -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS) --target Xi_bench
	build/bench/bench/Xi_bench

# A stored table of the object database against a std::multimap, in the same Release build.
bench-table: deps
	cmake -S . -B build/bench -G Ninja -DKY_WERROR=OFF -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS) --target Table_bench
	build/bench/bench/Table_bench

# The opening of a generated base (realistic, then x10) against reading its files and against SQLite,
# in the same Release build; KY_BENCH_DOSSIER chooses the folder (default that build's).
bench-base: deps
	cmake -S . -B build/bench -G Ninja -DKY_WERROR=OFF -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS) --target OuvertureBase_bench ChargementBase_bench
	build/bench/bench/ChargementBase_bench
	build/bench/bench/OuvertureBase_bench

# The request road (controller, server daemon, in-process clients) against redis-server over raw
# RESP, in the same Release build.
bench-reseau: deps
	cmake -S . -B build/bench -G Ninja -DKY_WERROR=OFF -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS) --target Reseau_bench
	build/bench/bench/Reseau_bench

# Serves the demonstration base headless until Ctrl-C (scripts/run says how, and what to try).
run: deps
	exec env JOBS=$(JOBS) scripts/run

clean:
	rm -rf build
