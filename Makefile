# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, and runs the saver
#   make test   installs what is missing, builds, and runs every test
#   make install [PREFIX=/usr/local] [DESTDIR=...]   installs the saver; make uninstall removes it
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_ARGS ?=
# Screen for the tests that need an X server; -noreset keeps RandR monitors alive.
XVFB_SCREEN ?= -screen 0 1920x1080x24 -noreset

.PHONY: all deps test-deps deb-deps configure build run test test-run check-minimal bench clean install uninstall deb

all: build

# What building and running the saver needs; test-deps adds the test and benchmark tools.
deps:
	@bash tools/install-deps.sh build

test-deps:
	@bash tools/install-deps.sh test

deb-deps:
	@bash tools/install-deps.sh deb

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# With a display: the saver in a window. Without one: frames drawn headless into out/.
run: build
	@if [ -n "$$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then \
	  $(BUILD)/app/korvel3d --window 1280x720; \
	else \
	  $(BUILD)/app/korvel3d --render out --frames 600 --size 1280x720 && \
	  echo "korvel3d: no display; 600 frames (10 s) of 1280x720 are in $(CURDIR)/out/ (frame-00001.png ...)"; \
	fi


# The tests run on servers of their own, never in the caller's session: a private Xvfb for
# those that need X (xvfb-run sets DISPLAY to it), private sway compositors for the Wayland
# ones. The caller's Wayland display, session bus and runtime folder are kept from them (a
# Wayland client without WAYLAND_DISPLAY still looks for wayland-0 in XDG_RUNTIME_DIR). The
# sanitized fuzz program is built for the tests only.
test: test-deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DBUILD_TESTING=ON -DKORVEL_BUILD_SANITIZED_FUZZ=ON \
	  -DKORVEL_WAYLAND=ON -DKORVEL_SETTINGS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory test-run

# Runs the built tests as `make test` does; TEST_COMMAND runs another program in their place
# (the test of this rule runs a probe).
TEST_COMMAND ?= ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
test-run:
	@runtime=$$(mktemp -d) && trap 'rm -rf "$$runtime"' EXIT && \
	  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XAUTHORITY -u DBUS_SESSION_BUS_ADDRESS \
	  XDG_RUNTIME_DIR="$$runtime" xvfb-run -a -s "$(XVFB_SCREEN)" $(TEST_COMMAND)

# A build with every optional back end off, as a packager of an X11-only saver makes it:
# it must build, link no Wayland or GTK library, and draw on a private Xvfb.
check-minimal: test-deps
	@bash tools/check-minimal-build.sh build-minimal

bench: test-deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DKORVEL_BUILD_BENCHMARKS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@echo "== bench/machine.sh"; bash bench/machine.sh $(BUILD)
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/startup.sh"; bash bench/startup.sh $(BUILD)
	@bash bench/frame_cost.sh $(BUILD)
	@bash bench/unseen.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-minimal $(DEB_BUILD)

# No prefix is compiled in (the program finds its data beside itself), so the prefix is
# given at install time: after a build, install compiles nothing and installs no packages.
# A tree that was never built is configured and built first, without the package step.
PREFIX ?= /usr/local
install:
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last install from this build wrote, by its manifest (give the same
# DESTDIR), and the folders that install made.
uninstall:
	@DESTDIR=$(DESTDIR) cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P app/uninstall.cmake

# The Debian package, built by dpkg-buildpackage from a copy of the tree in $(DEB_BUILD)/ and
# checked by lintian; the last line printed is the .deb's path.
DEB_BUILD ?= build-deb
deb: deb-deps
	@bash tools/make-deb.sh $(DEB_BUILD) $(JOBS)
