# a text built by appending str(i) 100,000 times
import span


def build(n):
    s = ""
    for i in range(1, n + 1):
        s = s + str(i)
    return s


n = span.size(100000)
span.start()
print(len(build(n)))
span.report()
