s = ""
for i in range(1, 20001):
    s += str(i % 10)
print(len(s))
