#!/usr/bin/python3
"""Reader of SEFIP import files, written from the record tables of the layout (header 00, company 10,
worker 30, movement 32, trailer 90), independent of the program's writer.

    sefip_reader.py FILE        prints a JSON object with every field of every record; exit status 1 and
                                the faults on stderr when the file breaks the layout.

Checked: 360 characters + CR LF per line (Windows-1252), "*" in column 360, the record order 00, 10,
30 ..., 90 with a 32 only right after the 30 of the same worker, the records 30 in the order PIS/PASEP,
admission date, category, digits in every numeric field, blanks and constants where the tables have them,
dates that exist, text fields of A-Z, 0-9 and single blanks only.
"""
import datetime
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from digitos_verificadores import cnpj_ok, pis_ok  # noqa: E402

LINE = 360
TEXT = re.compile(r"^([A-Z0-9]+( [A-Z0-9]+)*)? *$")
LETTERS = re.compile(r"^([A-Z]+( [A-Z]+)*)? *$")


def field(line, first, last):
    """Columns first..last, 1-based and inclusive, as the layout tables give them."""
    return line[first - 1:last]


class Reader:
    def __init__(self, data):
        self.faults = []
        self.records = []
        if not data.endswith(b"\r\n"):
            self.fault(0, "the file does not end with CR LF")
        raw_lines = data.split(b"\r\n")
        if raw_lines and raw_lines[-1] == b"":
            raw_lines.pop()
        for n, raw in enumerate(raw_lines, 1):
            if b"\r" in raw or b"\n" in raw:
                self.fault(n, "a line break other than CR LF")
            if len(raw) != LINE:
                self.fault(n, "length %d instead of %d" % (len(raw), LINE))
            self.records.append(raw.decode("cp1252").ljust(LINE))

    def fault(self, n, text):
        self.faults.append("line %d: %s" % (n, text))

    # Field kinds of the tables.
    def digits(self, n, line, first, last, name):
        v = field(line, first, last)
        if not v.isdigit() or len(v) != last - first + 1:
            self.fault(n, "%s (%d-%d) not digits: %r" % (name, first, last, v))
            return 0
        return int(v)

    def digits_or_blank(self, n, line, first, last, name):
        if not field(line, first, last).strip():
            return None
        return self.digits(n, line, first, last, name)

    def const(self, n, line, first, last, value, name):
        v = field(line, first, last)
        if v != value:
            self.fault(n, "%s (%d-%d) should be %r: %r" % (name, first, last, value, v))

    def blank(self, n, line, first, last, name):
        self.const(n, line, first, last, " " * (last - first + 1), name)

    def text(self, n, line, first, last, name):
        v = field(line, first, last)
        if not TEXT.match(v):
            self.fault(n, "%s (%d-%d) holds more than A-Z, 0-9 and single blanks: %r" % (name, first, last, v))
        return v.rstrip()

    def letters(self, n, line, first, last, name):
        # Names of people and the contact: letters and single blanks only.
        v = field(line, first, last)
        if not LETTERS.match(v):
            self.fault(n, "%s (%d-%d) holds more than A-Z and single blanks: %r" % (name, first, last, v))
        return v.rstrip()

    def date(self, n, line, first, name):
        v = field(line, first, first + 7)
        if not v.strip():
            return None
        try:
            datetime.datetime.strptime(v, "%d%m%Y")
        except ValueError:
            self.fault(n, "%s (%d-%d) not a date DDMMYYYY: %r" % (name, first, first + 7, v))
        return v

    def one_of(self, n, line, first, last, values, name):
        v = field(line, first, last)
        if v not in values:
            self.fault(n, "%s (%d-%d) not one of %r: %r" % (name, first, last, values, v))
        return v.strip()

    # Records.
    def cnpj(self, n, l, first, name):
        if not cnpj_ok(field(l, first, first + 13)):
            self.fault(n, "%s (%d-%d) is no valid CNPJ: %r" % (name, first, first + 13, field(l, first, first + 13)))

    def header(self, n, l):
        self.cnpj(n, l, 56, "CNPJ")
        self.cnpj(n, l, 328, "supplier's CNPJ")
        self.blank(n, l, 3, 53, "blanks")
        self.const(n, l, 54, 54, "1", "kind of registration")
        self.const(n, l, 55, 55, "1", "kind of sender")
        h = {
            "cnpj": field(l, 56, 69),
            "name": self.text(n, l, 70, 99, "name"),
            "contact": self.letters(n, l, 100, 119, "contact"),
            "address": self.text(n, l, 120, 169, "address"),
            "district": self.text(n, l, 170, 189, "district"),
            "cep": field(l, 190, 197),
            "city": self.text(n, l, 198, 217, "city"),
            "uf": self.text(n, l, 218, 219, "uf"),
            "phone": self.digits_or_blank(n, l, 220, 231, "phone"),
            "competence": field(l, 292, 297),
            "collection_code": field(l, 298, 300),
            "fgts_indicator": self.one_of(n, l, 301, 301, [" ", "1", "2"], "FGTS indicator"),
            "modality": self.one_of(n, l, 302, 302, [" ", "1", "9"], "modality"),
            "fgts_date": self.date(n, l, 303, "FGTS collection date"),
            "inss_indicator": self.one_of(n, l, 311, 311, ["1", "2"], "social-security indicator"),
            "inss_date": self.date(n, l, 312, "social-security collection date"),
            "supplier_cnpj": field(l, 328, 341),
        }
        self.digits(n, l, 56, 69, "CNPJ")
        self.digits(n, l, 190, 197, "CEP")
        self.blank(n, l, 232, 291, "blanks")
        self.digits(n, l, 292, 297, "competence")
        month = int(h["competence"][4:]) if h["competence"].isdigit() else 0
        if not 1 <= month <= 13:
            self.fault(n, "competence month %r" % h["competence"])
        self.digits(n, l, 298, 300, "collection code")
        # The federal program's rules on the collection dates.
        if (h["fgts_indicator"] != "2" or month == 13) and h["fgts_date"] is not None:
            self.fault(n, "FGTS collection date without a late collection")
        if h["inss_indicator"] != "2" and h["inss_date"] is not None:
            self.fault(n, "social-security collection date without a late collection")
        if month == 13 and h["fgts_indicator"]:
            self.fault(n, "FGTS indicator in the 13th-salary competence")
        self.blank(n, l, 320, 326, "blanks")
        self.const(n, l, 327, 327, "1", "kind of supplier registration")
        self.digits(n, l, 328, 341, "supplier CNPJ")
        self.blank(n, l, 342, 359, "blanks")
        return h

    def company(self, n, l):
        self.cnpj(n, l, 4, "CNPJ")
        self.const(n, l, 3, 3, "1", "kind of registration")
        self.const(n, l, 18, 53, "0" * 36, "zeros")
        self.const(n, l, 206, 206, "N", "address change")
        self.const(n, l, 214, 214, "N", "CNAE change")
        self.const(n, l, 217, 217, "0", "FAP/centralisation")
        self.const(n, l, 218, 218, "1", "SIMPLES")
        self.const(n, l, 222, 225, "0000", "third parties")
        self.blank(n, l, 230, 234, "blanks")
        self.const(n, l, 265, 279, "0" * 15, "zeros")
        self.const(n, l, 280, 280, "0", "zero")
        self.const(n, l, 281, 294, "0" * 14, "zeros")
        self.blank(n, l, 295, 310, "blanks")
        self.const(n, l, 311, 355, "0" * 45, "zeros")
        self.blank(n, l, 356, 359, "blanks")
        return {
            "cnpj": "%014d" % self.digits(n, l, 4, 17, "CNPJ"),
            "name": self.text(n, l, 54, 93, "name"),
            "address": self.text(n, l, 94, 143, "address"),
            "district": self.text(n, l, 144, 163, "district"),
            "cep": "%08d" % self.digits(n, l, 164, 171, "CEP"),
            "city": self.text(n, l, 172, 191, "city"),
            "uf": self.text(n, l, 192, 193, "uf"),
            "phone": self.digits(n, l, 194, 205, "phone"),
            "cnae": self.digits(n, l, 207, 213, "CNAE"),
            "rat": field(l, 215, 216).strip(),
            "fpas": self.digits(n, l, 219, 221, "FPAS"),
            "gps": self.digits(n, l, 226, 229, "GPS code"),
            "family_allowance": self.digits(n, l, 235, 249, "family allowance"),
            "maternity": self.digits(n, l, 250, 264, "maternity pay"),
        }

    def worker(self, n, l):
        self.cnpj(n, l, 4, "CNPJ")
        if not pis_ok(field(l, 33, 43)):
            self.fault(n, "PIS/PASEP (33-43) is no valid PIS: %r" % field(l, 33, 43))
        self.const(n, l, 3, 3, "1", "kind of registration")
        self.blank(n, l, 18, 32, "blanks")
        self.blank(n, l, 198, 199, "blanks")
        self.const(n, l, 217, 231, "0" * 15, "zeros")
        self.const(n, l, 247, 261, "0" * 15, "zeros")
        self.blank(n, l, 262, 359, "blanks")
        category = field(l, 52, 53)
        if not category.isdigit():
            self.fault(n, "category (52-53) not digits: %r" % category)
        return {
            "cnpj": "%014d" % self.digits(n, l, 4, 17, "CNPJ"),
            "pis": field(l, 33, 43),
            "admission": self.date(n, l, 44, "admission"),
            "category": category,
            "name": self.letters(n, l, 54, 123, "name"),
            "registration": self.digits_or_blank(n, l, 124, 134, "registration"),
            "ctps": self.digits_or_blank(n, l, 135, 141, "CTPS"),
            "ctps_series": self.digits_or_blank(n, l, 142, 146, "CTPS series"),
            "option": self.date(n, l, 147, "option date"),
            "birth": self.date(n, l, 155, "birth date"),
            "cbo": field(l, 163, 167),
            "remuneration": self.digits(n, l, 168, 182, "remuneration"),
            "remuneration_13": self.digits(n, l, 183, 197, "13th remuneration"),
            "occurrence": self.one_of(n, l, 200, 201, ["  ", "05"], "occurrence"),
            "discount": self.digits(n, l, 202, 216, "amount discounted"),
            "base_13": self.digits(n, l, 232, 246, "13th base"),
        }

    def movement(self, n, l):
        self.cnpj(n, l, 4, "CNPJ")
        self.const(n, l, 3, 3, "1", "kind of registration")
        self.blank(n, l, 18, 32, "blanks")
        self.const(n, l, 134, 134, "N", "FGTS indicator")
        self.blank(n, l, 135, 359, "blanks")
        return {
            "cnpj": "%014d" % self.digits(n, l, 4, 17, "CNPJ"),
            "pis": field(l, 33, 43),
            "admission": self.date(n, l, 44, "admission"),
            "category": field(l, 52, 53),
            "name": self.letters(n, l, 54, 123, "name"),
            "code": field(l, 124, 125),
            "date": self.date(n, l, 126, "movement date"),
        }

    def read(self):
        out = {"header": None, "company": None, "workers": [], "movements": [], "counts": {}}
        kinds = []
        last_worker = None
        for n, l in enumerate(self.records, 1):
            kind = l[:2]
            kinds.append(kind)
            out["counts"][kind] = out["counts"].get(kind, 0) + 1
            if l[359] != "*":
                self.fault(n, "column 360 is not '*'")
            if kind == "00":
                if n != 1:
                    self.fault(n, "record 00 not first")
                out["header"] = self.header(n, l)
            elif kind == "10":
                if kinds[:-1] != ["00"]:
                    self.fault(n, "record 10 not right after 00")
                out["company"] = self.company(n, l)
            elif kind == "30":
                if not kinds[:-1] or kinds[-2] not in ("10", "30", "32"):
                    self.fault(n, "record 30 out of order")
                w = self.worker(n, l)
                key = (w["pis"], (w["admission"] or "")[4:] + (w["admission"] or "")[2:4] + (w["admission"] or "")[:2],
                       w["category"])
                if last_worker is not None and key < last_worker:
                    self.fault(n, "records 30 not in the order PIS, admission date, category")
                last_worker = key
                out["workers"].append(w)
            elif kind == "32":
                m = self.movement(n, l)
                if len(kinds) < 2 or kinds[-2] != "30" or out["workers"][-1]["pis"] != m["pis"]:
                    self.fault(n, "record 32 not right after its worker's 30")
                out["movements"].append(m)
            elif kind == "90":
                if n != len(self.records):
                    self.fault(n, "record 90 not last")
                self.const(n, l, 3, 53, "9" * 51, "nines")
                self.blank(n, l, 54, 359, "blanks")
            else:
                self.fault(n, "unknown record %r" % kind)
        if not kinds or kinds[0] != "00" or kinds[-1] != "90":
            self.fault(0, "the file does not run from 00 to 90")
        return out


def main():
    with open(sys.argv[1], "rb") as f:
        r = Reader(f.read())
    out = r.read()
    print(json.dumps(out, ensure_ascii=False, indent=1))
    if r.faults:
        sys.stderr.write("\n".join(r.faults) + "\n")
        sys.exit(1)


if __name__ == "__main__":
    main()
