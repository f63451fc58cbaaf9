# Morvane: the two commands of a new machine are `make run` and `make test`.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

# Debian packages the build and the tests need (then: making the Debian package, checking what it
# installs and checking it with lintian, opening a container with xdg-open; the last line: FAT
# and exFAT images for the tests of jobs on USB sticks, and a btrfs image for the wipe report; the
# last: the mingw-w64 cross compiler and zlib for it, for the Windows programs, Wine to run them
# in the tests, and wixl to make the Windows installer).
PACKAGES := build-essential cmake pkg-config libgtest-dev libbenchmark-dev \
            libcrypto++-dev libssl-dev zlib1g-dev libdeflate-dev libinih-dev libcli11-dev libzxcvbn-dev \
            qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core clang-14 libclang-rt-14-dev \
            dpkg-dev file desktop-file-utils appstream shared-mime-info \
            man-db lintian xdg-utils libfile-mimeinfo-perl \
            dosfstools exfatprogs exfat-fuse fusefat fuse3 btrfs-progs \
            g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 wixl

.PHONY: all deps configure build test run bench package clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" != 0 ]; then echo "missing packages:$$missing (run as root to install)"; exit 1; fi; \
	  echo "installing:$$missing"; \
	  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The fuzz targets under the sanitizers (the seed corpora replayed, then 24 s of fuzzing per
# target, one target per core; the fuzzer's own lines go to a log, shown whole on a finding), the threaded units'
# tests under ThreadSanitizer, then the test suite.
FUZZ_SECONDS ?= 24

test: build
	@echo "fuzzing $(FUZZ_SECONDS) s per target (log: $(BUILD)/fuzz.log)"
	@FUZZ_BUILD=$(BUILD)-fuzz JOBS=$(JOBS) ./fuzz/run $(FUZZ_SECONDS) >$(BUILD)/fuzz.log 2>&1 || \
	  { tail -n 80 $(BUILD)/fuzz.log; echo "fuzzing FAILED (log: $(BUILD)/fuzz.log)"; exit 1; }
	@grep -E '^(== |stat::number_of_executed_units|stat::average_exec_per_sec)' $(BUILD)/fuzz.log
	@echo "thread checks: the threaded units' tests under ThreadSanitizer (log: $(BUILD)/thread-check.log)"
	@TSAN_BUILD=$(BUILD)-tsan JOBS=$(JOBS) ./tools/thread-check >$(BUILD)/thread-check.log 2>&1 || \
	  { tail -n 80 $(BUILD)/thread-check.log; echo "thread checks FAILED (log: $(BUILD)/thread-check.log)"; exit 1; }
	@grep -E 'tests passed' $(BUILD)/thread-check.log
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

run: build
	./tools/run-program $(BUILD)

bench: build
	$(BUILD)/bin/cipher_bench

# The Debian package from the installation rules: $(BUILD)/morvane_<version>_<arch>.deb; beside
# it the build has made the Windows installer and portable copy,
# $(BUILD)/Morvane-<version>-win64.msi and $(BUILD)/Morvane-<version>-win64-portable.zip.
package: build
	cd $(BUILD) && cpack -G DEB
	@ls -1 $(BUILD)/*.deb $(BUILD)/Morvane-*-win64*.msi $(BUILD)/Morvane-*-win64*.zip 2>/dev/null || true

clean:
	rm -rf $(BUILD)
