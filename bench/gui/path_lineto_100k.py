"""The work of path_lineto_100k.bas in PyQt6."""
from plot import run

run(100000)
