' An open archive holds its file: while an archive being written is open,
' no other archive is made or opened on that file; while one being read is
' open, none is made over it; the file built-ins do not write, replace,
' move or delete a held file. Other spellings of the path name the same file.
x = file_writealltext("src.txt", "source")
x = dir_create("sub")
z1# = zipcreate#("a.zip")
x = zipaddstr(z1#, "first", "one.txt")
z2# = zipcreate#("a.zip")
PRINTLN "create over create: "; ziperror(); " "; zipaddstr(z2#, "second", "two.txt"); " "; zipclose(z2#); " "; ziperror()
z3# = zipcreate#("./a.zip")
e1 = ziperror()
z3# = zipopen#("sub/../a.zip")
PRINTLN "held for writing: "; e1; ziperror(); " "; zipquick("src.txt", "a.zip"); ziperror(); " "; unzipquick("a.zip", "out"); ziperror()
PRINTLN "  files: "; file_writealltext("a.zip", "x"); ioerror(); " "; file_appendalltext("a.zip", "x"); ioerror(); " "; file_createempty("a.zip"); ioerror(); " "; file_copy("src.txt", "a.zip", 1); ioerror(); " "; file_move("src.txt", "a.zip"); ioerror()
PRINTLN "closed: "; zipclose(z1#); " "; file_exists("src.txt")
r# = zipopen#("a.zip")
PRINTLN ziplist$(r#); " "; zipread$(r#, "one.txt")
' Held for reading: readers share it, writers may not touch it.
r2# = zipopen#("a.zip")
PRINTLN "read twice: "; ziperror(); " "; zipclose(r2#); " "; unzipquick("a.zip", "out"); " "; file_readalltext$("out/one.txt"); " "; file_readalltext$("src.txt")
z4# = zipcreate#("a.zip")
PRINTLN "held for reading: "; ziperror(); " "; zipquick("src.txt", "./a.zip"); ziperror()
s# = file_readallbytes#("src.txt")
PRINTLN "  files: "; file_writealltext("a.zip", "x", "utf-16"); ioerror(); " "; file_appendalltext("a.zip", "x", "ansi"); ioerror(); " "; file_writeallbytes("a.zip", s#); ioerror(); " "; file_createempty("a.zip"); ioerror()
PRINTLN "  "; file_copy("src.txt", "a.zip", 1); ioerror(); " "; file_move("a.zip", "moved.zip"); ioerror(); " "; file_delete("a.zip"); ioerror(); " "; file_delete("sub/../a.zip"); ioerror()
' Folders that hold a held file
x = dir_create("d")
x = dir_create("e")
x = zipquick("src.txt", "d/in.zip")
x = zipquick("src.txt", "e/in.zip")
r3# = zipopen#("d/in.zip")
PRINTLN "  folders: "; dir_delete("d", 1); ioerror(); " "; dir_move("d", "d2"); ioerror(); " "; dir_copy("e", "d"); ioerror(); " "; dir_exists("d2")
' The hold ends with the close.
PRINTLN "closed: "; zipclose(r#); zipclose(r3#); " "; file_copy("src.txt", "a.zip", 1); file_delete("a.zip"); dir_move("d", "d2"); " "; ioerror()
z5# = zipcreate#("a.zip")
PRINTLN zipaddstr(z5#, "again", "again.txt"); zipclose(z5#); " "; ziperror()
