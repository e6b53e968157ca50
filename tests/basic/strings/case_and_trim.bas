' Case mapping and trimming
PRINTLN lcase$("HeLLo ÀB"); "|"; ucase$("hello àb")
PRINTLN alcase$("ÀBÇ"); "|"; aucase$("àbç")
PRINTLN proper$("o'neil-SMITH jr"); "|"; proper$("1st place")
PRINTLN swapcase$("aBc1")
PRINTLN "["; ltrim$("  x  "); "]["; rtrim$("  x  "); "]["; trim$("  x  "); "]"
