# The stages of `make test` (see the test target in the Makefile), run by
# `make -f tools/stages.mk -j2 -k LANE_1="STAGE..." LANE_2="STAGE..." lane-1 lane-2`:
# the two lanes run side by side; each runs its stages one after another, in
# the order given, and goes on past a stage that failed (-k). Each stage is
# a make of the Makefile's target NAME, logged by tools/stage.sh.
STAGE_LOGS ?= build/test-logs

# A lane is a make of its own without the jobserver (MAKEFLAGS emptied), so
# that it runs one stage at a time in its order; make -j would start a later
# stage whenever an earlier one waits on the stage it follows.
# An empty lane runs nothing (a make without goals would run this file's first).
lane-%:
	@$(if $(LANE_$*),MAKEFLAGS= $(MAKE) --no-print-directory -f tools/stages.mk -k \
		STAGE_LOGS=$(STAGE_LOGS) $(addprefix stage-,$(LANE_$*)),true)

stage-%:
	@tools/stage.sh run $(STAGE_LOGS) $* $(MAKE)

# Stages that share a build tree or the Wine prefix and its server follow
# one another, in the same lane: a stage does not run when the one it
# follows failed. The sanitizers' tree serves the unit tests, then the
# fuzzers. The MinGW tree and Wine serve the Windows tests, the demo and the
# kit. Lint reads trees of its own (build/lint, build/lint-mingw).
stage-fuzz-short: stage-test-sanitize
stage-test-demo: stage-test-windows
stage-test-package: stage-test-demo
