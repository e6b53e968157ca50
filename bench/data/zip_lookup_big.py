"""The work of zip_lookup_big.bas in Python."""
from ziplookup import run

run(40000)
