"""40,000 buttons on one window, then freed with their window, as
buttons_40k.bas does."""
from buttons import run, free_window

app, window = run(40000, 200, 4, 3, free_window)
