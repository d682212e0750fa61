# Thin front for the CMake build: `make run`, `make test`, `make bench`.
PACKAGES := g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libbenchmark-dev tmux \
  man-db groff-base
# The layout check of `make format-check` (run by CI).
FORMAT_PACKAGES := clang-format
# The checks of `make tidy` (run by CI).
TIDY_PACKAGES := clang-tidy
# Peers the measuring script compares with; only `make bench` installs them.
BENCH_PACKAGES := python3 sc nano
# clang's libFuzzer and sanitizer runtimes; only `make fuzz` installs them.
FUZZ_PACKAGES := clang libclang-rt-14-dev
BUILD := build
ASAN_BUILD := build-asan
# `make install` puts the program and its manual page under $(DESTDIR)$(PREFIX).
PREFIX ?= /usr/local
DESTDIR ?=
BINDIR := $(DESTDIR)$(PREFIX)/bin
MAN1DIR := $(DESTDIR)$(PREFIX)/share/man/man1

.PHONY: all run test bench bench-deps fuzz fuzz-deps format-check tidy tidy-deps sizes deps build build-asan install uninstall clean

all: build

deps:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing || exit 1; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARKTALLY_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD)

run: build
	@$(BUILD)/marktally

test: build build-asan
	@cd $(BUILD) && ctest --output-on-failure -j2
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2 -L 'unit|e2e' 

bench-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(BENCH_PACKAGES)"

bench: build bench-deps
	@if [ -x $(BUILD)/marktally_bench ]; then $(BUILD)/marktally_bench; else echo "No benchmarks yet."; fi
	@python3 bench/measure.py --binary $(BUILD)/marktally

# Every source file laid out as the root .clang-format says.
format-check:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(FORMAT_PACKAGES)"
	@find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | \
	  xargs -0 clang-format --dry-run -Werror

# The root .clang-tidy's checks on every source file of src/, through the
# compile database of the normal build; any finding fails. GCC's own warning
# options in the database are passed over.
tidy-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(TIDY_PACKAGES)"

tidy: build tidy-deps
	@out=$$(find src -name '*.cpp' -print0 | sort -z | \
	  xargs -0 -n 4 -P "$$(nproc)" clang-tidy -p $(BUILD) --quiet \
	    --extra-arg=-Wno-unknown-warning-option 2>&1); rc=$$?; \
	  printf '%s\n' "$$out" | grep -v -e ' warnings\? generated\.$$' -e '^$$'; \
	  if [ $$rc = 0 ]; then echo "clang-tidy: no findings in src/"; else exit 1; fi

# The functions of src/ over 60 lines or 5 parameters (at most 3 of those) and
# the folders over 16 files.
sizes: build
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(TIDY_PACKAGES) python3"
	@python3 tools/sizes.py -p $(BUILD)

# libFuzzer targets under clang, FUZZ_SECONDS (60) each; not part of `make test`.
fuzz-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(FUZZ_PACKAGES)"

fuzz: fuzz-deps
	@fuzz/run.sh

install: build
	install -d "$(BINDIR)" "$(MAN1DIR)"
	install -m 755 $(BUILD)/marktally "$(BINDIR)/marktally"
	install -m 644 doc/marktally.1 "$(MAN1DIR)/marktally.1"

uninstall:
	rm -f "$(BINDIR)/marktally" "$(MAN1DIR)/marktally.1"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
