"""The work of combobox_1m.bas in PyQt6."""
from lists import run, combobox

run(combobox, 1000000)
