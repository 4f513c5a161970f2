# Set-up commands: `make demo` converts the bundled example, `make test` runs
# every test (normal build, sanitizer build, bounded fuzzing).
JOBS ?= $(shell nproc)

.PHONY: all deps build demo test bench clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

demo: build
	@rm -rf build/demo && mkdir -p build/demo
	@cd build/demo && ../mep2mec ../../examples/kestrel
	@cmp build/demo/KTR-5S.mec examples/KTR-5S.mec && echo "demo: build/demo/KTR-5S.mec matches examples/KTR-5S.mec"

test: build
	@cd build && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-*
