"""The work of path_lineto_1m.bas in PyQt6."""
from plot import run

run(1000000)
