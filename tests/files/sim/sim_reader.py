#!/usr/bin/env python3
"""Reader of the SIM text files, written from the court's record tables (not from the program's code).

    sim_reader.py FILE         -> JSON {"tipo": "805", "linhas": [[field, ...], ...]} on stdout
    sim_reader.py --armazem DBF -> JSON [{"ID", "AM", "DT", "LI", "LINHA"}, ...] of the line store (dbfread)

Each line must end in CR LF, be Windows-1252, have its kind's length and field count when parsed by the csv
module (quote character "), every text field between quotes and every bare field in its form. Faults go to
stderr and make the exit status 1.
"""
import csv
import json
import re
import sys

# Per kind: the fields as (form, width): "t" text between quotes, "n" bare digits, "d" date YYYYMMDD (or
# blank / zeros), "v" amount 10 digits "." 2, "q" count 2 digits "." 1.
AGENTE = [("t", 3), ("t", 3), ("n", 6), ("t", 2), ("t", 2), ("t", 11)]
ITEM = [("t", 3), ("t", 3), ("n", 4), ("t", 1), ("t", 150), ("t", 1), ("t", 10), ("d", 8), ("d", 8),
        ("t", 10), ("d", 8), ("d", 8), ("t", 1)]
TIPOS = {
    # daily allowances: act number, act date, year-month, reason, city, state, first and last day, count,
    # value of one, total, commitment date, commitment, sub-commitment, payment note
    "805": (465, AGENTE + [("t", 10), ("d", 8), ("n", 6), ("t", 255), ("t", 40), ("t", 2), ("d", 8), ("d", 8),
                           ("q", 4), ("v", 13), ("v", 13), ("d", 8), ("t", 8), ("t", 3), ("t", 8)]),
    # public agents
    "951": (633, AGENTE + [("t", 1), ("t", 1), ("t", 10), ("t", 1), ("d", 8), ("t", 1), ("t", 10), ("d", 8),
                           ("d", 8), ("d", 8), ("t", 15), ("t", 1), ("t", 1), ("t", 1), ("t", 6), ("t", 2),
                           ("t", 13), ("t", 10), ("t", 15), ("t", 1), ("t", 1), ("t", 1), ("t", 40), ("t", 40),
                           ("t", 40), ("t", 255), ("t", 11), ("d", 8)]),
    # terminations
    "952": (431, AGENTE + [("t", 1), ("t", 1), ("t", 10), ("t", 10), ("t", 1), ("t", 1), ("d", 8), ("d", 8),
                           ("t", 11), ("t", 40), ("t", 255), ("t", 11)]),
    # re-admissions
    "953": (150, AGENTE + [("t", 1), ("t", 1), ("t", 10), ("t", 10), ("t", 10), ("t", 1), ("t", 1), ("d", 8),
                           ("d", 8), ("t", 1), ("t", 10), ("d", 8), ("d", 8)]),
    "954": (243, ITEM),
    "955": (243, ITEM),
    # concessions and suspensions of items: forma, relação, appointment act, item code, act number, kind,
    # date and publication
    "956": (103, AGENTE + [("t", 1), ("t", 1), ("t", 10), ("n", 4), ("t", 10), ("t", 1), ("d", 8), ("d", 8)]),
    "957": (103, AGENTE + [("t", 1), ("t", 1), ("t", 10), ("n", 4), ("t", 10), ("t", 1), ("d", 8), ("d", 8)]),
    # payroll headers: organ, unit, competence, payroll type, emission, reference, earnings, deductions, extra
    "958": (98, [("t", 3), ("t", 3), ("n", 6), ("t", 2), ("t", 2), ("n", 6), ("t", 2), ("d", 8), ("n", 6),
                 ("v", 13), ("v", 13), ("v", 13)]),
    # payroll agents: organ, unit, competence, payroll type, emission, CPF, forma, relação, appointment act,
    # item code, value, class
    "959": (107, [("t", 3), ("t", 3), ("n", 6), ("t", 2), ("t", 2), ("n", 6), ("t", 2), ("d", 8), ("t", 11),
                  ("t", 1), ("t", 1), ("t", 10), ("n", 4), ("v", 13), ("t", 1)]),
}

FORMAS = {
    "n": re.compile(r"^[0-9]+ *$"),
    "d": re.compile(r"^([0-9]{8}| {8})$"),
    "v": re.compile(r"^[0-9]{10}\.[0-9]{2}$"),
    "q": re.compile(r"^[0-9]{2}\.[0-9]$"),
}


def le_arquivo(caminho):
    falhas = []
    dados = open(caminho, "rb").read()
    if dados and not dados.endswith(b"\r\n"):
        falhas.append("the file does not end with CR LF")
    brutas = dados.split(b"\r\n")[:-1] if dados else []
    linhas = []
    tipo = None
    for n, bruta in enumerate(brutas, 1):
        if b"\n" in bruta or b"\r" in bruta:
            falhas.append("line %d: a lone line break" % n)
        texto = bruta.decode("cp1252")
        campos = next(csv.reader([texto], quotechar='"'))
        tipo_linha = campos[0] if campos else ""
        if tipo is None:
            tipo = tipo_linha
        if tipo_linha != tipo or tipo_linha not in TIPOS:
            falhas.append("line %d: kind %r" % (n, tipo_linha))
            continue
        tamanho, tabela = TIPOS[tipo_linha]
        if len(texto) != tamanho:
            falhas.append("line %d: %d characters, not %d" % (n, len(texto), tamanho))
        if len(campos) != len(tabela):
            falhas.append("line %d: %d fields, not %d" % (n, len(campos), len(tabela)))
            continue
        # The line again from the parsed fields and the table: quotes exactly around the text fields.
        refeita = []
        for i, (valor, (forma, largura)) in enumerate(zip(campos, tabela), 1):
            if len(valor) != largura:
                falhas.append("line %d field %d: width %d, not %d" % (n, i, len(valor), largura))
            if forma == "t":
                refeita.append('"' + valor + '"')
            else:
                if not FORMAS[forma].match(valor):
                    falhas.append("line %d field %d: %r is not of form %s" % (n, i, valor, forma))
                refeita.append(valor)
        if ",".join(refeita) != texto:
            falhas.append("line %d: quotes do not follow the table" % n)
        linhas.append(campos)
    return {"tipo": tipo, "linhas": linhas}, falhas


def le_armazem(caminho):
    import dbfread
    linhas = []
    for r in dbfread.DBF(caminho, encoding="cp1252", char_decode_errors="strict"):
        partes = [r["C1"] or "", r["C2"] or "", r["C3"] or "", r["C4"] or ""]
        ultima = max([i for i, p in enumerate(partes) if p] or [0])
        linha = "".join(p.ljust(250) for p in partes[:ultima]) + partes[ultima]
        linhas.append({"ID": r["ID"], "AM": r["AM"], "DT": r["DT"], "LI": r["LI"], "LINHA": linha})
    return {"linhas": linhas}, []


def main():
    if sys.argv[1] == "--armazem":
        resumo, falhas = le_armazem(sys.argv[2])
    else:
        resumo, falhas = le_arquivo(sys.argv[1])
    json.dump(resumo, sys.stdout, ensure_ascii=False)
    for f in falhas:
        print(f, file=sys.stderr)
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
