# Two commands matter: `make run` and `make test`. Everything else is a step
# of theirs and can be run alone.
SHELL := /bin/bash
.DEFAULT_GOAL := run

BUILD      := build
TEST_BUILD := build-test
WIN_BUILD  := build-windows
UI_DIST    := ui/dist/index.html
UI_SOURCES := $(shell find ui -path ui/node_modules -prune -o -path ui/dist -prune -o -type f \( -name '*.ts' -o -name '*.tsx' -o -name '*.css' -o -name '*.html' -o -name '*.json' -o -name '*.woff2' -o -name '*.svg' -o -name '*.png' \) -print 2>/dev/null)

.PHONY: run test deps ui build build-test test-host test-windows test-ui test-e2e test-package package bench clean

deps:
	@scripts/deps.sh

$(UI_DIST): $(UI_SOURCES) ui/package-lock.json
	@$(MAKE) --no-print-directory deps
	cd ui && npm run build
	@touch $@

ui: deps $(UI_DIST)

# Release program: build/plumeta, with the UI embedded.
build: ui
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUMETA_TEST_BUILD=OFF >/dev/null
	cmake --build $(BUILD)

# Test program and unit tests: build-test/, with the automation seams.
build-test: ui
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMETA_TEST_BUILD=ON >/dev/null
	cmake --build $(TEST_BUILD)

run: build
	./$(BUILD)/plumeta

test-host: build-test
	ctest --test-dir $(TEST_BUILD) --output-on-failure

# The portable core and its unit tests for Windows: cross-compiled with
# MinGW-w64 and run under Wine, headless (installs both when missing).
test-windows:
	@scripts/windows-deps.sh
	cmake -S tests/windows -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/tests/windows/mingw-w64.cmake >/dev/null
	cmake --build $(WIN_BUILD)
	tests/windows/run.sh $(WIN_BUILD)

test-ui: deps
	cd ui && npx vitest run

test-e2e: build-test
	tests/e2e/run.sh

# Debian package of the release program: build/plumeta_<version>_amd64.deb.
package: build
	cd $(BUILD) && cpack -G DEB >/dev/null && ls -1 $(CURDIR)/$(BUILD)/plumeta_*.deb

test-package: package
	tests/package/run.sh $(BUILD)/plumeta_*.deb

test: build build-test
	$(MAKE) --no-print-directory test-host test-windows test-ui test-e2e test-package

bench: build build-test
	bench/run.sh

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(WIN_BUILD) ui/dist
