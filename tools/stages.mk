# The stages of `make test` (see the test target in the Makefile), run by
# `make -f tools/stages.mk -j2 -k stage-NAME...`: each stage is a make of
# the Makefile's target NAME, logged by tools/stage.sh. This file holds no
# .NOTPARALLEL, so two stages run at a time.
STAGE_LOGS ?= build/test-logs

stage-%:
	@tools/stage.sh run $(STAGE_LOGS) $* $(MAKE)

# Stages that share a build tree or the Wine prefix and its server follow
# one another. The sanitizers' tree serves the unit tests, then the fuzzers.
# The MinGW tree and Wine serve the Windows tests, the demo and the kit.
# Lint reads trees of its own (build/lint, build/lint-mingw).
stage-fuzz-short: stage-test-sanitize
stage-test-demo: stage-test-windows
stage-test-package: stage-test-demo
