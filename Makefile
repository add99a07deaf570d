# Thin wrapper over CMake: `make test` and `make demo` are the two entry points.
#
# `make test` runs the whole suite twice: in the Release build and in a
# separate build under AddressSanitizer and UndefinedBehaviorSanitizer (no
# recovery: the first report fails the test). Tests labelled `slow` (the
# networkx sweeps over the large real networks) run in the Release build only;
# the kill tests run in the sanitizer build only, which alone compiles the
# writers' test-only kill points (SUITE_FAULT_SWITCH). `make fuzz` builds the libFuzzer
# targets with clang and runs each for FUZZ_SECONDS.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
FUZZ_TARGETS ?=
# WERROR=ON turns compiler warnings into errors (CI sets it).
WERROR ?= OFF

SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

PREFIX ?= /usr/local

.PHONY: all build programs asan fuzz-build fuzz test demo install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSUITE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

# The four programs and the data of their runs without arguments, nothing else.
programs:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSUITE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS) --target tandor coresearch trusssearch graphprep default_data

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_SANITIZE=ON \
		-DSUITE_FAULT_SWITCH=ON -DSUITE_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE slow

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSUITE_FUZZ=ON -DSUITE_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	python3 tests/fuzz/fuzz.py run --build $(FUZZ_BUILD) --seconds $(FUZZ_SECONDS) \
		--jobs $(FUZZ_JOBS) $(FUZZ_TARGETS)

# The index query's time per query comes from bench/tandor_query_bench when
# Google Benchmark is installed (built alone in $(BUILD)-qbench).
demo: programs
	@if cmake -S . -B $(BUILD)-qbench -DCMAKE_BUILD_TYPE=Release -DSUITE_BENCH=ON \
		-DSUITE_TESTS=OFF > /dev/null 2>&1 && \
		cmake --build $(BUILD)-qbench -j $(JOBS) --target tandor_query_bench > /dev/null; then \
		python3 scripts/demo.py --build $(BUILD) \
			--query-bench $(BUILD)-qbench/bench/tandor_query_bench; \
	else \
		python3 scripts/demo.py --build $(BUILD); \
	fi

# PREFIX/bin: the four programs; PREFIX/share/communitysearch: the data of the
# runs without arguments, found relative to the programs.
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(BUILD)-qbench $(ASAN_BUILD) $(FUZZ_BUILD)
