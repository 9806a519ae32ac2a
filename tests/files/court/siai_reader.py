#!/usr/bin/python3
"""Reader of SIAI personnel export files, written from the record tables of the layout (header 0, position 2,
department 3, functional level 4, servant 7, pay 8, trailer 9), independent of the program's writer.

    siai_reader.py FILE [--fixture FOLDER --entity 01 --bimester N]

prints a JSON object with every field of every record; exit status 1 and the faults on stderr when the file
breaks the layout. With --fixture, the pay records' amounts are recomputed from the period's payroll tables of
FOLDER (python3-dbfread) and compared field by field.

Checked: 160 characters + CR LF per line (Windows-1252), the record order 0, 2..., 3..., 4, 7..., 8..., 9, the
sequence number of records 0, 7, 8 and 9 in columns 151-160 running 1..n with the trailer holding n, digits in
numeric fields, blanks where the tables have none, dates that exist.
"""
import argparse
import datetime
import decimal
import json
import os
import sys

LINE = 160
ORDER = "0234789"
MONTHS = ["JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"]

faults = []


def fault(n, text):
    faults.append("line %d: %s" % (n, text))


def col(line, first, last):
    return line[first - 1:last]


def digits(n, line, first, last, what, blank_ok=False):
    v = col(line, first, last)
    if blank_ok and not v.strip():
        return None
    if not v.isdigit():
        fault(n, "%s (%d-%d) not digits: %r" % (what, first, last, v))
        return None
    return int(v)


def date(n, line, first, last, what, blank_ok=False):
    v = col(line, first, last)
    if blank_ok and not v.strip():
        return None
    try:
        datetime.datetime.strptime(v, "%d/%m/%Y")
    except ValueError:
        fault(n, "%s (%d-%d) not a date dd/mm/yyyy: %r" % (what, first, last, v))
    return v


def blanks(n, line, spans):
    for first, last in spans:
        if col(line, first, last).strip():
            fault(n, "columns %d-%d should be blank: %r" % (first, last, col(line, first, last)))


def read(path):
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        fault(0, "the file does not end with CR LF")
    raw = data.split(b"\r\n")
    if raw and raw[-1] == b"":
        raw.pop()
    records = []
    seq = 0
    last_kind = -1
    for n, r in enumerate(raw, 1):
        if len(r) != LINE:
            fault(n, "length %d instead of %d" % (len(r), LINE))
        line = r.decode("cp1252").ljust(LINE)
        kind = line[0]
        if kind not in ORDER:
            fault(n, "unknown record type %r" % kind)
            continue
        k = ORDER.index(kind)
        if k < last_kind or (k == last_kind and kind in "049"):
            fault(n, "record %s out of order" % kind)
        last_kind = k
        rec = {"type": kind}
        if kind in "0789":
            seq += 1
            rec["seq"] = digits(n, line, 151, 160, "sequence")
            if rec["seq"] != seq:
                fault(n, "sequence %r instead of %d" % (rec["seq"], seq))
        if kind == "0":
            if col(line, 2, 11) != "PESSOAL   ":
                fault(n, "header name %r" % col(line, 2, 11))
            rec["year"] = digits(n, line, 12, 15, "year")
            rec["bimester"] = digits(n, line, 16, 17, "bimester")
            rec["kind"] = col(line, 18, 18)
            if rec["kind"] not in ("O", "R"):
                fault(n, "header kind %r" % rec["kind"])
            rec["date"] = date(n, line, 19, 28, "date")
            rec["time"] = col(line, 29, 36)
            try:
                datetime.datetime.strptime(rec["time"], "%H:%M:%S")
            except ValueError:
                fault(n, "time %r" % rec["time"])
            rec["organ"] = col(line, 37, 40).rstrip()
            rec["organ_name"] = col(line, 41, 140).rstrip()
            blanks(n, line, [(141, 150)])
        elif kind == "2":
            rec["code"] = col(line, 2, 11).rstrip()
            rec["name"] = col(line, 12, 71).rstrip()
            rec["position_type"] = digits(n, line, 72, 73, "position type")
            if rec["position_type"] is not None and not 1 <= rec["position_type"] <= 26:
                fault(n, "position type %r outside 01-26" % rec["position_type"])
            blanks(n, line, [(74, 160)])
        elif kind == "3":
            rec["code"] = col(line, 2, 11).rstrip()
            rec["name"] = col(line, 12, 71).rstrip()
            blanks(n, line, [(72, 160)])
        elif kind == "4":
            if col(line, 2, 5) != "0001" or col(line, 6, 45).rstrip() != "NIVEL BASICO":
                fault(n, "functional level %r" % col(line, 2, 45))
            blanks(n, line, [(46, 160)])
        elif kind == "7":
            rec["cpf"] = col(line, 3, 16).rstrip()
            rec["name"] = col(line, 18, 77).rstrip()
            rec["identity"] = digits(n, line, 78, 92, "identity")
            rec["voter"] = digits(n, line, 93, 107, "voter card")
            rec["birth"] = date(n, line, 108, 117, "birth")
            rec["sex"] = col(line, 118, 118)
            if rec["sex"] not in ("M", "F"):
                fault(n, "sex %r" % rec["sex"])
            rec["education"] = digits(n, line, 119, 120, "education")
            blanks(n, line, [(2, 2), (17, 17), (121, 150)])
        elif kind == "8":
            rec["cpf"] = col(line, 3, 16).rstrip()
            rec["registration"] = col(line, 18, 27).rstrip()
            if col(line, 28, 29) != "01":
                fault(n, "columns 28-29 %r" % col(line, 28, 29))
            rec["situation"] = col(line, 30, 30)
            if rec["situation"] not in ("1", "2", "3"):
                fault(n, "situation %r" % rec["situation"])
            rec["organ"] = col(line, 31, 40).rstrip()
            rec["department"] = col(line, 45, 54).rstrip()
            rec["entry"] = digits(n, line, 55, 56, "forma de ingresso")
            rec["admission"] = date(n, line, 57, 66, "admission")
            rec["termination_type"] = digits(n, line, 67, 68, "termination type", True)
            rec["termination_date"] = date(n, line, 69, 78, "termination date", True)
            if (rec["termination_type"] is None) != (rec["termination_date"] is None):
                fault(n, "termination type and date not both present")
            for name, first in (("base", 79), ("other_earnings", 93), ("inss", 107), ("irrf", 121),
                                ("other_deductions", 135)):
                rec[name] = digits(n, line, first, first + 13, name)
            blanks(n, line, [(2, 2), (17, 17), (41, 44), (149, 150)])
        elif kind == "9":
            blanks(n, line, [(2, 150)])
        records.append(rec)
    if not records or records[0]["type"] != "0":
        fault(1, "the file does not start with the header")
    if not records or records[-1]["type"] != "9":
        fault(len(raw), "the file does not end with the trailer")
    elif records[-1]["seq"] != seq:
        fault(len(raw), "trailer %r instead of the count %d" % (records[-1]["seq"], seq))
    if sum(1 for r in records if r["type"] == "4") != 1:
        fault(0, "not exactly one functional level record")
    return records


def table(folder, name):
    import dbfread
    for f in os.listdir(folder):
        if f.upper() == name.upper():
            return list(dbfread.DBF(os.path.join(folder, f), encoding="cp1252"))
    return None


def cents(v):
    return int((decimal.Decimal(str(v or 0)) * 100).quantize(decimal.Decimal(1), decimal.ROUND_HALF_UP))


def recompute(folder, entity, bimester):
    """The period's totals of each registration, as the pay record's five amounts."""
    nature = {r["CODIGO"].strip(): (r["NATUREZA"] or "").strip() for r in table(folder, "KRDD9910.DBF")}
    totals = {}
    for m in range(2 * bimester):
        rows = table(folder, "KRDD%s02.%s" % (entity, MONTHS[m]))
        for r in rows or []:
            t = totals.setdefault(r["MATRICULA"].strip(), [0, 0, 0, 0, 0])
            pos = lambda c: max(cents(r[c]), 0)
            t[0] += pos("SALARIO")
            t[1] += sum(pos(c) for c in ("VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "POGIZ", "SALFAM"))
            t[2] += pos("INSS")
            t[3] += pos("IRRF")
            t[4] += sum(pos(c) for c in ("ADIANTA", "VALFALTAS", "IMPOSTO", "ISS", "VALVT", "VALCS"))
            for i in list(range(1, 10)) + list(range(11, 18)):
                code = (r.get("COD%d" % i) or "").strip()
                if code and code in nature:
                    t[1 if nature[code] == "P" else 4] += cents(r["VALOR%d" % i])
    return totals


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--fixture")
    ap.add_argument("--entity", default="01")
    ap.add_argument("--bimester", type=int)
    a = ap.parse_args()
    records = read(a.file)
    summary = {"records": records, "count": {k: sum(1 for r in records if r["type"] == k) for k in ORDER}}
    if a.fixture:
        totals = recompute(a.fixture, a.entity, a.bimester)
        checked = 0
        for r in records:
            if r["type"] != "8":
                continue
            expected = totals.get(r["registration"])
            got = [r["base"], r["other_earnings"], r["inss"], r["irrf"], r["other_deductions"]]
            if expected != got:
                faults.append("pay of %s: %r, the tables give %r" % (r["registration"], got, expected))
            checked += 1
        summary["recomputed"] = checked
    print(json.dumps(summary, ensure_ascii=False))
    if faults:
        sys.stderr.write("\n".join(faults) + "\n")
        sys.exit(1)


if __name__ == "__main__":
    main()
