# Set-up commands: `make demo` converts the bundled example, `make test` runs
# every test (normal build, sanitizer build, bounded fuzzing).
JOBS ?= $(shell nproc)

.PHONY: all deps deps-web deps-windows deps-dist build demo test fuzz bench clean web test-web npm windows test-windows dist test-dist

all: build

deps:
	@bash scripts/deps.sh

deps-web:
	@bash scripts/deps.sh web

deps-windows:
	@bash scripts/deps.sh windows

deps-dist:
	@bash scripts/deps.sh dist

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

demo: build
	@rm -rf build/demo && mkdir -p build/demo
	@cd build/demo && ../mep2mec ../../examples/kestrel
	@cmp build/demo/KTR-5S.mec examples/KTR-5S.mec && echo "demo: build/demo/KTR-5S.mec matches examples/KTR-5S.mec"

FUZZ_RUNS ?= 200000

test: build
	@cd build && ctest --output-on-failure -j $(JOBS)
	@echo "== the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMEP2MEC_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz FUZZ_ARGS="-seed=1 -runs=$(FUZZ_RUNS)"
	@$(MAKE) --no-print-directory test-web
	@$(MAKE) --no-print-directory test-windows
	@$(MAKE) --no-print-directory test-dist

# Fuzzing, bounded by FUZZ_ARGS; new inputs go to build-fuzz/corpus, seeds
# stay in tests/fuzz/corpus.
FUZZ_ARGS ?= -max_total_time=600
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMEP2MEC_FUZZ=ON -DMEP2MEC_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@mkdir -p build-fuzz/corpus build-fuzz/mec-corpus
	@echo "== fuzzing the converter: $(FUZZ_ARGS)"
	@build-fuzz/sheet_fuzz $(FUZZ_ARGS) -close_fd_mask=3 build-fuzz/corpus tests/fuzz/corpus \
	  >build-fuzz/sheet.log 2>&1 || { tail -n 40 build-fuzz/sheet.log; exit 1; }
	@tail -n 1 build-fuzz/sheet.log
	@echo "== fuzzing mecdump: $(FUZZ_ARGS)"
	@build-fuzz/mecdump_fuzz $(FUZZ_ARGS) -close_fd_mask=3 build-fuzz/mec-corpus tests/fuzz/mec-corpus \
	  >build-fuzz/mecdump.log 2>&1 || { tail -n 40 build-fuzz/mecdump.log; exit 1; }
	@tail -n 1 build-fuzz/mecdump.log
	@mkdir -p build-fuzz/roundtrip-corpus build-fuzz/roundtrip-mec-corpus
	@echo "== fuzzing the round trip sheet -> file -> sheet -> file: $(FUZZ_ARGS)"
	@build-fuzz/sheet_roundtrip_fuzz $(FUZZ_ARGS) -close_fd_mask=1 build-fuzz/roundtrip-corpus tests/fuzz/corpus \
	  >build-fuzz/sheet_roundtrip.log 2>&1 || { tail -n 40 build-fuzz/sheet_roundtrip.log; exit 1; }
	@tail -n 1 build-fuzz/sheet_roundtrip.log
	@echo "== fuzzing the round trip file -> sheet -> file: $(FUZZ_ARGS)"
	@build-fuzz/mec_roundtrip_fuzz $(FUZZ_ARGS) -close_fd_mask=1 build-fuzz/roundtrip-mec-corpus tests/fuzz/mec-corpus \
	  >build-fuzz/mec_roundtrip.log 2>&1 || { tail -n 40 build-fuzz/mec_roundtrip.log; exit 1; }
	@tail -n 1 build-fuzz/mec_roundtrip.log
	@mkdir -p build-fuzz/mtf-corpus build-fuzz/mtf-roundtrip-corpus
	@echo "== fuzzing the MTF reader: $(FUZZ_ARGS)"
	@build-fuzz/mtf_fuzz $(FUZZ_ARGS) -close_fd_mask=1 build-fuzz/mtf-corpus tests/fuzz/mtf-corpus \
	  >build-fuzz/mtf.log 2>&1 || { tail -n 40 build-fuzz/mtf.log; exit 1; }
	@tail -n 1 build-fuzz/mtf.log
	@echo "== fuzzing the round trip file -> MTF unit -> sheet -> file: $(FUZZ_ARGS)"
	@build-fuzz/mtf_roundtrip_fuzz $(FUZZ_ARGS) -close_fd_mask=1 build-fuzz/mtf-roundtrip-corpus tests/fuzz/mec-corpus \
	  tests/fuzz/mtf-mec-corpus \
	  >build-fuzz/mtf_roundtrip.log 2>&1 || { tail -n 40 build-fuzz/mtf_roundtrip.log; exit 1; }
	@tail -n 1 build-fuzz/mtf_roundtrip.log

bench: build web
	@bash bench/run.sh

clean:
	rm -rf build build-* dist

# The Windows programs, cross-compiled by Debian's mingw-w64 and linked
# statically: build-win/mep2mec.exe and the others.
windows: deps-windows
	@cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DMEP2MEC_LINUX_BUILD=$(CURDIR)/build >/dev/null
	@cmake --build build-win -j $(JOBS)

# Their tests under Wine: the suites without system calls, then whole runs
# of the programs beside the Linux build's.
test-windows: build windows
	@echo "== the Windows programs under Wine"
	@cd build-win && ctest --output-on-failure -j $(JOBS)

# The page: the core compiled to WebAssembly by Debian's em++, put together
# into one file, build-web/index.html, that opens from the file system.
WEB_JOBS ?= 4
export NODE_PATH := /usr/share/nodejs

node_modules/.package-lock.json: package.json package-lock.json
	@npm ci --no-audit --no-fund --loglevel=error

npm: node_modules/.package-lock.json

web: deps-web npm
	@emcmake cmake -S . -B build-web/obj -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS=-fno-exceptions -DMEP2MEC_TESTS=OFF >/dev/null
	@cmake --build build-web/obj --target page -j $(WEB_JOBS)
	@node web/assemble.js build-web/obj/web/core.js build-web/index.html
	@echo "web: build-web/index.html, $$(stat -c %s build-web/index.html) bytes"

# The page's tests in headless Chromium; they also use the native mepbatch.
test-web: build web
	@echo "== the page in a real browser"
	@node --test web/test/

# Every release file, reproducibly, into dist/: the Debian package, the
# Linux and Windows archives, the page and SHA256SUMS (scripts/dist.sh).
dist: deps-windows deps-dist web
	@bash scripts/dist.sh $(JOBS)

# The release files as a user receives them, and a second build of them in
# another folder that must give the same bytes.
test-dist: dist
	@echo "== the release files"
	@JOBS=$(JOBS) bash tests/dist_test.sh .
