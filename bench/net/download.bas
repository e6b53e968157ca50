' one large body from a server on 127.0.0.1 (BENCH_URL) into a file
' (BENCH_FILE) with http_download, its text never asked for
url$ = environ$("BENCH_URL")
path$ = environ$("BENCH_FILE")
c# = http_client#()
t = now()
ok = http_download(c#, url$, path$)
ms = millisecondsbetween(now(), t)
PRINTLN ok; " "; http_status(c#); " "; http_error()
PRINTLN "span-ms: " + str$(ms)
