#pragma once
// How many CPUs this process can keep busy at once: those it may run on
// (taskset, cgroup cpusets), fewer where a cgroup's CPU quota allows less
// time than that (a quota under one CPU counts as one). Counted once.

#include <string>

int UsableCpus();

// What the count is made of, for tests: the CPUs a process may run on, less
// where `quota` (CPUs' worth of time, from a cgroup) allows fewer.
int UsableCpusGiven(int affinityCpus, double quota);
// The quota of a cgroup v2 "cpu.max" text ("max 100000", "50000 100000"),
// in CPUs; a negative number where it sets none.
double QuotaOfCpuMax(const std::string& text);
