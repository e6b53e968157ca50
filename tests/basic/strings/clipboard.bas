' The clipboard in a run without windows: the extension serves it.
PRINTLN copytext$("clip ☺"); "|"; pastetext$(); "|"; strerror()
