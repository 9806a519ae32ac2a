#!/usr/bin/python3
"""Reader of RAIS files, written from the record tables of the layout (record 0 the responsible party,
record 1 the establishment, records 2 the servants, record 9 the closing; 428 columns), independent of the
program's writer.

    rais_reader.py FILE         prints a JSON object with every field of every record; exit status 1 and the
                                faults on stderr when the file breaks the layout.

Checked: 428 characters + CR LF per line (Windows-1252), the sequence 1..n in columns 1-6, the record order
0, 1, 2 ..., 9, constants and blanks where the tables have them, digits in the numeric fields, dates that
exist, the closing record's count of records 2, the same entity CNPJ in every record, the check digits of
the entity's and the responsible's CNPJ and of every servant's PIS/PASEP and CPF (a CPF may be absent, blank or
zeros, when the work card is given).
"""
import datetime
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from digitos_verificadores import cnpj_ok, cpf_ok, pis_ok  # noqa: E402

LINE = 428

R0 = [("cnpj", 7, 20, "t"), (None, 21, 22, "00"), (None, 23, 23, "0"), (None, 24, 24, " "),
      ("responsible_cnpj", 25, 38, "n"), (None, 39, 39, "1"), ("company", 40, 79, "t"), ("street", 80, 119, "t"),
      ("number", 120, 125, "n"), ("complement", 126, 146, "t"), ("district", 147, 165, "t"),
      ("cep", 166, 173, "n"), ("municipality_code", 174, 180, "n"), ("municipality", 181, 210, "t"),
      ("uf", 211, 212, "t"), ("ddd", 213, 214, "n"), ("phone", 215, 222, "n"), (None, 223, 223, " "),
      (None, 224, 231, "00000000"), ("date", 232, 239, "d"), ("email", 240, 284, "t"), ("contact", 285, 336, "t"),
      (None, 337, 339, "G12"), (None, 340, 356, " " * 17), (None, 357, 360, "0428"),
      (None, 361, 371, "0" * 11), (None, 372, 383, "0" * 12), (None, 384, 391, "0" * 8),
      (None, 392, 428, " " * 37)]

R1 = [("cnpj", 7, 20, "t"), (None, 21, 22, "00"), (None, 23, 23, "1"), ("name", 24, 75, "t"),
      ("street", 76, 115, "t"), ("number", 116, 121, "t"), ("complement", 122, 142, "t"),
      ("district", 143, 161, "t"), ("cep", 162, 169, "n"), ("municipality_code", 170, 176, "n"),
      ("municipality", 177, 206, "t"), ("uf", 207, 208, "t"), ("ddd", 209, 210, "n"), ("phone", 211, 218, "n"),
      (None, 219, 219, "1"), (None, 220, 220, "0"), (None, 221, 222, "00"), (None, 223, 234, "0" * 12),
      ("year", 235, 238, "n"), (None, 239, 239, " "), (None, 240, 247, "0" * 8), (None, 248, 428, " " * 181)]

MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"]
R2 = [("cnpj", 7, 20, "t"), ("prefix", 21, 22, "n"), ("kind", 23, 23, "n"), ("pis", 24, 34, "t"),
      ("name", 35, 86, "t"), ("birth", 87, 94, "d"), ("cpf", 95, 105, "t"), (None, 106, 106, " "),
      ("ctps_number", 107, 114, "n"), ("ctps_series", 115, 119, "n"), ("admission", 120, 127, "d"),
      ("admission_kind", 128, 128, "n"), ("salary", 129, 137, "n"), (None, 138, 140, "   "),
      (None, 141, 141, "1"), ("hours", 142, 143, "t"), ("bond", 144, 145, "n"), ("termination_code", 146, 147, "t"),
      ("termination_date", 148, 151, "t")]
for i, m in enumerate(MONTHS):
    R2 += [("remuneration_" + m, 152 + 12 * i, 160 + 12 * i, "n"), (None, 161 + 12 * i, 163 + 12 * i, "   ")]
R2 += [("advance_13", 296, 304, "n"), (None, 305, 307, "   "), ("advance_13_month", 308, 309, "n"),
       ("final_13", 310, 318, "n"), (None, 319, 321, "   "), ("final_13_month", 322, 323, "n"),
       ("notice", 324, 332, "n"), (None, 333, 335, "   "), ("disability", 336, 336, "n"),
       ("disability_kind", 337, 337, "n"), (None, 338, 370, "0" * 33), ("vacation_comp", 371, 378, "n"),
       ("hour_bank", 379, 386, "n"), (None, 387, 388, "00"), ("dissidio", 389, 396, "n"), (None, 397, 398, "00"),
       ("bonus", 399, 406, "n"), (None, 407, 408, "00"), ("fine", 409, 416, "n"), ("company_info", 417, 428, "t")]

R9 = [("cnpj", 7, 20, "t"), (None, 21, 22, "00"), (None, 23, 23, "9"), (None, 24, 29, "000001"),
      ("records_2", 30, 35, "n"), (None, 36, 428, " " * 393)]


class Reader:
    def __init__(self, data):
        self.faults = []
        self.lines = []
        if not data.endswith(b"\r\n"):
            self.fault(0, "the file does not end with CR LF")
        raw = data.split(b"\r\n")
        if raw and raw[-1] == b"":
            raw.pop()
        for n, r in enumerate(raw, 1):
            if b"\r" in r or b"\n" in r:
                self.fault(n, "a line break other than CR LF")
            if len(r) != LINE:
                self.fault(n, "length %d instead of %d" % (len(r), LINE))
            self.lines.append(r.decode("cp1252").ljust(LINE))

    def fault(self, n, text):
        self.faults.append("line %d: %s" % (n, text))

    def decode(self, n, line, table):
        out = {}
        for name, first, last, kind in table:
            v = line[first - 1:last]
            if name is None:
                if v != kind:
                    self.fault(n, "columns %d-%d should be %r: %r" % (first, last, kind, v))
                continue
            if kind == "n":
                if not v.isdigit():
                    self.fault(n, "%s (%d-%d) not digits: %r" % (name, first, last, v))
                out[name] = v
            elif kind == "d":
                if v.strip():
                    try:
                        datetime.datetime.strptime(v, "%d%m%Y")
                    except ValueError:
                        self.fault(n, "%s (%d-%d) not a date DDMMYYYY: %r" % (name, first, last, v))
                out[name] = v.strip()
            else:
                out[name] = v.rstrip()
        return out

    def read(self):
        result = {"responsible": None, "establishment": None, "servants": [], "closing": None}
        kinds = []
        for n, line in enumerate(self.lines, 1):
            seq = line[0:6]
            if seq != "%06d" % n:
                self.fault(n, "sequence %r instead of %06d" % (seq, n))
            kinds.append(line[22])
        expected = ["0", "1"] + ["2"] * max(0, len(self.lines) - 3) + ["9"]
        if kinds != expected:
            self.fault(0, "record order %s" % "".join(kinds))
            return result
        result["responsible"] = self.decode(1, self.lines[0], R0)
        result["establishment"] = self.decode(2, self.lines[1], R1)
        for n in range(3, len(self.lines)):
            result["servants"].append(self.decode(n, self.lines[n - 1], R2))
        result["closing"] = self.decode(len(self.lines), self.lines[-1], R9)
        if int(result["closing"]["records_2"] or 0) != len(result["servants"]):
            self.fault(len(self.lines), "closing counts %s records 2, the file has %d"
                       % (result["closing"]["records_2"], len(result["servants"])))
        cnpj = result["responsible"]["cnpj"]
        for r in [result["establishment"], result["closing"]] + result["servants"]:
            if r["cnpj"] != cnpj:
                self.fault(0, "a record's entity CNPJ %r differs from %r" % (r["cnpj"], cnpj))
        if not cnpj_ok(cnpj):
            self.fault(1, "the entity's CNPJ %r has wrong check digits" % cnpj)
        if not cnpj_ok(result["responsible"]["responsible_cnpj"]):
            self.fault(1, "the responsible's CNPJ %r has wrong check digits" % result["responsible"]["responsible_cnpj"])
        for n, s in enumerate(result["servants"], 3):
            if not pis_ok(s["pis"]):
                self.fault(n, "PIS/PASEP %r has a wrong check digit" % s["pis"])
            if s["cpf"].strip("0 ") and not cpf_ok(s["cpf"]):
                self.fault(n, "CPF %r has wrong check digits" % s["cpf"])
        return result


def main():
    with open(sys.argv[1], "rb") as f:
        r = Reader(f.read())
    result = r.read()
    print(json.dumps(result, ensure_ascii=False, sort_keys=True))
    if r.faults:
        sys.stderr.write("\n".join(r.faults) + "\n")
        sys.exit(1)


if __name__ == "__main__":
    main()
