' Walking a document by path and index, and changing it through handles
doc# = json_parse#("{\"shop\":{\"items\":[{\"name\":\"pen\",\"price\":1.5},{\"name\":\"ink\",\"price\":4}]},\"open\":true}")
items# = json_path#(doc#, "shop.items")
FOR i = 0 TO json_len(items#) - 1
  it# = json_item#(items#, i)
  PRINTLN json_gets$(it#, "name"); " "; json_getn(it#, "price")
NEXT
PRINTLN json_paths$(doc#, "shop.items[1].name"); " "; json_pathb(doc#, "open"); " "; json_paths$(doc#, "shop.items[5]", "none")
' A contained handle changes the document; a setter moves its member to the end
first# = json_item#(items#, 0)
x# = json_setn#(first#, "price", 2)
x# = json_sets#(first#, "name", "pencil")
PRINTLN json_stringify$(json_path#(doc#, "shop.items[0]"))
x# = json_push#(items#, {"name": "pad", "price": 3})
PRINTLN json_len(items#); " "; json_paths$(doc#, "shop.items[2].name")
' A removed value stays readable through a handle taken before
kept# = json_item#(items#, 1)
x# = json_removeat#(items#, 1)
PRINTLN json_len(items#); " "; json_gets$(kept#, "name")
x# = json_remove#(doc#, "open")
PRINTLN json_has(doc#, "open"); " "; json_stringify$(json_keys#(doc#))
a# = {"x": 1, "y": 2}
x# = json_merge#(a#, {"y": "new", "z": NULL})
PRINTLN json_stringify$(a#)
p# = json_pop#(items#)
PRINTLN json_stringify$(p#); " "; json_len(items#)
PRINTLN json_typename$(doc#); " "; json_typename$(items#); " "; json_type(json_path#(doc#, "nope"))
