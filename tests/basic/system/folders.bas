' Folder operations in the scratch folder the test runs in.
PRINTLN forcedirectories("one\\two\\three\\"); " "; forcedirectories("one")
PRINTLN fileexists("one", 0); " "; kill("one\\two\\three")
PRINTLN rmdir("one/two/three"); " "; rmdir("one/two")
PRINTLN mkdir("one/fresh"); " "; rmdir("one/fresh")
PRINTLN "<"; environ$("TOVIK_NO_SUCH_VARIABLE"); ">"
