# Thin front for the CMake build: `make run`, `make test`, `make bench`, `make deb`.
PACKAGES := g++ cmake ninja-build pkg-config lld libncurses-dev libgtest-dev libbenchmark-dev \
  tmux strace man-db groff-base
# The print system the print queue tests run against (skipped without it);
# CI installs it with `make test-deps`.
TEST_PACKAGES := cups-daemon cups-client cups-filters poppler-utils
# `make deb`: the shared-library scan and the package check.
DEB_PACKAGES := dpkg-dev lintian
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
DEB_BUILD := build-deb
# `make install` puts the program and its manual page under $(DESTDIR)$(PREFIX).
PREFIX ?= /usr/local
DESTDIR ?=
# WERROR=ON makes every compiler warning an error (`make test` and CI set it);
# left empty, a build folder keeps what it was configured with.
WERROR ?=
CMAKE_WERROR = $(if $(WERROR),-DMARKTALLY_WERROR=$(WERROR))
# `make run` starts the program here, a folder of its own for the settings and the classes.
RUN_FOLDER ?= $(HOME)/marktally-classes

.PHONY: all run test test-deps bench bench-deps fuzz fuzz-deps format-check tidy tidy-deps sizes \
  deps configure build build-asan install uninstall deb deb-deps clean

all: build

# Installs what is missing as root; fakeroot (as `make deb` or a packaging
# tool runs it) is no root to install with.
deps:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ] && [ -z "$$FAKEROOTKEY" ]; then \
	    echo "Installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing || exit 1; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARKTALLY_SANITIZE=ON \
	  $(CMAKE_WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD)

# The program alone: no test or benchmark is built before the title shows.
run: configure
	@cmake --build $(BUILD) --target marktally
	@mkdir -p "$(RUN_FOLDER)"
	@cd "$(RUN_FOLDER)" && "$(CURDIR)/$(BUILD)/marktally"

test-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(TEST_PACKAGES)"

# Warnings fail the test run's builds.
test: WERROR = ON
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
# The sizes of `make sizes` are checked with them.
tidy-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(TIDY_PACKAGES) python3"

tidy: build tidy-deps
	@out=$$(find src -name '*.cpp' -print0 | sort -z | \
	  xargs -0 -n 4 -P "$$(nproc)" clang-tidy -p $(BUILD) --quiet \
	    --extra-arg=-Wno-unknown-warning-option 2>&1); rc=$$?; \
	  printf '%s\n' "$$out" | grep -v -e ' warnings\? generated\.$$' -e '^$$'; \
	  if [ $$rc = 0 ]; then echo "clang-tidy: no findings in src/"; else exit 1; fi
	@python3 tools/sizes.py -p $(BUILD)

# The functions of src/ over 60 lines or 5 parameters (at most 3 of those) and
# the folders over 16 files.
sizes: build tidy-deps
	@python3 tools/sizes.py -p $(BUILD)

# libFuzzer targets under clang, FUZZ_SECONDS (60) each; not part of `make test`.
fuzz-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(FUZZ_PACKAGES)"

fuzz: fuzz-deps
	@fuzz/run.sh

# Builds if need be (never installing packages: it may run as root or under
# fakeroot for a package) and installs the stripped program with
# `cmake --install`; the files it put in place are listed in
# $(BUILD)/install_manifest.txt (without DESTDIR), for `make uninstall`.
install:
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) --target marktally manual_page
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "Nothing installed from $(BUILD)."; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do rm -f -- "$(DESTDIR)$$file"; done < $(BUILD)/install_manifest.txt

deb-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(DEB_PACKAGES)"

# The Debian package: a release build linked with the system's shared
# libraries and Debian's hardening flags, packed by CPack, checked by lintian
# (no error may stand). It lands here as marktally_VERSION_ARCH.deb.
deb: deb-deps
	@cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARKTALLY_STATIC_BINARY=OFF \
	  -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(DEB_BUILD)
	@rm -f $(DEB_BUILD)/marktally_*.deb
	@cd $(DEB_BUILD) && cpack -G DEB >/dev/null
	@rm -f marktally_*.deb && cp $(DEB_BUILD)/marktally_*.deb .
	@ls marktally_*.deb
	@lintian --fail-on error marktally_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD) marktally_*.deb
