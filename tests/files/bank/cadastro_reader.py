#!/usr/bin/env python3
"""Independent reader of the bank registration files, written from their record tables (columns 1-based,
inclusive): MCIF460 (150 columns), CADASTRO (482 columns), the registration with spouse (900 columns) and
the FPG registration (130 columns).

    cadastro_reader.py FORMAT FILE      FORMAT: mcif | cadastro | conjuge | fpg

Checks every record's length and CR LF end (Windows-1252), the record order, the constants and blank
columns of each record, the servant sequence of MCIF460 (six records 01, 02, 03, 05, 06, 07 per servant) and
the trailers' counts. Prints a JSON summary (header fields, one entry per servant, trailer fields) on
stdout; every fault goes to stderr and the exit status is 1.
"""
import json
import sys

from registros import col, const, digits, blanks, fault, faults, read_lines


def ddmmyyyy_or_blank(line, first, last, what, n):
    import datetime
    v = col(line, first, last)
    if not v.strip():
        return ""
    try:
        datetime.date(int(v[4:8]), int(v[2:4]), int(v[0:2]))
    except ValueError:
        fault(f"record {n}: {what} ({first}-{last}) not a DDMMYYYY date: {v!r}")
    return v


def gaps(width, used):
    """The column ranges no field of the record occupies."""
    taken = [False] * (width + 1)
    for first, last in used:
        for c in range(first, last + 1):
            taken[c] = True
    out, start = [], None
    for c in range(1, width + 1):
        if not taken[c] and start is None:
            start = c
        if taken[c] and start is not None:
            out.append((start, c - 1))
            start = None
    if start is not None:
        out.append((start, width))
    return out


# ---- MCIF460 ----

MCIF_KINDS = ["01", "02", "03", "05", "06", "07"]
MCIF_FIELDS = {
    "01": [(1, 7), (8, 8), (9, 9), (10, 23), (24, 31), (32, 91), (118, 134), (135, 138), (139, 139), (140, 141),
           (142, 142)],
    "02": [(1, 7), (8, 8), (9, 10), (11, 35), (36, 37), (38, 57), (58, 72), (73, 80), (81, 82), (83, 84),
           (85, 87), (88, 90), (91, 93), (94, 96), (97, 111), (112, 117)],
    "03": [(1, 7), (8, 67), (68, 127)],
    "05": [(1, 7), (8, 8), (9, 9), (10, 23), (24, 29), (30, 89), (90, 149)],
    "06": [(1, 7), (8, 67), (68, 97), (98, 105), (119, 127), (128, 129), (130, 135)],
    "07": [(1, 7), (8, 67), (68, 75), (98, 105), (139, 147)],
}


def read_mcif(path):
    lines = read_lines(path, 150)
    if len(lines) < 2:
        fault("a header and a trailer at least")
        return {}
    h = lines[0]
    const(h, 1, 7, "0000000", 1)
    const(h, 16, 23, "MCIF460 ", 1)
    const(h, 43, 44, "03", 1)
    const(h, 62, 62, "1", 1)
    blanks(h, [(63, 150)], 1)
    out = {
        "data_arquivo": ddmmyyyy_or_blank(h, 8, 15, "file date", 1),
        "convenio": digits(h, 24, 32, "agreement", 1),
        "processo": digits(h, 33, 37, "process", 1),
        "remessa": digits(h, 38, 42, "remittance", 1),
        "agencia": digits(h, 45, 48, "agency", 1),
        "dv_agencia": col(h, 49, 49),
        "conta": digits(h, 50, 60, "account", 1),
        "dv_conta": col(h, 61, 61),
        "servants": [],
    }
    body = lines[1:-1]
    if len(body) % 6:
        fault(f"{len(body)} servant records: not six per servant")
    for i in range(0, len(body) - len(body) % 6, 6):
        seq = i // 6 + 1
        s = {}
        for k, kind in enumerate(MCIF_KINDS):
            n = i + k + 2
            r = body[i + k]
            if digits(r, 1, 5, "servant sequence", n) != seq:
                fault(f"record {n}: servant sequence {col(r, 1, 5)!r}, expected {seq}")
            const(r, 6, 7, kind, n)
            blanks(r, gaps(150, MCIF_FIELDS[kind]), n)
            if kind == "01":
                const(r, 8, 9, "11", n)
                s.update(cpf=digits(r, 10, 23, "CPF", n), nascimento=ddmmyyyy_or_blank(r, 24, 31, "birth", n),
                         nome=col(r, 32, 91).rstrip(), matricula=col(r, 118, 134).rstrip(),
                         agencia=digits(r, 135, 138, "agency", n), setor=col(r, 140, 141), dv_setor=col(r, 142, 142))
            elif kind == "02":
                sexo = col(r, 8, 8)
                if sexo not in ("F", "M"):
                    fault(f"record {n}: sex {sexo!r}")
                for first, last, value in [(9, 10, "01"), (36, 37, "20"), (81, 82, "01"), (83, 84, "01"),
                                           (85, 87, "001"), (88, 90, "001"), (97, 111, "000000000000001")]:
                    const(r, first, last, value, n)
                pair = (col(r, 91, 93), col(r, 94, 96))
                if pair not in (("004", "077"), ("007", "257")):
                    fault(f"record {n}: occupation/income {pair!r}")
                s.update(sexo=sexo, cidnasc=col(r, 11, 35).rstrip(), identidade=col(r, 38, 57).rstrip(),
                         orgao=col(r, 58, 72).rstrip(), dtident=ddmmyyyy_or_blank(r, 73, 80, "issue date", n),
                         ocupacao=pair[0], renda=pair[1], mes_ano=col(r, 112, 117))
            elif kind == "03":
                s.update(mae=col(r, 8, 67).rstrip(), pai=col(r, 68, 127).rstrip())
            elif kind == "05":
                const(r, 9, 9, "1", n)
                cat = col(r, 8, 8)
                if cat not in ("1", "2", "3"):
                    fault(f"record {n}: category {cat!r}")
                s.update(categoria=cat, cgc=col(r, 10, 23).rstrip(), admissao=col(r, 24, 29),
                         empresa=col(r, 30, 89).rstrip(), funcao=col(r, 90, 149).rstrip())
            elif kind == "06":
                const(r, 119, 127, "000000000", n)
                const(r, 128, 129, "00", n)
                const(r, 130, 135, "000000", n)
                s.update(endereco=col(r, 8, 67).rstrip(), bairro=col(r, 68, 97).rstrip(), cep=col(r, 98, 105))
            else:
                const(r, 139, 147, "000000000", n)
                s.update(endereco_empresa=col(r, 8, 67).rstrip(), bairro_empresa=col(r, 68, 75).rstrip(),
                         cep_empresa=col(r, 98, 105))
        if (s.get("categoria") == "1") != (s.get("ocupacao") == "004"):
            fault(f"servant {seq}: category {s.get('categoria')} with occupation {s.get('ocupacao')}")
        out["servants"].append(s)
    t = lines[-1]
    n = len(lines)
    const(t, 1, 7, "9999999", n)
    blanks(t, [(22, 150)], n)
    out["servidores"] = digits(t, 8, 12, "servants", n)
    out["registros"] = digits(t, 13, 21, "records", n)
    if out["servidores"] != len(out["servants"]):
        fault(f"trailer: {out['servidores']} servants, the file has {len(out['servants'])}")
    if out["registros"] != len(lines):
        fault(f"trailer: {out['registros']} records, the file has {len(lines)}")
    return out


# ---- CADASTRO ----

CADASTRO_FIELDS = [(1, 8), (9, 14), (15, 15), (16, 26), (27, 41), (59, 98), (99, 106), (107, 136), (167, 186),
                   (187, 192), (193, 217), (218, 219), (220, 228), (229, 230), (231, 233), (234, 242), (243, 250),
                   (251, 290), (291, 330), (331, 331), (332, 333), (374, 375), (376, 377), (378, 380), (381, 384),
                   (385, 394), (395, 396), (437, 447), (448, 462), (475, 482)]


def read_cadastro(path):
    lines = read_lines(path, 482)
    if len(lines) < 2:
        fault("a header and a trailer at least")
        return {}
    h = lines[0]
    const(h, 1, 15, "0" * 15, 1)
    const(h, 16, 23, "CADASTRO", 1)
    blanks(h, [(54, 482)], 1)
    data = col(h, 40, 47)
    out = {
        "convenio": digits(h, 24, 31, "agreement", 1),
        "processo": digits(h, 32, 39, "process", 1),
        "data_arquivo": data,
        "hora": col(h, 48, 53),
        "servants": [],
    }
    ddmmyyyy_or_blank(data[6:8] + data[4:6] + data[0:4], 1, 8, "file date (YYYYMMDD)", 1)
    for i, r in enumerate(lines[1:-1], 2):
        const(r, 1, 8, "00000000", i)
        for first, last, value in [(231, 233, "000"), (234, 242, "0" * 9), (332, 333, "00"), (374, 375, "00"),
                                   (376, 377, "00"), (437, 447, "0" * 11), (448, 462, "0" * 15),
                                   (475, 482, "0" * 8)]:
            const(r, first, last, value, i)
        blanks(r, gaps(482, CADASTRO_FIELDS), i)
        banco = col(r, 378, 380)
        tipo = col(r, 395, 396)
        if tipo != ("01" if banco == "037" else "04"):
            fault(f"record {i}: account kind {tipo!r} for bank {banco!r}")
        sexo = col(r, 331, 331)
        if sexo not in ("F", "M"):
            fault(f"record {i}: sex {sexo!r}")
        out["servants"].append({
            "matricula": col(r, 9, 14) + "-" + col(r, 15, 15),
            "cpf": digits(r, 16, 26, "CPF", i),
            "identidade": digits(r, 27, 41, "identity", i),
            "nome": col(r, 59, 98).rstrip(),
            "admissao": ddmmyyyy_or_blank(r, 99, 106, "admission", i),
            "endereco": col(r, 107, 136).rstrip(),
            "bairro": col(r, 167, 186).rstrip(),
            "numero": col(r, 187, 192).rstrip(),
            "cidade": col(r, 193, 217).rstrip(),
            "uf": col(r, 218, 219),
            "cep": digits(r, 220, 228, "CEP", i),
            "vinculo": col(r, 229, 230),
            "nascimento": ddmmyyyy_or_blank(r, 243, 250, "birth", i),
            "pai": col(r, 251, 290).rstrip(),
            "mae": col(r, 291, 330).rstrip(),
            "sexo": sexo,
            "banco": banco,
            "agencia": col(r, 381, 384),
            "conta": col(r, 385, 394),
            "tipo_conta": tipo,
        })
    t = lines[-1]
    n = len(lines)
    const(t, 1, 15, "9" * 15, n)
    blanks(t, [(22, 482)], n)
    out["registros"] = digits(t, 16, 21, "records", n)
    if out["registros"] != len(lines):
        fault(f"trailer: {out['registros']} records, the file has {len(lines)}")
    return out


# ---- Registration with spouse ----

CONJUGE_FIELDS = [(1, 1), (2, 8), (9, 9), (10, 18), (19, 22), (23, 24), (25, 25), (26, 26), (27, 96), (97, 136),
                  (137, 143), (164, 183), (184, 188), (189, 191), (192, 215), (216, 255), (256, 262), (283, 302),
                  (303, 307), (308, 310), (311, 315), (316, 323), (324, 353), (354, 355), (356, 356), (357, 396),
                  (397, 436), (437, 437), (438, 457), (458, 458), (459, 478), (479, 493), (494, 501), (502, 521),
                  (522, 561), (562, 601), (602, 616), (621, 660), (661, 665), (666, 668), (669, 708)]


def read_conjuge(path):
    lines = read_lines(path, 900)
    if not lines:
        fault("no header")
        return {}
    h = lines[0]
    const(h, 1, 1, "0", 1)
    blanks(h, [(14, 16), (102, 900)], 1)
    out = {
        "agencia": digits(h, 2, 5, "agency", 1),
        "conta": digits(h, 6, 12, "account", 1),
        "dv_conta": col(h, 13, 13),
        "empresa": col(h, 17, 86).rstrip(),
        "cgc": col(h, 87, 101).rstrip(),
        "servants": [],
    }
    for i, r in enumerate(lines[1:], 2):
        for first, last, value in [(1, 1, "1"), (19, 22, "0000"), (25, 26, "11"), (192, 215, "0" * 24),
                                   (311, 315, "00298"), (437, 437, "1"), (438, 457, "Brasileiro".ljust(20)),
                                   (459, 478, "RG".ljust(20))]:
            const(r, first, last, value, i)
        blanks(r, gaps(900, CONJUGE_FIELDS), i)
        marca = col(r, 458, 458)
        conjuge = col(r, 669, 708).rstrip()
        if marca not in ("1", "2") or (marca == "2") != bool(conjuge):
            fault(f"record {i}: spouse mark {marca!r} with spouse name {conjuge!r}")
        for a, b in [((97, 136), (216, 255)), ((137, 143), (256, 262)), ((164, 183), (283, 302)),
                     ((184, 188), (303, 307)), ((189, 191), (308, 310))]:
            if col(r, *a) != col(r, *b):
                fault(f"record {i}: the second address block differs in {b}")
        out["servants"].append({
            "matricula": digits(r, 2, 8, "registration", i),
            "dv_matricula": col(r, 9, 9),
            "cpf": col(r, 10, 18) + col(r, 23, 24),
            "nome": col(r, 27, 96).rstrip(),
            "endereco": col(r, 97, 136).rstrip(),
            "numero": col(r, 137, 143).rstrip(),
            "cep": col(r, 184, 188) + col(r, 189, 191),
            "nascimento": ddmmyyyy_or_blank(r, 316, 323, "birth", i),
            "sexo": col(r, 356, 356),
            "com_conjuge": marca,
            "identidade": col(r, 479, 493).rstrip(),
            "dtident": ddmmyyyy_or_blank(r, 494, 501, "issue date", i),
            "orgao": col(r, 502, 521).rstrip(),
            "funcao": col(r, 562, 601).rstrip(),
            "remuneracao": digits(r, 602, 616, "remuneration", i),
            "conjuge": conjuge,
        })
    return out


# ---- FPG registration ----

FPG_FIELDS = [(1, 1), (2, 2), (3, 17), (18, 18), (19, 53), (54, 64), (65, 79), (80, 82), (83, 86), (87, 95),
              (96, 96), (97, 97), (98, 101), (102, 107), (108, 108), (109, 111), (112, 112)]


def read_fpg(path):
    lines = read_lines(path, 130)
    if len(lines) < 2:
        fault("a header and a trailer at least")
        return {}
    h = lines[0]
    const(h, 1, 1, "1", 1)
    const(h, 8, 10, "FPG", 1)
    const(h, 11, 12, "21", 1)
    blanks(h, [(19, 130)], 1)
    ano, mes = digits(h, 13, 16, "year", 1), digits(h, 17, 18, "month", 1)
    if not 1 <= mes <= 12:
        fault(f"header: month {mes}")
    out = {"convenio": digits(h, 2, 7, "agreement", 1), "ano": ano, "mes": mes, "servants": []}
    for i, r in enumerate(lines[1:-1], 2):
        for first, last, value in [(1, 2, "21"), (80, 82, "035"), (97, 101, "10000"), (109, 112, "000N")]:
            const(r, first, last, value, i)
        blanks(r, gaps(130, FPG_FIELDS), i)
        out["servants"].append({
            "matricula": digits(r, 3, 17, "registration", i),
            "dv_matricula": col(r, 18, 18),
            "nome": col(r, 19, 53).rstrip(),
            "cpf": digits(r, 54, 64, "CPF", i),
            "funcao": col(r, 65, 79).rstrip(),
            "agencia": col(r, 83, 86),
            "conta": col(r, 87, 95),
            "dv_conta": col(r, 96, 96),
            "lotacao": col(r, 102, 107),
            "sistema": col(r, 108, 108),
        })
    t = lines[-1]
    n = len(lines)
    const(t, 1, 1, "9", n)
    blanks(t, [(8, 130)], n)
    out["servidores"] = digits(t, 2, 7, "servants", n)
    if out["servidores"] != len(out["servants"]):
        fault(f"trailer: {out['servidores']} servants, the file has {len(out['servants'])}")
    return out


def main():
    readers = {"mcif": read_mcif, "cadastro": read_cadastro, "conjuge": read_conjuge, "fpg": read_fpg}
    if len(sys.argv) != 3 or sys.argv[1] not in readers:
        print(__doc__, file=sys.stderr)
        return 2
    reader = readers[sys.argv[1]]
    out = reader(sys.argv[2])
    json.dump(out, sys.stdout, ensure_ascii=False)
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
