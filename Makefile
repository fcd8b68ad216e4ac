BUILD := build
# Other Debian releases the suite runs on, each in a root of its own (scripts/lane.sh).
LANES := debian13 debian13-backports testing
TAVIMORA_LANES ?= /var/cache/tavimora-lanes

.PHONY: all deps build run test build-lanes $(addprefix test-,$(LANES)) test-lane-kill test-package-on-backports package \
	$(addprefix package-,$(LANES)) bench bench-accessibility soak clean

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
		scripts/run-headless.sh $(abspath $(BUILD)); \
	fi

# The tests take turns on the machine; one that mostly waits runs beside them (tests/CMakeLists.txt).
test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 600 -j2

# The same suite in the root of another Debian release (scripts/lane.sh): Debian 13, Debian 13
# with the engine from trixie-backports, Debian testing.

$(addprefix test-,$(LANES)): test-%:
	scripts/lane.sh $* make test BUILD=/build

# Every lane's root made and its build done, one lane after another, without running the suite
# (.ci/run does this beside the Debian 12 suite). A lane that fails does not stop the next.
build-lanes:
	@failed=0; for lane in $(LANES); do scripts/lane.sh $$lane make build BUILD=/build || failed=1; done; exit $$failed

# A lane killed with SIGKILL leaves nothing behind (the lane runs from a scratch copy of the
# checkout, whose build the test's `make clean` clears).
test-lane-kill:
	tests/lanes/kill_a_lane.sh debian13

# The Debian source and binary packages, built from debian/ by dpkg-buildpackage for this release
# and checked by lintian (no error, no warning), in build/packages/.
package: deps
	scripts/build-package.sh $(abspath $(BUILD))/packages
	lintian --fail-on error,warning $(BUILD)/packages/*.changes

# The same in a lane's root; the packages are copied to build/LANE/.
$(addprefix package-,$(LANES)): package-%:
	scripts/lane.sh $* make package BUILD=/build
	rm -rf $(BUILD)/$* && mkdir -p $(BUILD)/$*
	cp $(TAVIMORA_LANES)/$*/root/build/packages/tavimora_* $(BUILD)/$*/

# The Debian 13 package installed on Debian 13 with the engine from trixie-backports, and started.
# The package goes into that lane's root, where the lane sees it whatever BUILD is.
test-package-on-backports: package-debian13
	scripts/lane.sh debian13-backports sh -c 'rm -rf /build/from-debian13 && mkdir /build/from-debian13'
	cp $(BUILD)/debian13/tavimora_*.deb $(TAVIMORA_LANES)/debian13-backports/root/build/from-debian13/
	scripts/lane.sh debian13-backports tests/install/package_runs.sh \
		/build/from-debian13/$$(cd $(BUILD)/debian13 && ls tavimora_*.deb) --engine-from-backports

# Tavimora against Chromium and a bare Qt WebEngine program; writes BENCHMARKS.md.
bench: build
	@scripts/install-deps.sh bench
	cmake --build $(BUILD) --target tavimora-floor
	BENCH_BUILD=$(abspath $(BUILD)) tests/harness/virtual-desktop.sh --no-server -- /usr/bin/python3 bench/run_bench.py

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
