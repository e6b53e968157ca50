#pragma once
// How many CPUs this process can keep busy at once: those it may run on
// (taskset, cgroup cpusets), fewer where a cgroup's CPU quota allows less
// time than that (a quota under one CPU counts as one). Counted once.

int UsableCpus();
