"""1000000 list box entries added one by one, then freed with their window,
as listbox_1m.bas does."""
from listbox_fill import run

run(1000000)
