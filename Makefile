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

.PHONY: all deps deps-test build build-tests run test install clean bench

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

clean:
	rm -rf $(BUILD)
