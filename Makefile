# Set-up commands: `make run` builds and opens the sample text, `make test`
# builds and runs every test, `make install PREFIX=... [DESTDIR=...]`
# installs the three programs stripped, their manual pages and the sample
# guide. Only `make test` needs GoogleTest and libvterm; WERROR=ON (as CI
# sets it) turns compiler warnings into errors. `make bench` runs the
# side-by-side benchmark (it needs libvterm, less and vim).
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPERUZ_WERROR=$(WERROR)

# The long checks: `make soak` runs the random use of tests/random with
# fresh seeds for SOAK_SECONDS under the sanitizers and the exact heap;
# `make fuzz` builds the fuzz targets of fuzz/ (clang and libFuzzer) and
# `make fuzz-run` runs each for FUZZ_SECONDS.
SOAK_BUILD ?= build-exact
SOAK_SECONDS ?= 1800
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps deps-test build build-tests run test install clean bench soak fuzz fuzz-run

all: build

deps:
	@sh scripts/install-deps.sh

deps-test:
	@sh scripts/install-deps.sh test

# The programs alone; the build folder is configured afresh each time, so
# that WERROR and the choice of tests always hold.
build: deps
	$(CONFIGURE) -DPERUZ_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

build-tests: deps-test
	$(CONFIGURE) -DPERUZ_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/peruz examples/GUIDE.TXT

test: build-tests
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The side-by-side benchmark against less and vim -R (see README); not a test.
bench: build
	BUILD=$(BUILD) sh bench/peer_bench.sh

soak: deps-test
	cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPERUZ_SANITIZE=ON -DPERUZ_EXACT_HEAP=ON -DPERUZ_WERROR=$(WERROR)
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target peruz_random
	cd $(SOAK_BUILD) && ./peruz_random --seconds $(SOAK_SECONDS)

fuzz:
	@sh scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPERUZ_FUZZ=ON \
	  -DPERUZ_EXACT_HEAP=ON -DPERUZ_TESTS=OFF -DPERUZ_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_reader fuzz_line_editor fuzz_key_decoder

fuzz-run: fuzz
	sh scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
