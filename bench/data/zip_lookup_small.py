"""The work of zip_lookup_small.bas in Python."""
from ziplookup import run

run(10000)
