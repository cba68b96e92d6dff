# Tunewell: the two commands a newcomer needs are `make run` and `make test`.
# Both install what they need first (scripts/install-deps.sh, as root or through sudo).

BUILD_DIR    ?= build
ASAN_DIR     ?= build-asan
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60
BUILD_TYPE   ?= RelWithDebInfo

.PHONY: all deps configure build run test test-asan bench fuzz clean install

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest -j2 --output-on-failure

# The same suites built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	  -DTUNEWELL_SANITIZE=ON -DTUNEWELL_BENCH=OFF > /dev/null
	@cmake --build $(ASAN_DIR)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j2 --output-on-failure

bench: build
	@bash bench/run.sh $(BUILD_DIR)

# Every target under fuzz/, built with clang's libFuzzer, run for FUZZ_SECONDS each.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTUNEWELL_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_DIR)
	@bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)

# Installs the program folder the build laid out ($(BUILD_DIR)/app, after `make`) as
# $(PREFIX)/lib/tunewell, with the command $(PREFIX)/bin/tunewell linked to it and the
# desktop entry and icon under $(PREFIX)/share. DESTDIR stages it for a package.
PREFIX ?= /usr/local
install:
	@test -x $(BUILD_DIR)/app/tunewell || { echo "install: $(BUILD_DIR)/app/tunewell is missing; run make first" >&2; exit 1; }
	install -d "$(DESTDIR)$(PREFIX)/lib/tunewell" "$(DESTDIR)$(PREFIX)/bin" \
	  "$(DESTDIR)$(PREFIX)/share/applications" "$(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps"
	cp -R --no-preserve=ownership $(BUILD_DIR)/app/. "$(DESTDIR)$(PREFIX)/lib/tunewell/"
	ln -sfn ../lib/tunewell/tunewell "$(DESTDIR)$(PREFIX)/bin/tunewell"
	install -m 644 dist/tunewell.desktop "$(DESTDIR)$(PREFIX)/share/applications/tunewell.desktop"
	install -m 644 dist/tunewell.svg "$(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps/tunewell.svg"
