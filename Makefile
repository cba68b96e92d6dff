# Tunewell: the two commands a newcomer needs are `make run` and `make test`.
# Both install what they need first (scripts/install-deps.sh, as root or through sudo).

BUILD_DIR    ?= build
ASAN_DIR     ?= build-asan
TSAN_DIR     ?= build-tsan
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 60
SOAK_SEED    ?= 1
BUILD_TYPE   ?= RelWithDebInfo

.PHONY: all deps configure build run test test-asan test-tsan bench fuzz soak clean install uninstall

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

# The same suites built with AddressSanitizer and UndefinedBehaviorSanitizer, each suite run
# as two processes rather than one per test: a sanitized process is slow to start.
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	  -DTUNEWELL_SANITIZE=ON -DTUNEWELL_BENCH=OFF -DTUNEWELL_TEST_PER_SUITE=ON > /dev/null
	@cmake --build $(ASAN_DIR)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j2 --output-on-failure

# The same suites built with ThreadSanitizer, each suite run as two processes as above; a
# report fails its test (exit code 66). tests/tsan.supp names the reports that come from
# inside third-party libraries and says why each is harmless.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	  -DTUNEWELL_TSAN=ON -DTUNEWELL_BENCH=OFF -DTUNEWELL_TEST_PER_SUITE=ON > /dev/null
	@cmake --build $(TSAN_DIR)
	cd $(TSAN_DIR) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=0 second_deadlock_stack=1" \
	  ctest -j2 --output-on-failure

bench: build
	@bash bench/run.sh $(BUILD_DIR)

# The long-run soak: the headless player driven by a random user for SOAK_SECONDS of wall
# time (seed SOAK_SEED), checking the form against the player after every step and the
# heap and open descriptors for growth.
soak: configure
	@cmake --build $(BUILD_DIR) --target tunewell_soak
	SOAK_SECONDS=$(SOAK_SECONDS) SOAK_SEED=$(SOAK_SEED) $(BUILD_DIR)/tests/soak/tunewell_soak

# Every target under fuzz/, built with clang's libFuzzer, run for FUZZ_SECONDS each.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTUNEWELL_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_DIR)
	@bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)

# Installs the program folder the build laid out ($(BUILD_DIR)/app, after `make`) as
# $(PREFIX)/lib/tunewell, with the command $(PREFIX)/bin/tunewell linked to it and the
# desktop entry and icon under $(PREFIX)/share. DESTDIR stages it for a package. The
# program folder's list of files ($(MANIFEST), which keeps the files of earlier installs
# too) tells `make uninstall` what to remove, so that what the user put there (a skin in
# skins/alternative/) stays.
PREFIX   ?= /usr/local
APP_DIR   = $(DESTDIR)$(PREFIX)/lib/tunewell
MANIFEST  = $(APP_DIR)/.installed-files
BIN_LINK  = $(DESTDIR)$(PREFIX)/bin/tunewell
DESKTOP   = $(DESTDIR)$(PREFIX)/share/applications/tunewell.desktop
ICON      = $(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps/tunewell.svg

install:
	@test -x $(BUILD_DIR)/app/tunewell || { echo "install: $(BUILD_DIR)/app/tunewell is missing; run make first" >&2; exit 1; }
	install -d "$(APP_DIR)" "$(dir $(BIN_LINK))" "$(dir $(DESKTOP))" "$(dir $(ICON))"
	cp -R --no-preserve=ownership $(BUILD_DIR)/app/. "$(APP_DIR)/"
	{ (cd $(BUILD_DIR)/app && find . ! -type d -print); cat "$(MANIFEST)" 2>/dev/null || true; } \
	  | LC_ALL=C sort -u > "$(MANIFEST).new" && mv -f "$(MANIFEST).new" "$(MANIFEST)"
	ln -sfn ../lib/tunewell/tunewell "$(BIN_LINK)"
	install -m 644 dist/tunewell.desktop "$(DESKTOP)"
	install -m 644 dist/tunewell.svg "$(ICON)"

# Removes what `make install` put there, with the same PREFIX and DESTDIR: the files of
# the program folder's list, its folders left empty, the command, the desktop entry and
# the icon.
uninstall:
	@if [ -f "$(MANIFEST)" ]; then \
	  while IFS= read -r file; do rm -f -- "$(APP_DIR)/$$file"; done < "$(MANIFEST)"; \
	  rm -f -- "$(MANIFEST)"; \
	  find "$(APP_DIR)" -depth -type d -empty -delete; \
	else \
	  echo "uninstall: $(MANIFEST) is missing; the program folder is left alone" >&2; \
	fi
	rm -f -- "$(BIN_LINK)" "$(DESKTOP)" "$(ICON)"
