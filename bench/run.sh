#!/usr/bin/env bash
# Benchmarks: filled in once the engine runs BASIC programs.
echo "no benchmarks yet"
