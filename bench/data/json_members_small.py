"""The work of json_members_small.bas with Python's json and a dict."""
from json_members import run

run(10000)
