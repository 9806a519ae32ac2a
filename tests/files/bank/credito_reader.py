#!/usr/bin/env python3
"""Independent reader of the salary credit remittances that are not CNAB 240, written from the banks' record
tables (columns 1-based, inclusive): Banco do Brasil and Bradesco (200 columns), the 500- and 120-column files
and the FPG payment file (130 columns).

    credito_reader.py FORMAT FILE      FORMAT: bb | bradesco | 500 | 120 | fpg

Checks every record's length and CR LF end (Windows-1252), the record order header / details / trailer, the
constants of each record, the sequence numbers, the record counts and that the trailer's total equals the sum
of the detail amounts. Prints a JSON summary (header fields, one entry per detail, trailer fields) on stdout;
every fault goes to stderr and the exit status is 1.
"""
import json
import sys

from registros import blank, col, const, date_ddmmyyyy, date_yyyymmdd, digits, fault, faults, read_lines


def bb(lines):
    out = {"details": []}
    h = lines[0]
    for a, b_, v in [(1, 1, "0"), (2, 2, "1"), (10, 11, "03"), (13, 17, "00000"), (77, 79, "001"),
                     (86, 88, "RET"), (99, 100, "03"), (167, 170, "NOVO")]:
        const(h, a, b_, v, 1)
    out["agencia"] = digits(h, 27, 30, "agency", 1)
    out["dv_agencia"] = col(h, 31, 31)
    out["conta"] = digits(h, 32, 40, "account", 1)
    out["dv_conta"] = col(h, 41, 41)
    out["empresa"] = col(h, 47, 76).rstrip()
    out["convenio"] = digits(h, 80, 85, "agreement", 1)
    for n, d in enumerate(lines[1:-1], 2):
        const(d, 1, 1, "1", n)
        if col(d, 3, 3) not in ("1", "8"):
            fault(f"record {n}: column 3 is {col(d, 3, 3)!r}")
        const(d, 4, 6, "000", n)
        for a, b_, v in [(18, 21, "0000"), (22, 22, "0"), (23, 31, "000000000"), (32, 32, "0"), (57, 59, "000")]:
            const(d, a, b_, v, n)
        ddmmyy = col(d, 123, 128)
        if not ddmmyy.isdigit():
            fault(f"record {n}: payment date {ddmmyy!r}")
        code = col(d, 142, 144)
        if code not in ("001", "800", "036"):
            fault(f"record {n}: account code {code!r}")
        if (code == "036") != (col(d, 3, 3) == "8"):
            fault(f"record {n}: column 3 {col(d, 3, 3)!r} with code {code!r}")
        out["details"].append({
            "tipo": col(d, 3, 3), "cpf": col(d, 7, 15) + col(d, 16, 17), "agencia": col(d, 63, 67),
            "conta": digits(d, 68, 79, "account", n), "dv_conta": col(d, 80, 80), "nome": col(d, 83, 122).rstrip(),
            "data": ddmmyy, "valor": digits(d, 129, 141, "amount", n), "codigo": code,
            "matricula": col(d, 145, 184).rstrip()})
    t = lines[-1]
    const(t, 1, 1, "9", len(lines))
    blank(t, 2, 194, len(lines))
    for n, l in enumerate(lines, 1):
        if digits(l, 195, 200, "sequence", n) != n:
            fault(f"record {n}: sequence {col(l, 195, 200)}")
    out["total"] = sum(d["valor"] for d in out["details"])
    return out


def bradesco(lines):
    out = {"details": []}
    h = lines[0]
    for a, b_, v in [(1, 1, "0"), (2, 2, "1"), (3, 9, "REMESSA"), (10, 11, "03"), (12, 26, "CREDITO C/C    "),
                     (32, 36, "07180"), (77, 79, "237"), (80, 94, "BRADESCO       "), (103, 107, "01600"),
                     (108, 110, "BPI"), (120, 120, "N")]:
        const(h, a, b_, v, 1)
    out["agencia"] = digits(h, 27, 31, "agency", 1)
    out["conta"] = digits(h, 37, 43, "account", 1)
    out["dv_conta"] = col(h, 44, 44)
    out["convenio"] = digits(h, 47, 51, "agreement", 1)
    out["empresa"] = col(h, 52, 76).rstrip()
    for name, a, b_ in [("data_arquivo", 95, 102), ("data_pagamento", 111, 118)]:
        out[name] = col(h, a, b_)
        if not date_ddmmyyyy(out[name]):
            fault(f"header: {name} {out[name]!r}")
    for n, d in enumerate(lines[1:-1], 2):
        const(d, 1, 1, "1", n)
        const(d, 63, 63, "0", n)
        const(d, 68, 72, "07050", n)
        const(d, 140, 142, "298", n)
        out["details"].append({
            "agencia": digits(d, 63, 67, "agency", n), "conta": digits(d, 73, 80, "account", n),
            "nome": col(d, 83, 120).rstrip(), "matricula": col(d, 121, 126),
            "valor": digits(d, 127, 139, "amount", n)})
    t = lines[-1]
    const(t, 1, 1, "9", len(lines))
    out["trailer_total"] = digits(t, 2, 14, "total", len(lines))
    for n, l in enumerate(lines, 1):
        if digits(l, 195, 200, "sequence", n) != n:
            fault(f"record {n}: sequence {col(l, 195, 200)}")
    out["total"] = sum(d["valor"] for d in out["details"])
    if out["trailer_total"] != out["total"]:
        fault(f"trailer total {out['trailer_total']} != sum of details {out['total']}")
    return out


def c500(lines):
    out = {"details": []}
    h = lines[0]
    for a, b_, v in [(1, 1, "0"), (10, 10, "2"), (66, 67, "70"), (68, 68, "1")]:
        const(h, a, b_, v, 1)
    out["convenio"] = digits(h, 2, 9, "agreement", 1)
    cnpj = col(h, 11, 25)
    if cnpj.strip() and not cnpj.isdigit():
        fault(f"header: CNPJ {cnpj!r}")
    out["cnpj"] = cnpj
    out["empresa"] = col(h, 26, 65).rstrip()
    out["remessa"] = digits(h, 69, 73, "remittance", 1)
    out["data_arquivo"] = col(h, 79, 86)
    if not date_yyyymmdd(out["data_arquivo"]):
        fault(f"header: file date {out['data_arquivo']!r}")
    out["hora"] = col(h, 87, 92)
    out["agencia"] = digits(h, 269, 273, "agency", 1)
    out["conta"] = digits(h, 274, 280, "account", 1)
    out["dv_conta"] = col(h, 281, 281)
    for n, d in enumerate(lines[1:-1], 2):
        const(d, 1, 1, "1", n)
        const(d, 289, 289, "0", n)
        const(d, 325, 328, "0000", n)
        const(d, 433, 439, "0000000", n)
        data = col(d, 372, 379)
        if not date_yyyymmdd(data):
            fault(f"record {n}: payment date {data!r}")
        out["details"].append({
            "nome": col(d, 290, 315).rstrip(), "cpf": col(d, 316, 324) + col(d, 329, 330),
            "parametro": digits(d, 365, 371, "transmission", n), "data": data,
            "conta": digits(d, 380, 386, "account", n), "valor": digits(d, 387, 401, "amount", n)})
    t = lines[-1]
    const(t, 1, 1, "9", len(lines))
    out["quantidade"] = digits(t, 2, 7, "count", len(lines))
    out["trailer_total"] = digits(t, 8, 24, "total", len(lines))
    if out["quantidade"] != len(lines):
        fault(f"trailer count {out['quantidade']} != {len(lines)} records")
    for n, l in enumerate(lines, 1):
        if digits(l, 495, 500, "sequence", n) != n:
            fault(f"record {n}: sequence {col(l, 495, 500)}")
    out["total"] = sum(d["valor"] for d in out["details"])
    if out["trailer_total"] != out["total"]:
        fault(f"trailer total {out['trailer_total']} != sum of details {out['total']}")
    return out


def c120(lines):
    out = {"details": []}
    h = lines[0]
    const(h, 1, 15, "0" * 15, 1)
    const(h, 16, 23, "CREDITO ", 1)
    out["convenio"] = digits(h, 24, 31, "agreement", 1)
    out["compromisso"] = digits(h, 32, 39, "commitment", 1)
    out["data_arquivo"] = col(h, 40, 47)
    out["hora"] = col(h, 48, 53)
    out["tipo_pagamento"] = col(h, 54, 55)
    digits(h, 54, 55, "payment kind", 1)
    out["referencia"] = col(h, 56, 61)
    digits(h, 56, 61, "reference", 1)
    out["data_pagamento"] = col(h, 62, 69)
    for name in ("data_arquivo", "data_pagamento"):
        if not date_yyyymmdd(out[name]):
            fault(f"header: {name} {out[name]!r}")
    blank(h, 70, 120, 1)
    for n, d in enumerate(lines[1:-1], 2):
        const(d, 1, 8, "00000000", n)
        const(d, 50, 66, "0" * 17, n)
        blank(d, 67, 120, n)
        out["details"].append({
            "matricula": col(d, 9, 14), "dv_matricula": col(d, 15, 15), "banco": col(d, 16, 18),
            "agencia": col(d, 19, 22), "conta": col(d, 23, 32), "valor": digits(d, 33, 49, "amount", n)})
    t = lines[-1]
    const(t, 1, 15, "9" * 15, len(lines))
    out["quantidade"] = digits(t, 16, 21, "count", len(lines))
    out["trailer_total"] = digits(t, 22, 38, "total", len(lines))
    blank(t, 39, 120, len(lines))
    if out["quantidade"] != len(lines):
        fault(f"trailer count {out['quantidade']} != {len(lines)} records")
    out["total"] = sum(d["valor"] for d in out["details"])
    if out["trailer_total"] != out["total"]:
        fault(f"trailer total {out['trailer_total']} != sum of details {out['total']}")
    return out


def fpg(lines):
    out = {"details": []}
    h = lines[0]
    const(h, 1, 1, "1", 1)
    const(h, 8, 10, "FPG", 1)
    const(h, 11, 12, "20", 1)
    out["convenio"] = digits(h, 2, 7, "agreement", 1)
    out["referencia"] = col(h, 13, 18)
    digits(h, 13, 18, "reference", 1)
    out["remessa"] = col(h, 19, 20)
    out["decimo"] = col(h, 21, 21)
    if out["decimo"] not in ("S", " "):
        fault(f"header: column 21 {out['decimo']!r}")
    blank(h, 22, 130, 1)
    for n, d in enumerate(lines[1:-1], 2):
        const(d, 1, 1, "2", n)
        const(d, 51, 51, "0", n)
        const(d, 52, 57, "000000", n)
        blank(d, 58, 130, n)
        for a, b_ in [(21, 28), (29, 36)]:
            if not date_yyyymmdd(col(d, a, b_)):
                fault(f"record {n}: date {col(d, a, b_)!r}")
        out["details"].append({
            "servico": col(d, 2, 4), "identificador": digits(d, 5, 19, "identifier", n), "dv": col(d, 20, 20),
            "data_pagamento": col(d, 21, 28), "data_fim": col(d, 29, 36),
            "valor": digits(d, 37, 50, "amount", n)})
    t = lines[-1]
    const(t, 1, 1, "9", len(lines))
    out["quantidade"] = digits(t, 2, 7, "count", len(lines))
    out["trailer_total"] = digits(t, 8, 23, "total", len(lines))
    blank(t, 24, 130, len(lines))
    if out["quantidade"] != len(lines) - 2:
        fault(f"trailer count {out['quantidade']} != {len(lines) - 2} details")
    out["total"] = sum(d["valor"] for d in out["details"])
    if out["trailer_total"] != out["total"]:
        fault(f"trailer total {out['trailer_total']} != sum of details {out['total']}")
    return out


FORMATS = {"bb": (200, bb), "bradesco": (200, bradesco), "500": (500, c500), "120": (120, c120),
           "fpg": (130, fpg)}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in FORMATS:
        print(__doc__, file=sys.stderr)
        return 2
    width, read = FORMATS[sys.argv[1]]
    lines = read_lines(sys.argv[2], width)
    if len(lines) < 2:
        fault("fewer than two records")
    out = read(lines) if len(lines) >= 2 else {}
    out["registros"] = len(lines)
    print(json.dumps(out, ensure_ascii=False))
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
