#!/usr/bin/python3
"""Reader of MANAD files, written from the register tables of the layout (blocks 0, I, K, L, 9; fields joined
by "|"), independent of the program's writer.

    manad_reader.py FILE        prints a JSON object with every register's fields, the count of each register
                                and, per servant, competence and payroll kind, the pay summary's total beside the
                                sum of its earning items (family allowance apart); exit status 1 and the faults on stderr when the file
                                breaks the layout.

Checked: CR LF line ends (Windows-1252), each line's field count for its register, the order of the blocks and
of the registers of block K, every count of block 9 (9900 per register, 9990, 9999), 0990, I990, K990 and
L990, dates DDMMYYYY that exist, amounts "0,00", indicators from their lists, every K300 under a K250 of its
servant and competence, every K250 servant in a K050, the check digits of the entity's CNPJ (0000), the
responsible's CNPJ (0100) and every servant's CPF and PIS/PASEP (K050).
"""
import datetime
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from digitos_verificadores import cnpj_ok, cpf_ok, pis_ok  # noqa: E402

# Register: number of fields after splitting on "|" (a final "|" gives an empty last field).
FIELDS = {
    "0000": 17, "0001": 2, "0100": 10, "0990": 2,
    "I001": 2, "I990": 2,
    "K001": 2, "K050": 15, "K100": 6, "K150": 5, "K250": 14, "K300": 11, "K990": 2,
    "L001": 2, "L990": 2,
    "9001": 2, "9900": 3, "9990": 2, "9999": 2,
}
ORDER = ["0000", "0001", "0100", "0990", "I001", "I990", "K001", "K050", "K100", "K150", "K250", "K300",
         "K990", "L001", "L990", "9001", "9900", "9990", "9999"]
SINGLE = {"0000", "0001", "0100", "0990", "I001", "I990", "K001", "K990", "L001", "L990", "9001", "9990", "9999"}
AMOUNT = re.compile(r"^-?\d+,\d\d$")


class Reader:
    def __init__(self, data):
        self.faults = []
        self.registers = {}
        self.lines = []
        if not data.endswith(b"\r\n"):
            self.fault(0, "the file does not end with CR LF")
        raw = data.split(b"\r\n")
        if raw and raw[-1] == b"":
            raw.pop()
        for n, r in enumerate(raw, 1):
            if b"\r" in r or b"\n" in r:
                self.fault(n, "a line break other than CR LF")
            self.lines.append(r.decode("cp1252"))

    def fault(self, n, text):
        self.faults.append("line %d: %s" % (n, text))

    def date(self, n, v, name, empty=False):
        if empty and v == "":
            return
        try:
            datetime.datetime.strptime(v, "%d%m%Y")
        except ValueError:
            self.fault(n, "%s not a date DDMMYYYY: %r" % (name, v))

    def amount(self, n, v, name):
        if not AMOUNT.match(v):
            self.fault(n, "%s not an amount 0,00: %r" % (name, v))
            return 0
        return int(v.replace(",", "").replace("-", "")) * (-1 if v.startswith("-") else 1)

    def read(self):
        last = -1
        for n, line in enumerate(self.lines, 1):
            f = line.split("|")
            reg = f[0]
            if reg not in FIELDS:
                self.fault(n, "unknown register %r" % reg)
                continue
            if len(f) != FIELDS[reg]:
                self.fault(n, "%s has %d fields instead of %d" % (reg, len(f), FIELDS[reg]))
                continue
            pos = ORDER.index(reg)
            if pos < last:
                self.fault(n, "%s out of order" % reg)
            last = pos
            self.registers.setdefault(reg, []).append((n, f))
        for reg in SINGLE:
            if len(self.registers.get(reg, [])) != 1:
                self.fault(0, "%s should appear once, appears %d times" % (reg, len(self.registers.get(reg, []))))
        if self.faults:
            return
        self.check()

    def one(self, reg):
        return self.registers[reg][0][1]

    def count(self, reg):
        return len(self.registers.get(reg, []))

    def check(self):
        h = self.one("0000")
        for i in (3, 4, 5, 9, 10):
            if h[i] != "":
                self.fault(1, "0000 field %d should be empty: %r" % (i + 1, h[i]))
        if not re.match(r"^\d{7}$", h[8]):
            self.fault(1, "0000 municipality code not 7 digits: %r" % h[8])
        if h[11] != "1" or h[14:] != ["003", "62", "2"]:
            self.fault(1, "0000 constants: %r" % h)
        self.date(1, h[12], "0000 start")
        self.date(1, h[13], "0000 end")
        start = datetime.datetime.strptime(h[12], "%d%m%Y").date()
        end = datetime.datetime.strptime(h[13], "%d%m%Y").date()
        if start.day != 1 or start > end:
            self.fault(1, "0000 period %s..%s" % (h[12], h[13]))
        nxt = end + datetime.timedelta(days=1)
        if nxt.day != 1:
            self.fault(1, "0000 end %s is not a month's last day" % h[13])
        r = self.one("0100")
        if r[4] != "" or r[6] != "":
            self.fault(3, "0100 empty fields: %r" % r)
        if r[3]:
            self.date(3, r[3], "0100 date")
        if not cnpj_ok(h[2]):
            self.fault(1, "0000 entity CNPJ %r has wrong check digits" % h[2])
        if not cnpj_ok(r[5]):
            self.fault(3, "0100 responsible CNPJ %r has wrong check digits" % r[5])
        consts = {"0001": "0", "0990": "4", "I001": "1", "I990": "2", "K001": "0", "L001": "1", "L990": "2",
                  "9001": "0"}
        for reg, v in consts.items():
            if self.one(reg)[1] != v:
                self.fault(0, "%s should be %r: %r" % (reg, v, self.one(reg)[1]))

        cnpj = h[2]
        servants = set()
        for n, f in self.registers.get("K050", []):
            if f[1] != cnpj or f[2] != h[12]:
                self.fault(n, "K050 CNPJ or date differ from 0000")
            self.date(n, f[8], "K050 birth", True)
            self.date(n, f[9], "K050 admission", True)
            self.date(n, f[10], "K050 termination", True)
            if (f[6], f[11]) not in {("21", "3"), ("19", "7"), ("20", "5"), ("01", "4"), ("12", "9")}:
                self.fault(n, "K050 category and indicator %r %r" % (f[6], f[11]))
            if f[12:] != ["", "", ""]:
                self.fault(n, "K050 last fields not empty")
            if not cpf_ok(f[4]):
                self.fault(n, "K050 CPF %r has wrong check digits" % f[4])
            if not pis_ok(f[5]):
                self.fault(n, "K050 PIS/PASEP %r has a wrong check digit" % f[5])
            servants.add(f[3])
        for n, f in self.registers.get("K100", []):
            if f[1] != h[12] or f[3] != cnpj or f[5] != "":
                self.fault(n, "K100 date, CNPJ or final field: %r" % f)
        items = set()
        for n, f in self.registers.get("K150", []):
            if f[1] != cnpj or f[2] != h[12]:
                self.fault(n, "K150 CNPJ or date differ from 0000")
            if f[3] in items:
                self.fault(n, "K150 item %s twice" % f[3])
            items.add(f[3])
        summaries = {}
        for n, f in self.registers.get("K250", []):
            if f[1] != cnpj or f[2] not in ("1", "2") or f[6] != "" or f[8] != "":
                self.fault(n, "K250 fields: %r" % f)
            if f[4] not in servants:
                self.fault(n, "K250 of a servant without K050: %s" % f[4])
            if not re.match(r"^(0[1-9]|1[0-2])\d{4}$", f[5]):
                self.fault(n, "K250 competence %r" % f[5])
            key = (f[4], f[5], f[2])
            if key in summaries:
                self.fault(n, "K250 twice for %r" % (key,))
            summaries[key] = {"servant": f[4], "competence": f[5], "kind": f[2], "department": f[3],
                              "cbo": f[7], "position": f[9], "dependants_ir": f[10], "dependants_sf": f[11],
                              "base": self.amount(n, f[12], "K250 base"),
                              "total": self.amount(n, f[13], "K250 total"), "earnings": 0, "deductions": 0,
                              "items": {}}
        for n, f in self.registers.get("K300", []):
            key = (f[4], f[5], f[2])
            if f[1] != cnpj:
                self.fault(n, "K300 CNPJ differs")
            if key not in summaries:
                self.fault(n, "K300 without its K250: %r" % (key,))
                continue
            s = summaries[key]
            if f[3] != s["department"]:
                self.fault(n, "K300 department differs from its K250")
            v = self.amount(n, f[7], "K300 amount")
            if f[8] not in ("P", "D") or f[9] not in ("1", "2", "3") or f[10] not in ("1", "2", "3", "4", "5", "8"):
                self.fault(n, "K300 indicators %r" % f[8:])
            if f[6] in s["items"]:
                self.fault(n, "K300 item %s twice in one summary" % f[6])
            s["items"][f[6]] = [v, f[8], f[9], f[10]]
            # Family allowance (social-security base 4) is paid beside the remuneration, not in it.
            if f[8] == "P" and f[10] != "4":
                s["earnings"] += v
            elif f[8] == "D":
                s["deductions"] += v

        # Block totals.
        k_lines = sum(self.count(r) for r in ORDER if r.startswith("K"))
        if int(self.one("K990")[1]) != k_lines:
            self.fault(0, "K990 %s but block K has %d lines" % (self.one("K990")[1], k_lines))
        nine = {}
        for n, f in self.registers.get("9900", []):
            if f[1] in nine:
                self.fault(n, "9900 of %s twice" % f[1])
            nine[f[1]] = int(f[2])
        for reg in ORDER + ["K200"]:
            if reg not in nine:
                self.fault(0, "no 9900 for %s" % reg)
            elif nine[reg] != self.count(reg):
                self.fault(0, "9900 of %s is %d, the file has %d" % (reg, nine[reg], self.count(reg)))
        block9 = self.count("9001") + self.count("9900") + self.count("9990") + self.count("9999")
        if int(self.one("9990")[1]) != block9:
            self.fault(0, "9990 %s but block 9 has %d lines" % (self.one("9990")[1], block9))
        if int(self.one("9999")[1]) != len(self.lines):
            self.fault(0, "9999 %s but the file has %d lines" % (self.one("9999")[1], len(self.lines)))
        self.summaries = list(summaries.values())

    def result(self):
        regs = {r: [f for _, f in self.registers.get(r, [])] for r in ORDER}
        counts = {r: self.count(r) for r in ORDER}
        return {"registers": regs, "counts": counts, "lines": len(self.lines),
                "summaries": getattr(self, "summaries", [])}


def main():
    with open(sys.argv[1], "rb") as f:
        r = Reader(f.read())
    r.read()
    print(json.dumps(r.result(), ensure_ascii=False, sort_keys=True))
    if r.faults:
        sys.stderr.write("\n".join(r.faults) + "\n")
        sys.exit(1)


if __name__ == "__main__":
    main()
