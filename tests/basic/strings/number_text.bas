' Number text, reading numbers and the format settings
PRINTLN str$(0.5); " "; str$(1E20); " "; str$(0.00001); " "; str$(0.0001)
PRINTLN str$(3.14159, 2); " "; str$(12, 3); " "; stri$(2.5)
v = val("12abc")
e = strerror()
PRINTLN v; " "; valcode(); " "; e
v = val(" -1.5e2")
PRINTLN v; " "; valcode(); " "; strerror()
PRINTLN isnumeric(" 1.5e3 "); isnumeric("1.5x")
PRINTLN formatsettings("DecimalSeparator", ",")
PRINTLN str$(0.5); " "; stri$(0.5); " "; formatsettings$("decimalseparator")
PRINTLN 2.5
PRINTLN formatsettings("nosuchkey", "x"); "["; formatsettings$("nosuchkey"); "]"
PRINTLN formatsettings("decimalseparator", ".")
PRINTLN str$(0.5); " "; 2.5
