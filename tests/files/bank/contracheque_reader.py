#!/usr/bin/env python3
"""Independent reader of the bank payslip files, written from their record tables (columns 1-based,
inclusive): the payslip data file EDO001 (100 columns) and the printable payslip file (555 columns).

    contracheque_reader.py FORMAT FILE      FORMAT: edo | impressao

Checks every record's length and CR LF end (Windows-1252), the record order and constants, and for each
servant that his items add up to the totals written and that earnings minus deductions give the net written.
EDO001: header / per servant an identification record (kind 1) followed by as many text records (kind 2) as
it announces, numbered from 01 / trailer with the servant count; the payslip lines are parsed as kind (3),
description (25) and amount ("###,##0.00" in 10). Printable file: item records "01" then one servant record
"02" per servant, trailer "09" with the servant count. Prints a JSON summary on stdout; every fault goes to
stderr and the exit status is 1.
"""
import json
import sys

from registros import blank, col, const, digits, fault, faults, read_lines


def amount_cents(text, n):
    """ "  1.234,56" -> 123456 (a leading "-" allowed)."""
    t = text.strip()
    neg = t.startswith("-")
    t = t.lstrip("-")
    if "," not in t or len(t.split(",")[1]) != 2:
        fault(f"record {n}: amount {text!r} is not ###,##0.00")
        return 0
    whole, cents = t.split(",")
    groups = whole.split(".")
    if not all(g.isdigit() for g in groups) or any(len(g) != 3 for g in groups[1:]) or not cents.isdigit():
        fault(f"record {n}: amount {text!r} is not ###,##0.00")
        return 0
    v = int("".join(groups)) * 100 + int(cents)
    return -v if neg else v


# ---- EDO001 ----

FIXED_TEXTS = 7
TOTALS = ["TOTAL DE VANTAGENS", "TOTAL DE DESCONTOS", "LIQUIDO"]


def read_edo(path):
    lines = read_lines(path, 100)
    if len(lines) < 2:
        fault("a header and a trailer at least")
        return {}
    h = lines[0]
    const(h, 1, 20, "0" * 20, 1)
    const(h, 21, 22, "00", 1)
    const(h, 23, 23, "0", 1)
    const(h, 39, 44, "EDO001", 1)
    const(h, 63, 67, "00315", 1)
    const(h, 68, 72, "00001", 1)
    blank(h, 89, 100, 1)
    out = {
        "agencia": digits(h, 24, 27, "agency", 1),
        "conta": digits(h, 28, 38, "account", 1),
        "convenio": digits(h, 45, 56, "agreement", 1),
        "remessa": digits(h, 57, 62, "remittance", 1),
        "ano": digits(h, 73, 76, "year", 1),
        "mes": digits(h, 77, 78, "month", 1),
        "complemento": digits(h, 79, 80, "complement", 1),
        "data_pagamento": col(h, 81, 88),
        "servants": [],
    }
    i = 1
    body_end = len(lines) - 1
    while i < body_end:
        n = i + 1
        r = lines[i]
        const(r, 21, 22, "00", n)
        const(r, 23, 23, "1", n)
        blank(r, 92, 100, n)
        mat = digits(r, 1, 20, "registration", n)
        count = digits(r, 39, 40, "text records", n)
        s = {
            "matricula": mat,
            "agencia": col(r, 24, 27),
            "conta": digits(r, 28, 38, "account", n),
            "linhas": count,
            "nome": col(r, 41, 80).rstrip(),
            "cpf": digits(r, 81, 91, "CPF", n),
            "textos": [],
            "itens": [],
        }
        i += 1
        seq = 0
        while i < body_end and col(lines[i], 23, 23) == "2":
            n = i + 1
            t = lines[i]
            seq += 1
            if digits(t, 1, 20, "registration", n) != mat:
                fault(f"record {n}: text of another registration")
            if digits(t, 21, 22, "sequence", n) != seq % 100:
                fault(f"record {n}: sequence {col(t, 21, 22)!r}, expected {seq % 100:02d}")
            const(t, 72, 72, "0", n)
            blank(t, 73, 100, n)
            s["textos"].append(col(t, 24, 71).rstrip())
            i += 1
        if seq % 100 != count:
            fault(f"servant {mat}: {seq} text records, the identification announces {count}")
        if len(s["textos"]) < FIXED_TEXTS + 3:
            fault(f"servant {mat}: {len(s['textos'])} text records, fewer than the fixed ones and the totals")
        else:
            earn = ded = 0
            payslip = s["textos"][FIXED_TEXTS:]
            for k, line in enumerate(payslip):
                kind, desc, amount = line[0:3], line[3:28].rstrip(), line[28:]
                cents = amount_cents(amount, f"{mat} line {k + 1}")
                if k >= len(payslip) - 3:
                    if kind != "   " or desc != TOTALS[k - len(payslip) + 3]:
                        fault(f"servant {mat}: total line {line!r}")
                    continue
                if kind == "PV ":
                    earn += cents
                elif kind == "DC ":
                    ded += cents
                else:
                    fault(f"servant {mat}: payslip line of kind {kind!r}")
                s["itens"].append({"tipo": kind.strip(), "descricao": desc, "valor": cents})
            totals = [amount_cents(t[28:], mat) for t in payslip[-3:]]
            s["vantagens"], s["descontos"], s["liquido"] = totals
            if totals[0] != earn or totals[1] != ded:
                fault(f"servant {mat}: totals {totals[:2]} but the items add up to {[earn, ded]}")
            if totals[2] != earn - ded:
                fault(f"servant {mat}: net {totals[2]} but earnings minus deductions give {earn - ded}")
        out["servants"].append(s)
    t = lines[-1]
    n = len(lines)
    const(t, 1, 20, "9" * 20, n)
    const(t, 21, 22, "99", n)
    const(t, 23, 23, "9", n)
    const(t, 24, 38, "9" * 15, n)
    blank(t, 50, 100, n)
    out["servidores"] = digits(t, 39, 49, "servants", n)
    if out["servidores"] != len(out["servants"]):
        fault(f"trailer: {out['servidores']} servants, the file has {len(out['servants'])}")
    return out


# ---- Printable payslip ----

BANKS = {"001": "BANCO DO BRASIL", "104": "CAIXA ECONOMICA FEDERAL", "237": "BRADESCO", "037": "BANPARA",
         "035": "BEC"}


def read_impressao(path):
    lines = read_lines(path, 555)
    if not lines:
        fault("no trailer")
        return {}
    out = {"servants": []}
    items = []
    for i, r in enumerate(lines[:-1]):
        n = i + 1
        kind = col(r, 1, 2)
        if kind == "01":
            blank(r, 69, 555, n)
            earn_t, ded_t = col(r, 47, 57), col(r, 58, 68)
            ded = digits(r, 58, 68, "deduction", n)
            earn = 0 if not earn_t.strip() else digits(r, 47, 57, "earning", n)
            if earn and ded:
                fault(f"record {n}: an earning and a deduction on one item")
            if not earn_t.strip() and not (ded and col(r, 6, 40).rstrip() == "ADIANTAMENTO"):
                fault(f"record {n}: blank earning outside the advance deduction")
            items.append({"codigo": col(r, 3, 5), "descricao": col(r, 6, 40).rstrip(),
                          "referencia": col(r, 41, 46), "provento": earn, "desconto": ded})
        elif kind == "02":
            blank(r, 555, 555, n)
            blank(r, 282, 282, n)
            bank = col(r, 279, 281)
            name = col(r, 283, 306).rstrip()
            if name != BANKS.get(bank, ""):
                fault(f"record {n}: bank name {name!r} for bank {bank!r}")
            s = {
                "empresa": col(r, 3, 42).rstrip(),
                "cgc": col(r, 43, 56).rstrip(),
                "mes_ano": col(r, 57, 68).rstrip(),
                "matricula": col(r, 69, 80).rstrip(),
                "nome": col(r, 81, 120).rstrip(),
                "secretaria": col(r, 121, 145).rstrip(),
                "cargo1": col(r, 146, 170).rstrip(),
                "cargo2": col(r, 171, 195).rstrip(),
                "numdepir": col(r, 196, 198),
                "numdepsf": col(r, 199, 201),
                "cpf": col(r, 202, 212),
                "identidade": col(r, 213, 227).rstrip(),
                "pis": col(r, 228, 238).rstrip(),
                "admissao": col(r, 239, 248),
                "escola": col(r, 249, 278).rstrip(),
                "banco": bank,
                "nome_banco": name,
                "agencia": col(r, 307, 312),
                "conta": digits(r, 313, 320, "account", n),
                "dv_conta": col(r, 321, 321),
                "proventos": digits(r, 322, 332, "earnings", n),
                "descontos": digits(r, 333, 343, "deductions", n),
                "liquido": digits(r, 344, 354, "net", n),
                "mensagens": [col(r, a, a + 49).rstrip() for a in (355, 405, 455, 505)],
                "itens": items,
            }
            if s["cpf"].strip() and not s["cpf"].isdigit():
                fault(f"record {n}: CPF {s['cpf']!r}")
            e = sum(x["provento"] for x in items)
            d = sum(x["desconto"] for x in items)
            if (e, d) != (s["proventos"], s["descontos"]):
                fault(f"record {n}: totals {(s['proventos'], s['descontos'])} but the items add up to {(e, d)}")
            out["servants"].append(s)
            items = []
        else:
            fault(f"record {n}: record kind {kind!r}")
    if items:
        fault("item records after the last servant record")
    t = lines[-1]
    n = len(lines)
    const(t, 1, 2, "09", n)
    blank(t, 8, 555, n)
    out["servidores"] = digits(t, 3, 7, "servants", n)
    if out["servidores"] != len(out["servants"]):
        fault(f"trailer: {out['servidores']} servants, the file has {len(out['servants'])}")
    return out


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("edo", "impressao"):
        print(__doc__, file=sys.stderr)
        return 2
    out = (read_edo if sys.argv[1] == "edo" else read_impressao)(sys.argv[2])
    json.dump(out, sys.stdout, ensure_ascii=False)
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
