#!/usr/bin/env python3
"""Prints the summary table of a monitor_bench run from its JSON output.

For each window count N: the median cost of one gauge update for the module,
the bare host calls and the naive poll, and the ratios to the bare calls;
then the building poll, the heap allocations counted while the updates ran,
the targets, one update cycle of 300 gauges' scripts in the emulator, and
last the line `module/bare N=1000: <ratio>`.

Exits with 1 when a benchmark failed or is missing, or when the module
allocated anything in its updates after the build, or the gauge scripts in
their cycles.
"""
import json
import sys

WINDOW_COUNTS = (1, 20, 100, 1000)
# Largest module/bare ratio aimed at, by window count.
TARGETS = {1000: 1.10, 20: 1.25}
NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def machine_description(context):
    """The processor model and core count, from /proc/cpuinfo when readable."""
    model, cores = None, 0
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as cpuinfo:
            for line in cpuinfo:
                key, _, value = line.partition(":")
                if key.strip() == "model name":
                    model = model or value.strip()
                    cores += 1
    except OSError:
        pass
    cores = cores or context.get("num_cpus", 0)
    mhz = context.get("mhz_per_cpu")
    text = f"{model or 'unknown processor'}, {cores} cores"
    return f"{text}, {mhz} MHz" if mhz else text


def collect(report):
    """Medians in ns a call, and allocations and iterations over every repetition."""
    medians, allocations, iterations, failures = {}, {}, {}, []
    for run in report["benchmarks"]:
        name = run["run_name"]
        if run.get("error_occurred"):
            failures.append(f"{name}: {run.get('error_message', 'failed')}")
            continue
        if run["run_type"] == "aggregate":
            if run["aggregate_name"] == "median":
                # Manual-time benchmarks report their own timing as real time.
                field = "real_time" if "manual_time" in run["name"] else "cpu_time"
                medians[name] = run[field] * NANOSECONDS[run["time_unit"]]
        else:
            allocations[name] = allocations.get(name, 0) + run.get("allocations", 0)
            iterations[name] = iterations.get(name, 0) + run["iterations"]
    return medians, allocations, iterations, failures


def main(path):
    with open(path, encoding="utf-8") as results:
        report = json.load(results)
    medians, allocations, iterations, failures = collect(report)
    needed = [f"{variant}/{count}" for count in WINDOW_COUNTS
              for variant in ("ModuleUpdate", "BareUpdate", "NaiveUpdate")]
    needed.append("BuildingPoll/1000/manual_time")
    needed.append("GaugeScriptsCycle/300")
    failures += [f"{name}: no result" for name in needed if name not in medians]
    if failures:
        print("benchmark failures:\n  " + "\n  ".join(failures))
        return 1

    repetitions = max(run.get("repetitions", 1) for run in report["benchmarks"])
    print()
    print(f"Cost of one gauge update, median of {repetitions} repetitions (CPU time)")
    print(f"machine: {machine_description(report.get('context', {}))}")
    print(f"{'N':>5} {'module ns':>11} {'bare ns':>11} {'module/bare':>12} "
          f"{'naive ns':>11} {'naive/bare':>11}")
    ratios = {}
    for count in WINDOW_COUNTS:
        module = medians[f"ModuleUpdate/{count}"]
        bare = medians[f"BareUpdate/{count}"]
        naive = medians[f"NaiveUpdate/{count}"]
        ratios[count] = module / bare
        print(f"{count:>5} {module:>11.1f} {bare:>11.1f} {ratios[count]:>12.2f} "
              f"{naive:>11.1f} {naive / bare:>11.2f}")

    building = "BuildingPoll/1000/manual_time"
    builds = iterations[building]
    print(f"building poll N=1000: {medians[building] / 1000:.1f} us a call, "
          f"{allocations[building] / builds:g} allocations a call")

    module_runs = [f"ModuleUpdate/{count}" for count in WINDOW_COUNTS]
    module_allocations = sum(allocations[name] for name in module_runs)
    module_updates = sum(iterations[name] for name in module_runs)
    print(f"allocations after the build: {module_allocations:g} "
          f"in {module_updates} module updates")
    for count, target in TARGETS.items():
        verdict = "met" if ratios[count] <= target else "missed"
        print(f"target module/bare <= {target:.2f} at N={count}: {verdict}")
    scripts = "GaugeScriptsCycle/300"
    cycle_us = medians[scripts] / 1000
    print(f"emulator gauge scripts, one update cycle of 300 gauges (900 scripts): "
          f"{cycle_us:.1f} us, {100 * cycle_us / (1e6 / 18):.2f}% of the 55.6 ms between updates "
          f"at 18 a second; {allocations[scripts]:g} allocations in {iterations[scripts]} cycles")
    print(f"module/bare N=1000: {ratios[1000]:.2f}")
    return 1 if module_allocations or allocations[scripts] else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: summarize.py RESULTS.json")
    sys.exit(main(sys.argv[1]))
