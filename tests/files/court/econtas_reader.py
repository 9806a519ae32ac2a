#!/usr/bin/python3
"""Reader of eContas files, written from the record tables of the layout (000 header, 010 unidade gestora,
020 unidade orçamentária, 030 position, 040 servant, 041 payment, 042 daily allowance, 999 trailer),
independent of the program's writer.

    econtas_reader.py FILE [--fixture FOLDER --entity 01 --year 2024 --period N --gratific CODES]

prints a JSON object with every field of every record; exit status 1 and the faults on stderr when the file
breaks the layout. With --fixture, the monthly payments (041 of type 1) of each servant are recomputed from the
period's payroll, termination and event tables of FOLDER (python3-dbfread) and compared with the file's.

Checked: each record's own length (000 98, 010 101, 020 84, 030 103, 040 125, 041 104, 042 216, 999 11) + CR LF,
Windows-1252; the type in 1-3, the sequence number in 4-10 running 1..n without gaps, a blank in 11 and "*"
last (the trailer: "*" in 11 and its number = the count of lines); the order 000, then per unidade gestora its
010, per unidade orçamentária its 020, its 030s and its servants' 040 each followed by at least one 041 or 042,
then 999; digits in numeric fields, dates ddmmyyyy that exist, blanks where the tables have none.
"""
import argparse
import datetime
import decimal
import json
import os
import sys

LENGTH = {"000": 98, "010": 101, "020": 84, "030": 103, "040": 125, "041": 104, "042": 216, "999": 11}
MONTHS = ["JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"]
faults = []


def fault(n, text):
    faults.append("line %d: %s" % (n, text))


def col(line, first, last):
    return line[first - 1:last]


def num(n, line, first, last, what):
    v = col(line, first, last)
    if not v.isdigit():
        fault(n, "%s (%d-%d) not digits: %r" % (what, first, last, v))
        return None
    return int(v)


def date(n, line, first, what, blank_ok=False):
    v = col(line, first, first + 7)
    if blank_ok and not v.strip():
        return None
    try:
        datetime.datetime.strptime(v, "%d%m%Y")
    except ValueError:
        fault(n, "%s (%d-%d) not a date ddmmyyyy: %r" % (what, first, first + 7, v))
    return v


def text(line, first, last):
    return col(line, first, last).rstrip()


def blank(n, line, first, last):
    if col(line, first, last).strip():
        fault(n, "columns %d-%d should be blank: %r" % (first, last, col(line, first, last)))


# What may follow each record type.
FOLLOWS = {
    None: {"000"},
    "000": {"010", "999"},
    "010": {"010", "020", "999"},
    "020": {"010", "020", "030", "040", "999"},
    "030": {"010", "020", "030", "040", "999"},
    "040": {"041", "042"},
    "041": {"010", "020", "040", "041", "042", "999"},
    "042": {"010", "020", "040", "042", "999"},
    "999": set(),
}


def read(path):
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        fault(0, "the file does not end with CR LF")
    raw = data.split(b"\r\n")
    if raw and raw[-1] == b"":
        raw.pop()
    records = []
    previous = None
    for n, r in enumerate(raw, 1):
        line = r.decode("cp1252")
        kind = line[:3]
        if kind not in LENGTH:
            fault(n, "unknown record type %r" % kind)
            continue
        if len(r) != LENGTH[kind]:
            fault(n, "record %s of length %d instead of %d" % (kind, len(r), LENGTH[kind]))
            line = line.ljust(LENGTH[kind])
        if kind not in FOLLOWS[previous]:
            fault(n, "record %s after %s" % (kind, previous))
        previous = kind
        rec = {"type": kind, "seq": num(n, line, 4, 10, "sequence")}
        if rec["seq"] != n:
            fault(n, "sequence %r instead of %d" % (rec["seq"], n))
        if line[-1] != "*":
            fault(n, "last column %r instead of '*'" % line[-1])
        if kind != "999":
            blank(n, line, 11, 11)
        if kind == "000":
            rec["version"] = text(line, 12, 20)
            rec["municipality"] = num(n, line, 21, 23, "municipality")
            rec["organ"] = num(n, line, 24, 30, "responsible organ")
            rec["year"] = num(n, line, 31, 34, "year")
            rec["period"] = num(n, line, 35, 37, "period")
            if rec["period"] not in (401, 402, 403):
                fault(n, "period %r" % rec["period"])
            rec["date"] = date(n, line, 38, "generation date")
            rec["rectifying"] = col(line, 46, 46)
            if rec["rectifying"] not in ("1", "2"):
                fault(n, "rectifying %r" % rec["rectifying"])
            blank(n, line, 47, 97)
        elif kind == "010":
            rec["organ"] = num(n, line, 12, 16, "organ")
            rec["name"] = text(line, 17, 76)
            rec["organ_type"] = num(n, line, 77, 78, "organ type")
            rec["code"] = num(n, line, 79, 85, "court code")
            blank(n, line, 86, 86)
            rec["cnpj"] = num(n, line, 87, 100, "CNPJ")
        elif kind == "020":
            rec["organ"] = num(n, line, 12, 16, "budget unit")
            rec["name"] = text(line, 17, 76)
            rec["code"] = num(n, line, 77, 83, "court code")
        elif kind == "030":
            rec["code"] = num(n, line, 12, 16, "position code")
            rec["name"] = text(line, 17, 76)
            blank(n, line, 77, 77)
            rec["position_type"] = num(n, line, 78, 79, "position type")
            rec["vacancies"] = num(n, line, 80, 84, "vacancies")
            rec["act"] = text(line, 85, 94)
            rec["act_date"] = date(n, line, 95, "act date")
        elif kind == "040":
            rec["ident"] = num(n, line, 12, 16, "identifier")
            rec["cpf"] = num(n, line, 17, 27, "CPF")
            rec["name"] = text(line, 28, 87)
            rec["sex"] = col(line, 88, 88)
            if rec["sex"] not in ("1", "2"):
                fault(n, "sex %r" % rec["sex"])
            rec["birth"] = date(n, line, 89, "birth")
            rec["admission"] = date(n, line, 97, "admission")
            rec["termination"] = date(n, line, 105, "termination", True)
            blank(n, line, 113, 113)
            rec["pis"] = col(line, 114, 124)
            num(n, line, 114, 124, "PIS/PASEP")
        elif kind == "041":
            rec["kind"] = col(line, 12, 12)
            if rec["kind"] not in ("1", "2", "3"):
                fault(n, "payment kind %r" % rec["kind"])
            rec["date"] = date(n, line, 13, "payment date")
            for name, first in (("base", 21), ("bonus", 33), ("other", 45), ("deductions", 57),
                                ("social_security", 69), ("irrf", 81)):
                rec[name] = num(n, line, first, first + 11, name)
            if rec["base"] == 0 and rec["other"] == 0:
                fault(n, "a payment without base nor other remuneration")
            rec["dependants"] = num(n, line, 93, 94, "dependants")
            rec["fundef"] = col(line, 95, 95)
            if rec["fundef"] not in ("1", "2"):
                fault(n, "FUNDEF %r" % rec["fundef"])
            blank(n, line, 96, 96)
            rec["situation"] = col(line, 97, 98)
            num(n, line, 97, 98, "situation")
            if rec["situation"] == "00":
                fault(n, "situation 00")
            rec["position"] = num(n, line, 99, 103, "position code")
        elif kind == "042":
            rec["commitment_date"] = date(n, line, 12, "commitment date")
            rec["value"] = num(n, line, 20, 31, "value")
            rec["act"] = text(line, 32, 41)
            rec["act_date"] = date(n, line, 42, "act date")
            rec["reason"] = text(line, 50, 149)
            rec["destination"] = text(line, 150, 199)
            rec["start"] = date(n, line, 200, "start")
            rec["end"] = date(n, line, 208, "end")
        records.append(rec)
    if not records or records[-1]["type"] != "999":
        fault(len(raw), "the file does not end with the trailer")
    elif records[-1]["seq"] != len(raw):
        fault(len(raw), "trailer %r instead of the line count %d" % (records[-1]["seq"], len(raw)))
    return records


def table(folder, name):
    import dbfread
    for f in os.listdir(folder):
        if f.upper() == name.upper():
            return list(dbfread.DBF(os.path.join(folder, f), encoding="cp1252"))
    return []


def cents(v):
    return int((decimal.Decimal(str(v or 0)) * 100).quantize(decimal.Decimal(1), decimal.ROUND_HALF_UP))


def recompute(folder, entity, year, period, gratific):
    """Each CPF's monthly payments in month order: (base, bonus, other, deductions, social security, irrf)."""
    nature = {r["CODIGO"].strip(): (r["NATUREZA"] or "").strip() for r in table(folder, "KRDD9910.DBF")}
    terminations = {(r["MATRICULA"].strip(), int(r["MESRESC"] or 0)): r
                    for r in table(folder, "KRDD%s28.DBF" % entity) if (r["ANORESC"] or "").strip() == year}
    payments = {}
    first = 4 * (period - 1) + 1
    for m in range(first, first + 4):
        people = {r["MATRICULA"].strip(): r for r in table(folder, "KRDD%s01.%s" % (entity, MONTHS[m - 1]))}
        for f in table(folder, "KRDD%s02.%s" % (entity, MONTHS[m - 1])):
            reg = f["MATRICULA"].strip()
            pos = lambda row, c: max(cents(row[c]), 0)
            other = sum(pos(f, c) for c in ("VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "SALFAM"))
            deductions = sum(pos(f, c) for c in ("VALFALTAS", "VALVT", "VALCS"))
            social = sum(pos(f, c) for c in ("INSS", "ISS", "IMPOSTO"))
            irrf = pos(f, "IRRF")
            bonus = 0
            for i in list(range(1, 10)) + list(range(11, 18)):
                code = (f.get("COD%d" % i) or "").strip()
                v = cents(f.get("VALOR%d" % i))
                if not code or code not in nature or v <= 0:
                    continue
                if nature[code] != "P":
                    deductions += v
                elif code in gratific:
                    bonus += v
                else:
                    other += v
            t = terminations.get((reg, m))
            if t and ("RESCISAO" in (f["OBS"] or "") or "DEMISSAO" in (f["OBS"] or "")):
                other += sum(pos(t, c) for c in ("SAL13PROP", "FERIASVEN", "FERIASPROP", "ADICFERIAS"))
                social += sum(pos(t, c) for c in ("IMPOSTO13", "INSS13"))
                irrf += sum(pos(t, c) for c in ("IRRF13", "IRRFFER"))
            base = cents(f["SALARIO"])
            if base == 0 and other == 0:
                continue
            cpf = (people.get(reg, {}).get("CPF") or "").strip()
            payments.setdefault(cpf, []).append([base, bonus, other, deductions + social + irrf, social, irrf])
    return payments


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--fixture")
    ap.add_argument("--entity", default="01")
    ap.add_argument("--year", default="2024")
    ap.add_argument("--period", type=int, default=1)
    ap.add_argument("--gratific", default="")
    a = ap.parse_args()
    records = read(a.file)
    summary = {"records": records, "count": {k: sum(1 for r in records if r["type"] == k) for k in LENGTH}}
    if a.fixture:
        expected = recompute(a.fixture, a.entity, a.year, a.period, a.gratific)
        checked = 0
        servant = None
        got = {}
        for r in records:
            if r["type"] == "040":
                servant = "%011d" % r["cpf"]
                got[servant] = []
            elif r["type"] == "041" and r["kind"] == "1":
                got[servant].append([r["base"], r["bonus"], r["other"], r["deductions"],
                                     r["social_security"], r["irrf"]])
        for cpf, lines in got.items():
            if lines and lines != expected.get(cpf):
                faults.append("monthly payments of CPF %s: %r, the tables give %r" % (cpf, lines, expected.get(cpf)))
            checked += len(lines)
        summary["recomputed"] = checked
    print(json.dumps(summary, ensure_ascii=False))
    if faults:
        sys.stderr.write("\n".join(faults) + "\n")
        sys.exit(1)


if __name__ == "__main__":
    main()
