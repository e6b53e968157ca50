"""The work of stringgrid_1m.bas in PyQt6."""
from lists import run, stringgrid

run(stringgrid, 1000000)
