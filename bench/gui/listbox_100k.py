"""The work of listbox_100k.bas in PyQt6."""
from lists import run, listbox

run(listbox, 100000)
