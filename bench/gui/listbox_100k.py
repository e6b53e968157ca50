"""100000 list box entries added one by one, then freed with their window,
as listbox_100k.bas does."""
from listbox_fill import run

run(100000)
