# Thin wrapper over CMake: `make test` and `make demo` are the two entry points.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test demo clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	python3 scripts/demo.py --build $(BUILD)

clean:
	rm -rf $(BUILD)
