# Front for the CMake build. `make run` and `make test` are all a newcomer needs.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja
RELEASE_DIR := build/release
TEST_DIR := build/test

FUZZ_SECONDS ?= 60

.PHONY: all deps run build test bench fuzz clean

all: build

deps:
	@./scripts/install-deps.sh

# The Release tree has no unit tests: `make run` builds only the desktop
# and what it loads, `make bench` only the runner, the desktop and bench/.
$(RELEASE_DIR)/build.ninja:
	@cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTOVIK_TESTS=OFF

build: deps $(RELEASE_DIR)/build.ninja
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: deps $(RELEASE_DIR)/build.ninja
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target tovik
	@$(RELEASE_DIR)/bin/tovik

$(TEST_DIR)/build.ninja:
	@cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DTOVIK_SANITIZE=ON

test: deps $(TEST_DIR)/build.ninja
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 300

# libFuzzer targets (clang), each run for FUZZ_SECONDS; see scripts/fuzz.sh.
fuzz:
	@./scripts/install-deps.sh --fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) ./scripts/fuzz.sh

bench: deps $(RELEASE_DIR)/build.ninja
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target basic-run tovik bench/all
	@./bench/run.sh $(RELEASE_DIR)/bin/basic-run

clean:
	@rm -rf build
