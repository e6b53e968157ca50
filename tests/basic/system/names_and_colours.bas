' File-name parts, separators and colour texts.
PRINTLN "<"; extractfileext$("/home/a.b/readme"); "> <"; extractfileext$("dir/file.tar.gz"); ">"
PRINTLN extractfilename$("a/b\\c.txt"); " "; extractfilepath$("a/b\\c.txt"); " ["; extractfilepath$("plain"); "]"
PRINTLN changefileext$("dir.d/file.txt", ".bas"); " "; changefileext$("dir.d/file", ".bas")
PRINTLN dirseparator$(); " "; altseparator$(); " "; pathseparator$()
PRINTLN colortostr$(255); " "; colortostr$(color("clGray")); " "; colortostr$(1223476); " "; colortostr$(color("clLtGray"))
PRINTLN color("clred"); " "; color("255"); " "; color("$FF"); " "; color("#FF0000"); " "; color("#F00")
PRINTLN alphacolor("red"); " "; alphacolor("claRed"); " "; alphacolor(""); " "; alphacolor("#FF0000")
