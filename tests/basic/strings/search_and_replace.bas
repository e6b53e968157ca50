' Tests, search, comparison and replacement
PRINTLN isalpha("abc"); isalpha("ab1"); isdigits("0123"); isspace(" "); islower("abc1"); isupper("Abc")
PRINTLN instr("hello", "l"); " "; instr("hello", "l", 0); " "; instr("hello", "l", 3); " "; instr("hello", "z", 0)
PRINTLN instrrev("hello", "l"); " "; instrrev("hello", "l", 2); " "; countstr("aaaa", "aa")
PRINTLN containsstr("Hello", "ELL"); containstext("Hello", "ELL"); startsstr("he", "hello"); endstext("LO", "hello")
PRINTLN strcmp("a", "b"); " "; strcmp("b", "a"); " "; strcmpi("ABC", "abc")
PRINTLN replacestr$("a.b.c", ".", "-"); "|"; replacetext$("Abc aBC", "bc", "X"); "|"; replacestr$("abc", "", "X")
