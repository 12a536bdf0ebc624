# The commands a panel developer types. CMake and its presets do the work.
#
#   make test    build everything and run every test
#   make demo    the module at work in the emulated host

NATIVE_PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev

.PHONY: all test native-deps test-native test-sanitize clean

all: test

native-deps:
	@tools/ensure-packages.sh $(NATIVE_PACKAGES)

test-native: native-deps
	cmake --preset native
	cmake --build --preset native
	ctest --preset native

test-sanitize: native-deps
	cmake --preset clang-sanitize
	cmake --build --preset clang-sanitize
	ctest --preset clang-sanitize

test: test-native test-sanitize

clean:
	rm -rf build dist
