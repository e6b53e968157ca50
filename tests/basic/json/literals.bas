' JSON literals: scalars, variables, nesting, ]] and several lines
a# = [1, "two", TRUE, FALSE, NULL, -2.5, [], {}]
PRINTLN json_stringify$(a#)
n = 7: s$ = "seven"
o# = {"n": n, "s": s$, "list": [n, s$, a#], "neg": -3}
PRINTLN json_stringify$(o#)
m# = [[1, 2], [3]]
PRINTLN json_stringify$(m#)
e# = [[]]
PRINTLN json_stringify$(e#); " "; json_len(e#)
raw# = ["a\nb"]
PRINTLN json_stringify$(raw#); " "; json_len(json_item#(raw#, 0))
k# = {
  "multi": [
    1,
    2
  ],
  "done": TRUE
}
PRINTLN json_stringify$(k#)
