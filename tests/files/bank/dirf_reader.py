#!/usr/bin/env python3
"""Reader of the yearly income-tax withholding file (DIRF), written from the record tables of the layout:
730 columns and CR LF per record, Windows-1252; one declarant record (type 1), two beneficiary records per
beneficiary (type 2: income, then deductions) and a totals record (type 3).

    dirf_reader.py FILE                      checks the layout, prints a JSON summary
    dirf_reader.py FILE --fixture FOLDER --entity 01 --year 2024 --month DEZ [--threshold CENTS]
                                             also recomputes every beneficiary from the tables of FOLDER
                                             (python3-dbfread) and compares them field by field

Faults go to stderr, one a line, and the exit status is 1.
"""
import argparse
import json
import os
import sys
from decimal import Decimal, ROUND_HALF_UP

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from digitos_verificadores import cnpj_ok, cpf_ok  # noqa: E402

faults = []


def fault(text):
    faults.append(text)


def col(line, first, last):
    return line[first - 1:last]


def number(line, first, last, what):
    t = col(line, first, last)
    if not t.isdigit():
        fault(f"{what}: columns {first}-{last} are not digits: {t!r}")
        return 0
    return int(t)


def blank(line, first, last, what):
    if col(line, first, last).strip() != "":
        fault(f"{what}: columns {first}-{last} should be blank")


def fixed(line, first, last, value, what):
    if col(line, first, last) != value:
        fault(f"{what}: columns {first}-{last} should be {value!r}, found {col(line, first, last)!r}")


def months(line, what):
    # 12 months x 3 amounts of 15 columns from column 103
    return [[number(line, 103 + 45 * m + 15 * k, 117 + 45 * m + 15 * k, what) for k in range(3)]
            for m in range(12)]


def read(path):
    raw = open(path, "rb").read()
    if not raw.endswith(b"\r\n"):
        fault("the file does not end with CR LF")
    lines = raw.split(b"\r\n")[:-1]
    text = [l.decode("cp1252") for l in lines]
    for i, l in enumerate(text, 1):
        if len(l) != 730:
            fault(f"record {i}: {len(l)} characters, not 730")
        if b"\n" in lines[i - 1] or b"\r" in lines[i - 1]:
            fault(f"record {i}: a stray line break")
    if len(text) < 2:
        fault("fewer than two records")
        return {}
    for i, l in enumerate(text, 1):
        if number(l, 1, 8, f"record {i} sequence") != i:
            fault(f"record {i}: sequence {col(l, 1, 8)}")
        kind = "1" if i == 1 else "3" if i == len(text) else "2"
        fixed(l, 9, 9, kind, f"record {i} type")
        fixed(l, 730, 730, "9", f"record {i} end")

    d = text[0]
    w = "declarant"
    year = number(d, 28, 31, w)
    fixed(d, 24, 27, "Dirf", w)
    if col(d, 32, 32) not in ("O", "R", " "):
        fault(f"{w}: column 32 {col(d, 32, 32)!r}")
    fixed(d, 33, 33, "1", w)
    fixed(d, 34, 34, "2", w)
    fixed(d, 36, 36, "0", w)
    if number(d, 37, 40, w) != year + 1:
        fault(f"{w}: columns 37-40 are not the year + 1")
    fixed(d, 41, 42, "00", w)
    for a, b in ((114, 164), (177, 405), (553, 729)):
        blank(d, a, b, w)
    declarant = {
        "cnpj": number(d, 10, 23, w), "year": year, "kind": col(d, 32, 32), "nature": col(d, 35, 35),
        "name": col(d, 43, 102).rstrip(), "cpf_responsible": col(d, 103, 113).rstrip(),
        "receipt": col(d, 165, 176).rstrip(), "cpf_declarant": col(d, 406, 416).rstrip(),
        "declarant": col(d, 417, 476).rstrip(), "area": number(d, 477, 480, w), "phone": number(d, 481, 488, w),
        "extension": number(d, 489, 494, w), "fax": number(d, 495, 502, w), "email": col(d, 503, 552).rstrip(),
    }

    if not cnpj_ok(col(d, 10, 23)):
        fault(f"{w}: CNPJ {col(d, 10, 23)!r} is no valid CNPJ")
    for first, last, what in ((103, 113, "responsible's CPF"), (406, 416, "declarant's CPF")):
        if not cpf_ok(col(d, first, last)):
            fault(f"{w}: {what} {col(d, first, last)!r} is no valid CPF")
    for first, last, what in ((43, 102, "name"), (417, 476, "declarant's name")):
        if not col(d, first, last).strip():
            fault(f"{w}: {what} ({first}-{last}) is mandatory")

    body = text[1:-1]
    if len(body) % 2:
        fault("an odd number of beneficiary records")
    beneficiaries = []
    for j in range(0, len(body) - 1, 2):
        pair = []
        for p, l in enumerate(body[j:j + 2]):
            w = f"record {j + p + 2}"
            fixed(l, 24, 28, "05611", w)
            fixed(l, 29, 31, "000", w)
            number(l, 29, 42, w)
            if not cpf_ok(col(l, 32, 42)):
                fault(f"{w}: beneficiary CPF {col(l, 32, 42)!r} is no valid CPF")
            fixed(l, 688, 688, "0", w)
            fixed(l, 689, 689, str(p), w)
            blank(l, 690, 729, w)
            pair.append({
                "cnpj": number(l, 10, 23, w), "cpf": col(l, 32, 42), "name": col(l, 43, 102).rstrip(),
                "months": months(l, w),
                "thirteenth": [number(l, 643, 657, w), number(l, 658, 672, w), number(l, 673, 687, w)],
            })
        inc, ded = pair
        if (inc["cpf"], inc["name"]) != (ded["cpf"], ded["name"]):
            fault(f"records {j + 2}-{j + 3}: the pair names two beneficiaries")
        for m in range(12):
            if inc["months"][m][1] != 0:
                fault(f"record {j + 2}: month {m + 1}'s second amount is not 0")
        if inc["thirteenth"][1] != 0 or ded["thirteenth"][2] != 0:
            fault(f"records {j + 2}-{j + 3}: a 13th field that must be 0 is not")
        beneficiaries.append({"cpf": inc["cpf"], "name": inc["name"], "cnpj": inc["cnpj"],
                              "income": inc["months"], "income13": inc["thirteenth"],
                              "deductions": ded["months"], "deductions13": ded["thirteenth"]})

    t = text[-1]
    w = "totals"
    fixed(t, 24, 27, "0561", w)
    blank(t, 36, 102, w)
    blank(t, 688, 729, w)
    count = number(t, 28, 35, w)
    if count != len(body):
        fault(f"{w}: {count} type-2 records declared, {len(body)} in the file")
    tm = months(t, w)
    t13 = [number(t, 643, 657, w), number(t, 658, 672, w), number(t, 673, 687, w)]
    # The totals are what the beneficiary records carry.
    for m in range(12):
        expected = [sum(b["income"][m][0] for b in beneficiaries), sum(b["deductions"][m][0] for b in beneficiaries),
                    sum(b["income"][m][2] for b in beneficiaries)]
        if tm[m] != expected:
            fault(f"{w}: month {m + 1} {tm[m]} != sum of the records {expected}")
    expected13 = [sum(b["income13"][0] for b in beneficiaries), sum(b["deductions13"][0] for b in beneficiaries),
                  sum(b["income13"][2] for b in beneficiaries)]
    if t13 != expected13:
        fault(f"{w}: 13th {t13} != sum of the records {expected13}")
    for b in beneficiaries:
        if b["cnpj"] != declarant["cnpj"] or number(t, 10, 23, w) != declarant["cnpj"]:
            fault("a record names another CNPJ than the declarant's")
    return {"declarant": declarant, "beneficiaries": beneficiaries, "type2": count,
            "totals": {"months": tm, "thirteenth": t13}}


# ---- Recomputing from the tables ----

MONTHS = ["JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"]


def table(folder, name):
    import dbfread
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return []
    return list(dbfread.DBF(path, encoding="cp1252", char_decode_errors="strict"))


def dec(v):
    return Decimal(repr(float(v or 0)))


def cents(v):
    return int((v * 100).quantize(Decimal("1"), rounding=ROUND_HALF_UP))


def s(v):
    return (v or "").strip()


def recompute(folder, entity, year, month, threshold):
    catalogue = {s(r["CODIGO"]): r for r in table(folder, "KRDD9910.DBF")}
    payroll = [{s(r["MATRICULA"]): r for r in table(folder, f"KRDD{entity}02.{m}")} for m in MONTHS]
    pobs = [{s(r["MATRICULA"]): (r.get("OBS") or "") for r in table(folder, f"KRDD{entity}01.{m}")} for m in MONTHS]
    per_dep = []
    for m in MONTHS:
        rows = [r for r in table(folder, f"KRDD9909.{m}") if s(r["DESCRICAO"]) == "DEDUCAO POR DEP.IRRF"]
        per_dep.append(dec(rows[0]["VALOR"]) if rows else Decimal(0))
    thirteenth = {}
    for r in table(folder, f"KRDD{entity}14.D{str(year)[2:]}"):
        thirteenth.setdefault(s(r["MATRICULA"]), r)
    terminations = {}
    for r in table(folder, f"KRDD{entity}28.DBF"):
        terminations.setdefault(s(r["MATRICULA"]), r)
    irap = Decimal(0)
    for r in table(folder, "KRDD9903.DBF"):
        if s(r["CODIGO"]) == entity and "[DES_IR_AP]=" in (r.get("TEXTO") or ""):
            irap = Decimal((r["TEXTO"].split("[DES_IR_AP]=")[1].splitlines()[0]).strip().replace(",", "."))

    people = [(s(r["MATRICULA"]), s(r["NOME"]), "".join(c for c in (r["CPF"] or "") if c.isdigit()))
              for r in table(folder, f"KRDD{entity}01.{month}")]
    people = [p for p in people if p[2].strip("0")]  # nobody is declared without a CPF
    people.sort(key=lambda p: (p[2], p[0]))

    groups = []
    for p in people:
        if groups and groups[-1][0][2] == p[2]:
            groups[-1].append(p)
        else:
            groups.append([p])

    out = []
    for g in groups:
        mon = [dict(SAL=Decimal(0), FALTAS=Decimal(0), INSS=Decimal(0), IRRF=Decimal(0), IMP=Decimal(0),
                    adj=Decimal(0), extra=Decimal(0), alim=Decimal(0), obs="", fobs="", dep=0) for _ in MONTHS]
        inc13 = ev13 = inss13 = pen13 = irrf13 = Decimal(0)
        pay13 = 0
        term = dict(INSS13=Decimal(0), IMPOSTO13=Decimal(0), IRRF13=Decimal(0), SAL13PROP=Decimal(0))
        for idx, (mat, _, _) in enumerate(g):
            for m in range(12):
                row = payroll[m].get(mat)
                if row is None:
                    continue
                e = mon[m]
                o = pobs[m].get(mat, "")
                if idx == 0 or "#MAT" in o:
                    e["obs"] = o
                e["fobs"] = row.get("OBS") or ""
                e["dep"] = int(row.get("NUMDEPIR") or 0)
                e["SAL"] += sum(dec(row.get(c)) for c in ("SALARIO", "VALEXTRA1", "VALEXTRAS", "VALADNOT", "POGIZ",
                                                          "VALAULAS"))
                e["FALTAS"] += dec(row.get("VALFALTAS"))
                e["INSS"] += dec(row.get("INSS"))
                e["IRRF"] += dec(row.get("IRRF"))
                e["IMP"] += dec(row.get("IMPOSTO"))
                for n in list(range(1, 10)) + list(range(11, 18)):
                    code = s(row.get(f"COD{n}"))
                    ev = catalogue.get(code)
                    if not code or ev is None:
                        continue
                    v = dec(row.get(f"VALOR{n}"))
                    nat, obs = s(ev["NATUREZA"]), ev["OBS"] or ""
                    if s(ev["INCIDEIRRF"]) == "S":
                        if nat == "P" and "/DECIMO" not in obs:
                            e["adj"] += v
                        elif nat != "P" and "/INSS" not in obs and "/PENSAO" not in obs:
                            e["adj"] -= v
                    if nat == "P" and "/DECIMO" in obs:
                        ev13 += v
                    if nat == "D" and "/INSS" in obs:
                        e["extra"] += v
                    if nat == "D" and "/PENSAO" in obs:
                        e["alim"] += v
            r13 = thirteenth.get(mat)
            if r13 is not None:
                inc13 += dec(r13["SALARIO13"])
                if inc13 == 0:
                    inc13 += dec(r13["ADIANTA13"])
                inss13 += dec(r13["INSS13"])
                pay13 = int(r13["FGTS13B"] or 0)
                if not (1 <= pay13 <= 12 and "N/PREV" in mon[pay13 - 1]["fobs"]):
                    pen13 += dec(r13["IMPOSTO13"])
                irrf13 += dec(r13["IRRF13"])
            t = terminations.get(mat)
            if t is not None and s(t["ANORESC"]) == str(year) and 1 <= int(s(t["MESRESC"]) or 0) <= 12:
                e = mon[int(s(t["MESRESC"])) - 1]  # once, in the month it was paid
                for c in ("INSS13", "IRRF13", "SAL13PROP"):
                    term[c] += dec(t[c])
                if "N/PREV" not in e["obs"]:
                    term["IMPOSTO13"] += dec(t["IMPOSTO13"])
                e["adj"] += dec(t["FERIASPROP"]) + dec(t["FERIASVEN"]) + dec(t["ADICFERIAS"])
                e["IRRF"] += dec(t["IRRFFER"])

        income, deductions = [], []
        for m, e in enumerate(mon):
            base = max(Decimal(0), e["SAL"] - e["FALTAS"])
            if "D/IRAP" in e["obs"]:
                base -= irap
            exempt = "S/IR" in e["obs"]
            taxable = Decimal(0) if exempt else max(Decimal(0), e["adj"] + base)
            pension = Decimal(0) if "N/PREV" in e["obs"] else e["IMP"]
            ded = Decimal(0) if exempt else pension + e["INSS"] + e["extra"]
            income.append([cents(taxable), 0, cents(e["IRRF"])])
            deductions.append([cents(ded), cents(e["dep"] * per_dep[m]), cents(e["alim"])])
        dep13 = mon[pay13 - 1]["dep"] * per_dep[pay13 - 1] if 1 <= pay13 <= 12 else Decimal(0)
        b = {"cpf": g[0][2], "name": g[-1][1], "income": income, "deductions": deductions,
             "income13": [cents(inc13 + ev13 + term["SAL13PROP"]), 0, cents(irrf13 + term["IRRF13"])],
             "deductions13": [cents(inss13 + term["INSS13"] + term["IMPOSTO13"] + pen13), cents(dep13), 0]}
        tax = sum(x[2] for x in income)
        taxable_year = sum(x[0] for x in income)
        if tax > 0 or (threshold is not None and threshold <= taxable_year):
            out.append(b)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--fixture")
    ap.add_argument("--entity", default="01")
    ap.add_argument("--year", type=int)
    ap.add_argument("--month", default="DEZ")
    ap.add_argument("--threshold", type=int)
    a = ap.parse_args()
    summary = read(a.file)
    if a.fixture and summary:
        expected = recompute(a.fixture, a.entity, a.year, a.month, a.threshold)
        found = [{k: b[k] for k in ("cpf", "name", "income", "deductions", "income13", "deductions13")}
                 for b in summary["beneficiaries"]]
        if [b["cpf"] for b in found] != [b["cpf"] for b in expected]:
            fault(f"beneficiaries {[b['cpf'] for b in found]} != recomputed {[b['cpf'] for b in expected]}")
        for f, e in zip(found, expected):
            for k in e:
                if f[k] != e[k]:
                    fault(f"beneficiary {e['cpf']}: {k} {f[k]} != recomputed {e[k]}")
        summary["recomputed"] = len(expected)
    print(json.dumps(summary, ensure_ascii=False))
    for f in faults:
        print(f, file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
