"""The work of listbox_1m.bas in PyQt6."""
from lists import run, listbox

run(listbox, 1000000)
