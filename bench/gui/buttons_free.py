"""40,000 buttons on one window, then freed one by one in the order made,
as buttons_free.bas does."""
from buttons import run, free_each

app, window = run(40000, 200, 4, 3, free_each)
