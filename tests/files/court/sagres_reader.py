#!/usr/bin/env python3
"""Reads the court's SAGRES personnel files, written from the record tables of the court's layout: fourteen
fixed-width files "PB" + mm + yy + nn + ".TXT", one record a line (CR LF, Windows-1252), columns 1-6 and the
last six "000000". Every field is decoded and checked for its form; any departure ends with an error.

    sagres_reader.py FILE...   ->  JSON {"<file name>": {"file": nn, "records": [{field: value, ...}]}}

The file number is taken from the name's characters 7-8 (a name without it: pass "nn:path")."""
import datetime
import json
import os
import re
import sys

# Field kinds: "n" digits only (decoded as an int), "t" text (right blanks dropped), "d" a ddmmyyyy date
# (kept as text), "c" a constant, "m" an MMYYYY month, "a" an amount in cents (digits).
LAYOUTS = {
    1: (79, [("lei", 7, 8, "n"), ("tipo", 15, 1, "n"), ("publicacao", 16, 8, "t"), ("meio", 24, 50, "t")]),
    2: (86, [("lei", 7, 8, "t"), ("alteracao", 15, 8, "t"), ("publicacao", 23, 8, "t"), ("meio", 31, 50, "t")]),
    3: (79, [("lei", 7, 8, "t"), ("tipo", 15, 1, "t"), ("publicacao", 16, 8, "t"), ("meio", 24, 50, "t")]),
    4: (86, [("lei", 7, 8, "n"), ("alteracao", 15, 8, "n"), ("publicacao", 23, 8, "t"), ("meio", 31, 50, "t")]),
    5: (78, [("lei", 7, 8, "n"), ("publicacao", 15, 8, "t"), ("meio", 23, 50, "t")]),
    6: (86, [("lei", 7, 8, "n"), ("alteracao", 15, 8, "n"), ("publicacao", 23, 8, "t"), ("meio", 31, 50, "t")]),
    7: (107, [("codigo", 7, 8, "n"), ("tipo", 15, 1, "n"), ("lei_criacao", 16, 8, "t"), ("cargo", 24, 50, "t"),
              ("cbo", 74, 6, "n"), ("escolaridade", 80, 1, "n"), ("vagas", 81, 5, "n"),
              ("lei_regime_juridico", 86, 8, "t"), ("lei_regime_previdenciario", 94, 8, "t")]),
    8: (116, [("codigo", 7, 8, "n"), ("nome", 15, 70, "t"), ("cpf", 85, 11, "t"), ("nascimento", 96, 8, "d"),
              ("fixo", 104, 5, "c99999"), ("sexo", 109, 1, "t"), ("mais_de_um_vinculo", 110, 1, "t")]),
    9: (49, [("cpf", 7, 11, "t"), ("cargo", 18, 8, "n"), ("ato", 26, 8, "t"), ("tipo_ato", 34, 2, "t"),
             ("publicacao", 36, 8, "d")]),
    10: (93, [("cpf", 7, 11, "t"), ("unidade", 18, 5, "n"), ("denominacao", 23, 60, "t"), ("orgao", 83, 5, "n")]),
    11: (76, [("codigo", 7, 4, "t"), ("descricao", 11, 60, "t")]),
    12: (76, [("codigo", 7, 4, "t"), ("descricao", 11, 60, "t")]),
    13: (49, [("cpf", 7, 11, "t"), ("codigo", 18, 4, "t"), ("mes_ano", 22, 6, "m"), ("valor", 28, 16, "a")]),
    14: (49, [("cpf", 7, 11, "t"), ("codigo", 18, 4, "t"), ("mes_ano", 22, 6, "m"), ("valor", 28, 16, "a")]),
}
# Fields that hold digits whatever their kind above (codes compared as texts keep their zeros).
DIGITS = {(8, "cpf"), (9, "cpf"), (10, "cpf"), (11, "codigo"), (12, "codigo"), (13, "cpf"), (13, "codigo"),
          (14, "cpf"), (14, "codigo")}
CHOICES = {(8, "sexo"): "MF", (8, "mais_de_um_vinculo"): "SN", (7, "escolaridade"): "1234"}


def fail(where, why):
    sys.exit("%s: %s" % (where, why))


def read(number, path):
    length, fields = LAYOUTS[number]
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        fail(path, "the last line has no CR LF")
    lines = data[:-2].split(b"\r\n")
    records = []
    for n, raw in enumerate(lines, 1):
        where = "%s line %d" % (os.path.basename(path), n)
        line = raw.decode("cp1252")
        if len(line) != length:
            fail(where, "length %d, not %d" % (len(line), length))
        if line[:6] != "000000" or line[-6:] != "000000":
            fail(where, "columns 1-6 or the last six are not 000000")
        covered = set(range(1, 7)) | set(range(length - 5, length + 1))
        record = {}
        for name, start, width, kind in fields:
            value = line[start - 1:start - 1 + width]
            covered |= set(range(start, start + width))
            if kind == "n":
                if not value.isdigit():
                    fail(where, "%s is not a number: %r" % (name, value))
                record[name] = int(value)
            elif kind == "a":
                if not value.isdigit():
                    fail(where, "%s is not an amount: %r" % (name, value))
                record[name] = int(value)
            elif kind == "d":
                try:
                    datetime.datetime.strptime(value, "%d%m%Y")
                except ValueError:
                    fail(where, "%s is not a date: %r" % (name, value))
                record[name] = value
            elif kind == "m":
                if not re.fullmatch(r"(0[1-9]|1[0-2])\d{4}", value):
                    fail(where, "%s is not a month: %r" % (name, value))
                record[name] = value
            elif kind.startswith("c"):
                if value != kind[1:]:
                    fail(where, "%s is not %s: %r" % (name, kind[1:], value))
                continue
            else:
                record[name] = value.rstrip(" ")
            if (number, name) in DIGITS and not value.isdigit():
                fail(where, "%s is not made of digits: %r" % (name, value))
            if (number, name) in CHOICES and value not in CHOICES[(number, name)]:
                fail(where, "%s is not one of %s: %r" % (name, CHOICES[(number, name)], value))
        blank = [c for c in range(1, length + 1) if c not in covered and line[c - 1] != " "]
        if blank:
            fail(where, "columns outside every field are not blank: %s" % blank)
        records.append(record)
    return records


def main():
    out = {}
    for arg in sys.argv[1:]:
        if re.match(r"^\d\d:", arg):
            number, path = int(arg[:2]), arg[3:]
        else:
            path = arg
            name = os.path.basename(path)
            number = int(name[6:8])
        out[os.path.basename(path)] = {"file": number, "records": read(number, path)}
    print(json.dumps(out, ensure_ascii=False, sort_keys=True))


main()
