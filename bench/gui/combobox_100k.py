"""The work of combobox_100k.bas in PyQt6."""
from lists import run, combobox

run(combobox, 100000)
