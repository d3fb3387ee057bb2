# Entry points for people and CI. Each configures its own build folder under build/.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Each stage prints its wall time (and, under .ci/run, adds it to the total).
ETAPE = scripts/etape

# $(call construire,FOLDER[,TARGETS]): builds FOLDER (its TARGETS, else all), timed, then prints how
# many of its compilations the compiler cache answered (ccache-stats.log, cmake/KyCompilation.cmake).
construire = rm -f $(1)/ccache-stats.log; \
  $(ETAPE) "build $(1)$(if $(2), $(firstword $(2))$(if $(word 2,$(2)),...))" cmake --build $(1) -j $(JOBS) $(if $(2),--target $(2)) \
  && scripts/bilan-ccache $(1)

.PHONY: test test-sanitize build build-sanitize install fuzz crash-test power-test balayage-placement balayage-deplacements deps bench bench-xi bench-table bench-base bench-reseau bench-console run console clean golden captures

deps:
	@scripts/install-deps

build/release/build.ninja: | deps
	$(ETAPE) "configure build/release" cmake -S . -B build/release -G Ninja -DKY_WERROR=ON $(CMAKE_FLAGS)

# The sanitizer tests and the fuzz targets come from one build: clang with AddressSanitizer and
# UBSan, every library instrumented for libFuzzer, which only the fuzz programs link. Debug keeps the
# assertions; -O1 with frame pointers runs the tests several times faster than -O0. The compiler's
# version is the one of the fuzzer runtime that scripts/install-deps installs.
CLANGXX ?= clang++-14
build/sanitize/build.ninja: | deps
	$(ETAPE) "configure build/sanitize" cmake -S . -B build/sanitize -G Ninja \
	  -DCMAKE_CXX_COMPILER=$(CLANGXX) -DKY_WERROR=ON -DKY_SANITIZE=ON -DKY_FUZZ=ON \
	  -DKY_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

build: deps build/release/build.ninja
	@$(call construire,build/release)

build-sanitize: deps build/sanitize/build.ninja
	@$(call construire,build/sanitize)

# Installs the programs, their language files, the documentation and the systemd service's files
# (cmake/KyInstallation.cmake) under PREFIX, staged under DESTDIR when given. The programs name their
# installed place (the units they print), so the release build is configured with PREFIX first, only
# when it names another: an installation as root over a build made as oneself then writes nothing
# into the build but what the installation itself leaves there.
PREFIX ?= /usr/local
install: deps build/release/build.ninja
	@grep -qx 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' build/release/CMakeCache.txt || \
	  $(ETAPE) "configure build/release for $(PREFIX)" cmake -S . -B build/release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@$(call construire,build/release,kyserveur kycontroleur kyclient kybasedemo)
	DESTDIR="$(DESTDIR)" $(ETAPE) "install $(DESTDIR)$(PREFIX)" cmake --install build/release

# Every test has a time limit, so that a test that hangs fails instead of blocking CI; a test that
# needs longer sets its own TIMEOUT property.
TEST_TIMEOUT ?= 120

# CTest runs TEST_JOBS tests at once, twice as many as JOBS: the release build's tests spend about
# half their time waiting (their servers' answers, the disk's syncs, the delays they check), which
# the others fill. The sanitizer build's whole programs, busy throughout, each count for two
# (PROCESSORS, cmake/KyLayer.cmake).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))

# CTest starts the longest tests first, from the durations of earlier runs, which
# scripts/lancer-ctest keeps in the user's cache folder for fresh clones.
test: build
	$(ETAPE) "ctest build/release" \
	  scripts/lancer-ctest build/release --output-on-failure --timeout $(TEST_TIMEOUT) -j $(TEST_JOBS)

# The randomized placement's long sweep, on demand: `make test` runs its first seeds in blocks of ten,
# one test each; this runs BALAYAGE_GRAINES seeds in one process (KY_GRAINE=<seed> with the same
# filter replays one).
BALAYAGE_GRAINES ?= 3000
balayage-placement: build/release/build.ninja
	@$(call construire,build/release,generateur_tests)
	KY_GRAINES=1-$(BALAYAGE_GRAINES) $(ETAPE) "placement sweep" build/release/tests/generateur/generateur_tests \
	  --gtest_filter=TEssaiPlacementAleatoire.LesGrainesDemandeesTiennentLesInvariants

# Under the sanitizers CTest runs each test program whole, in a shuffled order repeated SHUFFLE_REPEAT
# times (scripts/essai-melange), so that no test depends on what another left behind; each test in a
# process of its own is the release build's run (make test). The programs that drive real server
# processes share no state between their tests but those processes: there CTest runs each test once,
# as in the release build. Every shuffled run has its CTest test's environment, working folder, empty
# HOME and time limit (600 seconds a repetition), and a failure prints its output, where each test is named.
SHUFFLE_REPEAT ?= 3
test-sanitize: build-sanitize
	SHUFFLE_REPEAT=$(SHUFFLE_REPEAT) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(ETAPE) "ctest build/sanitize" scripts/lancer-ctest build/sanitize --output-on-failure \
	  --test-output-truncation head --timeout $(TEST_TIMEOUT) -j $(TEST_JOBS)
	$(MAKE) fuzz

# A short bounded run of each fuzz target over its seeds and its minimised corpus (fuzz/corpus/,
# merged from long runs with -merge=1); a finding fails the target. The targets are those of the
# sanitizer build, run side by side, each for its own time; new inputs go to build/sanitize/fuzz only.
# Allocations above 256 MiB count as findings: no length read from a stream may make one.
FUZZ_SECONDS ?= 20
FUZZ_CIBLES = LireObjet LireTableau LireTableauIndices FormaterTexte TrameRecue OrdreRecu EnregistrementUtilisateur LangueHtml ServeurRecu Traduction CommandeModification EnteteBase ImageBase TrameReseau CorpsChiffre MarqueurConversion Periodes
FUZZ_DOSSIER = build/sanitize/fuzz
fuzz: deps build/sanitize/build.ninja
	@$(call construire,build/sanitize,$(addsuffix _fuzz,$(FUZZ_CIBLES)))
	@$(ETAPE) "fuzz runs" $(MAKE) --no-print-directory -j $(JOBS) --output-sync=target \
	  $(addprefix fuzz-run/,$(FUZZ_CIBLES))

fuzz-run/%:
	@mkdir -p $(FUZZ_DOSSIER)/corpus/$* $(FUZZ_DOSSIER)/findings
	$(FUZZ_DOSSIER)/$*_fuzz -max_total_time=$(FUZZ_SECONDS) -malloc_limit_mb=256 \
	  -dict=fuzz/$*.dict -artifact_prefix=$(FUZZ_DOSSIER)/findings/ \
	  $(FUZZ_DOSSIER)/corpus/$* $(wildcard fuzz/corpus/$*) fuzz/graines/$*

# Crash trials: the server killed with SIGKILL while clients change rows and the server saves or
# copies its base, in each sync policy of the write-through (1 per request, 2 per row, 0 left to the
# system: a killed process loses nothing in any of them), the whole base compared with a model after
# each kill; each run prints its figures on a line starting with "crash:" (its seed first:
# KY_GRAINE_CRASH=<seed> draws the same again). Then the sweep, in each policy of CRASH_SWEEP_MODES
# (1): the server killed before each write, sync, rename and unlink of a whole save, a copy, a header
# rewrite, a site's insert, a course's copy and a course's deletion (each with its rows of other tables,
# through the write-ahead log), an idle checkpoint, an opening that replays a log a kill left, and an
# opening that backs the base up and archives it over former copies (each copy left whole); CRASH_SWEEP=<n> kills before n calls of each kind only, spread evenly
# from the first to the last (3: the first, the middle and the last), 0 none ("crash sweep:" lines,
# with how many kills fell inside the save, copy or rewrite).
CRASH_TRIALS ?= 100
CRASH_MODES ?= 1 2 0
CRASH_SWEEP ?= tout
CRASH_SWEEP_MODES ?= 1
crash-test: build
	@$(call construire,build/release,crash_tests ky_appels)
	@set -e; for m in $(CRASH_MODES); do \
	  KY_TEST_DATA=$(CURDIR)/tests/data KY_ESSAIS_CRASH=$(CRASH_TRIALS) KY_SYNCHRONISATION_CRASH=$$m \
	    $(ETAPE) "crash trials, sync policy $$m" build/release/tests/crash/crash_tests --gtest_brief=1 \
	    --gtest_filter='Crash.*'; \
	done
	@set -e; for m in $(CRASH_SWEEP_MODES); do \
	  KY_TEST_DATA=$(CURDIR)/tests/data KY_BALAYAGE_CRASH=$(CRASH_SWEEP) KY_SYNCHRONISATION_CRASH=$$m \
	    $(ETAPE) "crash sweep, sync policy $$m" build/release/tests/crash/crash_tests --gtest_brief=1 \
	    --gtest_filter='CrashBalaye.*'; \
	done

# Power-loss trials (tests/crash/Power_test.cpp): the crash workload recorded by the LD_PRELOAD
# recorder of the calls that change files, then POWER_CUTS states a power cut may leave replayed from
# the log, each base opened and checked, then served by the daemon, in each sync policy of
# POWER_MODES (in 0 losses are counted, never failed); each run prints its figures on a line starting
# with "power:", and those of an older base converted, backed up and archived under the recorder on a
# line starting with "conversion:".
POWER_CUTS ?= 200
POWER_MODES ?= 1 2 0
power-test: build
	@$(call construire,build/release,power_tests)
	@set -e; for m in $(POWER_MODES); do \
	  KY_TEST_DATA=$(CURDIR)/tests/data POWER_CUTS=$(POWER_CUTS) KY_SYNCHRONISATION_POWER=$$m \
	    $(ETAPE) "power-loss trials, sync policy $$m" build/release/tests/crash/power_tests --gtest_brief=1; \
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

# The console against the daemon (start, connected-users panel, request rate), in the same Release
# build, under a virtual display of its own (Xvfb).
bench-console: deps
	cmake -S . -B build/bench -G Ninja -DKY_WERROR=OFF -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS) --target Console_bench
	build/bench/bench/Console_bench

# Serves the demonstration base headless until Ctrl-C (scripts/run says how, and what to try).
# The reference pictures of the ui tests (tests/ui/golden/) rewritten from this machine's drawing,
# and the pictures for people (docs/images/, the named contact sheet of the drawn pictures among them).
# The windows' tests (tests/fenetres/golden/) and the console's (tests/console/golden/) the same way.
UI_TESTS = build/release/tests/ui/ui_tests build/release/tests/fenetres/fenetres_tests build/release/tests/console/console_tests
# The random placings, moves, unplacings and changes of placed weeks on the realistic base, a thousand
# per seed (CTest runs a few dozen), on the seeds of the test and then on those of GRAINES_DEPLACEMENTS.
OPERATIONS_DEPLACEMENTS ?= 1000
GRAINES_DEPLACEMENTS ?= 4 5 6 7
balayage-deplacements: build
	KY_OPERATIONS=$(OPERATIONS_DEPLACEMENTS) $(ETAPE) "random moves, seeds 1 to 3" \
	  build/release/tests/generateur/generateur_tests --gtest_brief=1 --gtest_filter='*DeplacementsAleatoires*'
	@set -e; for g in $(GRAINES_DEPLACEMENTS); do \
	  KY_GRAINE=$$g KY_OPERATIONS=$(OPERATIONS_DEPLACEMENTS) $(ETAPE) "random moves, seed $$g" \
	    build/release/tests/generateur/generateur_tests --gtest_brief=1 \
	    --gtest_filter='*DeplacementsAleatoires*/0'; \
	done

golden: build
	for T in $(UI_TESTS); do KY_ECRIRE_REFERENCES=1 $$T --gtest_brief=1 || exit 1; done
captures: build
	for T in $(UI_TESTS); do KY_CAPTURES=$(CURDIR)/docs/images $$T --gtest_brief=1 || exit 1; done

run: deps
	exec env JOBS=$(JOBS) scripts/run

# The same with the server's console on the desktop in place of the daemon, on the same folder.
console: deps
	exec env JOBS=$(JOBS) scripts/run --console

clean:
	rm -rf build
