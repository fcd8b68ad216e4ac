BUILD := build

.PHONY: all deps build run test test-debian13 package package-debian13 bench bench-accessibility soak clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$$(nproc)

# With no display, Tavimora runs on a virtual desktop and leaves a screenshot behind.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(BUILD)/tavimora; \
	else \
		scripts/run-headless.sh; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 600

# The same suite on Debian 13 (Qt 6.8), in a root made with debootstrap under build/debian13.
test-debian13:
	scripts/debian13.sh make test BUILD=/build

# A .deb of the program, its desktop entry and icons, in build/.
package: build
	cd $(BUILD) && cpack

# The same for Debian 13, made in its root; the .deb is copied to build/.
package-debian13:
	scripts/debian13.sh make package BUILD=/build
	cp build/debian13/root/build/tavimora_*.deb build/

# Tavimora against Chromium and a bare Qt WebEngine program; writes BENCHMARKS.md.
bench: build
	@scripts/install-deps.sh bench
	cmake --build $(BUILD) --target tavimora-floor
	tests/harness/virtual-desktop.sh --no-server -- /usr/bin/python3 bench/run_bench.py

# What the pages' accessibility costs on a desktop whose accessibility bus is on.
bench-accessibility: build
	@scripts/install-deps.sh bench
	BENCH_ACCESSIBILITY=1 tests/harness/virtual-desktop.sh --no-server --accessibility -- /usr/bin/python3 bench/run_bench.py

# Long use: popups, crashes and navigations for a few minutes; writes its table to BENCHMARKS.md.
soak: build
	cmake --build $(BUILD) --target tavimora-soak
	tests/harness/virtual-desktop.sh -- python3 bench/run_soak.py

clean:
	rm -rf $(BUILD)
