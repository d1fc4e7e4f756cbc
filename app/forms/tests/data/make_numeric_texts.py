#!/usr/bin/python3
# Writes numeric_texts.txt: for each value and count of decimals the text C's printf gives for
# "%.*g" with the precision of the attribute forms (integer digits floor(log10|v|) + 1, 1 for 0,
# plus the decimals, at least 1). Python's % operator follows C's printf rules. Values avoid exact
# binary halves, where the device's runtime and glibc round differently, and precisions above 17,
# beyond which the device's runtime writes zeros.
import math

values = [0.0, 0.5, 1234.5678, 100.0, 99.99, 1e6, -1e6, 12.34567, -0.03071, 0.000123456,
          7.0, 1e-300, 987654321.987, 3.14159265358979, -2.7182818, 1e15, 123456789012.3]
decimals = [0, 1, 2, 3, 6]

with open("numeric_texts.txt", "w") as out:
    out.write("# value decimals text, made by make_numeric_texts.py\n")
    for v in values:
        for d in decimals:
            digits = 1 if v == 0 else math.floor(math.log10(abs(v))) + 1
            precision = max(1, digits + d)
            if precision > 17:
                continue
            out.write("%r %d %s\n" % (v, d, "%.*g" % (precision, v)))
