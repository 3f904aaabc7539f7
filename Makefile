# Two entry points for a fresh Debian 12 machine:
#   make run   - install what is missing, build, and start the video editor
#   make test  - install what is missing, build, and run the whole test suite
PRESET ?= default
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench clean

setup:
	bash scripts/setup.sh

configure: setup
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@echo "The video editor's entry point is not built yet: there is nothing to launch."
	@echo "The framework libraries were built under build/$(PRESET)."

test: build
	bash scripts/run-tests.sh $(PRESET)

clean:
	rm -rf build
