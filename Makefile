# Set-up commands: `make run` builds and opens the sample text, `make test`
# builds and runs every test, `make install PREFIX=...` installs both programs.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test install clean

all: build

deps:
	@sh scripts/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

run: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target peruz
	./$(BUILD)/peruz examples/GUIDE.TXT

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
