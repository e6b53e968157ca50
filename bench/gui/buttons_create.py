"""10,000 buttons on one window, as buttons_create.bas does; the window
lives to the end."""
from buttons import run

app, window = run(10000, 100, 8, 6)
