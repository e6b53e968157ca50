"""The work of stringgrid_100k.bas in PyQt6."""
from lists import run, stringgrid

run(stringgrid, 100000)
