#!/usr/bin/python3
"""Reader of FEBRABAN CNAB 240 salary-credit remittances, written from the record tables of the layout
(file header 0, batch header 1, detail segments A and B 3, batch trailer 5, file trailer 9), independent of
the program's writer.

    cnab240_reader.py FILE [--resumo]   prints a JSON summary (with --resumo the batches and counts, not
                                        every detail); exit status 1 and the faults on stderr when the file
                                        breaks the layout.

Checked: 240 characters + CR LF per line (Windows-1252), record order 0, then batches 1, 3..., 5, then 9,
lot numbers 1, 2, ..., the detail sequence from 1 in each batch, the company CNPJ's and each servant's CPF's
check digits, no servant credited to bank, agency or account zero, segment B right after its A (banks 104 and 399), the batch count and the sum of the
segment A amounts in the batch trailer, the file trailer's counts, dates that exist, times that exist, and
digits in every numeric field.
"""
import datetime
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from digitos_verificadores import cnpj_ok, cpf_ok  # noqa: E402

LINE = 240


def field(line, first, last):
    """Columns first..last, 1-based and inclusive, as the layout tables give them."""
    return line[first - 1:last]


class Reader:
    def __init__(self, data, summary_only=False):
        self.summary_only = summary_only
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
            text = raw.decode("cp1252")
            if len(raw) != LINE:
                self.fault(n, "length %d instead of %d" % (len(raw), LINE))
            self.records.append(text.ljust(LINE))

    def fault(self, n, text):
        self.faults.append("line %d: %s" % (n, text))

    def digits(self, n, line, first, last, name):
        v = field(line, first, last)
        if not v.isdigit() or len(v) != last - first + 1:
            self.fault(n, "%s (%d-%d) not digits: %r" % (name, first, last, v))
            return 0
        return int(v)

    def blank(self, n, line, first, last, name):
        v = field(line, first, last)
        if v.strip():
            self.fault(n, "%s (%d-%d) should be blank: %r" % (name, first, last, v))

    def date(self, n, line, first, name):
        v = field(line, first, first + 7)
        try:
            datetime.datetime.strptime(v, "%d%m%Y")
        except ValueError:
            self.fault(n, "%s (%d-%d) is no date DDMMYYYY: %r" % (name, first, first + 7, v))
        return v

    def time(self, n, line, first, name):
        v = field(line, first, first + 5)
        try:
            datetime.datetime.strptime(v, "%H%M%S")
        except ValueError:
            self.fault(n, "%s (%d-%d) is no time HHMMSS: %r" % (name, first, first + 5, v))

    def cnpj(self, n, line, first, name):
        v = field(line, first, first + 13)
        if not cnpj_ok(v):
            self.fault(n, "%s (%d-%d) is no valid CNPJ: %r" % (name, first, first + 13, v))

    def batch(self, out, lot, hsbc, at, details):
        r = self.records
        lot_text = "%04d" % lot
        b = r[at]
        n = at + 1
        if field(b, 4, 7) != lot_text:
            self.fault(n, "batch header lot %r instead of %s" % (field(b, 4, 7), lot_text))
        if field(b, 9, 16) != "C3001030":
            self.fault(n, "operation/service/form/version %r instead of C 30 01 030" % field(b, 9, 16))
        self.cnpj(n, b, 19, "company CNPJ")
        self.digits(n, b, 53, 57, "agency")
        self.digits(n, b, 59, 70, "account")
        self.digits(n, b, 173, 177, "number")
        self.digits(n, b, 213, 220, "CEP")
        header = {
            "cnpj": field(b, 19, 32), "company": field(b, 73, 102).rstrip(), "address": field(b, 143, 172).rstrip(),
            "city": field(b, 193, 212).rstrip(), "cep": field(b, 213, 220), "uf": field(b, 221, 222),
        }
        if lot == 1:
            out["batch"] = header
        elif header != out["batch"]:
            self.fault(n, "batch header %d differs from the first one" % lot)

        total = 0
        expected_seq = 1
        i = 0
        while i < len(details):
            n = at + i + 2
            d = details[i]
            if field(d, 4, 7) != lot_text:
                self.fault(n, "detail lot %r instead of %s" % (field(d, 4, 7), lot_text))
            seq = self.digits(n, d, 9, 13, "sequence")
            if seq != expected_seq:
                self.fault(n, "sequence %d instead of %d" % (seq, expected_seq))
            expected_seq += 1
            segment = field(d, 14, 14)
            if segment != "A":
                self.fault(n, "segment %r where an A belongs" % segment)
                i += 1
                continue
            self.digits(n, d, 15, 17, "movement/instruction")
            if not hsbc:
                self.digits(n, d, 18, 20, "clearing code")
            self.digits(n, d, 21, 23, "servant's bank")
            self.digits(n, d, 24, 28, "servant's agency")
            self.digits(n, d, 30, 41, "servant's account")
            for first, last, name in ((21, 23, "servant's bank"), (24, 28, "servant's agency"),
                                      (30, 41, "servant's account")):
                if field(d, first, last).strip("0") == "":
                    self.fault(n, "%s (%d-%d) is zero: nobody is credited there" % (name, first, last))
            pay_date = self.date(n, d, 94, "payment date")
            if hsbc:
                self.blank(n, d, 120, 121, "amount head")
                cents = self.digits(n, d, 122, 134, "amount")
            else:
                self.digits(n, d, 105, 119, "currency quantity")
                cents = self.digits(n, d, 120, 134, "amount")
            self.digits(n, d, 155, 162, "real date")
            self.digits(n, d, 163, 177, "real amount")
            total += cents
            detail = {
                "bank": field(d, 21, 23), "agency": field(d, 24, 28), "agency_digit": field(d, 29, 29),
                "account": field(d, 30, 41), "account_digit": field(d, 42, 42), "name": field(d, 44, 73).rstrip(),
                "reference": field(d, 74, 93).rstrip(), "payment_date": pay_date,
                "currency": field(d, 102, 104).rstrip(), "cents": cents, "purpose": field(d, 218, 219),
            }
            i += 1
            if i < len(details) and field(details[i], 14, 14) == "B":
                n = at + i + 2
                e = details[i]
                if field(e, 4, 7) != lot_text:
                    self.fault(n, "detail lot %r instead of %s" % (field(e, 4, 7), lot_text))
                seq = self.digits(n, e, 9, 13, "sequence")
                if seq != expected_seq:
                    self.fault(n, "sequence %d instead of %d" % (seq, expected_seq))
                expected_seq += 1
                if field(e, 18, 18) != "1":
                    self.fault(n, "inscription type %r" % field(e, 18, 18))
                detail["cpf"] = self.digits(n, e, 19, 32, "CPF")
                if not cpf_ok(field(e, 22, 32)) or field(e, 19, 21) != "000":
                    self.fault(n, "CPF (19-32) is no valid CPF: %r" % field(e, 19, 32))
                detail["street"] = field(e, 33, 62).rstrip()
                detail["house"] = self.digits(n, e, 63, 67, "house number")
                detail["district"] = field(e, 83, 97).rstrip()
                detail["city"] = field(e, 98, 117).rstrip()
                detail["cep"] = self.digits(n, e, 118, 125, "CEP")
                detail["uf"] = field(e, 126, 127)
                self.date(n, e, 128, "due date")
                for first in (136, 151, 166, 181, 196):
                    self.digits(n, e, first, first + 14, "amount")
                i += 1
            out["details_count"] += 1
            out["with_b"] += "cpf" in detail
            if not self.summary_only:
                out["details"].append(detail)

        # Batch trailer.
        n = at + len(details) + 2
        t = r[at + len(details) + 1]
        if field(t, 4, 7) != lot_text:
            self.fault(n, "batch trailer lot %r instead of %s" % (field(t, 4, 7), lot_text))
        count = self.digits(n, t, 18, 23, "batch record count")
        if count != len(details) + 2:
            self.fault(n, "batch record count %d instead of %d" % (count, len(details) + 2))
        # Bank 399 writes the sum right-aligned in 27-41; the others in 24-41.
        if hsbc and field(t, 24, 26).strip() == "":
            batch_total = self.digits(n, t, 27, 41, "sum of amounts")
        else:
            batch_total = self.digits(n, t, 24, 41, "sum of amounts")
            self.digits(n, t, 42, 59, "sum of currency quantities")
            self.digits(n, t, 60, 65, "debit notice number")
        if batch_total != total:
            self.fault(n, "sum of amounts %d, segment A amounts add up to %d" % (batch_total, total))
        out["batches"].append({"lot": lot, "records": count, "total": batch_total, "last_sequence": expected_seq - 1})

    def read(self):
        r = self.records
        out = {"bank": "", "records": len(r), "details": [], "details_count": 0, "with_b": 0, "batch_total": 0, "header": {}, "batch": {}}
        if len(r) < 4:
            self.fault(len(r), "fewer than four records (file header, batch header, trailers)")
            return out
        kinds = "".join(line[7] for line in r)
        if kinds[0] != "0" or kinds[-1] != "9":
            self.fault(0, "record order %r instead of 0 (1 3... 5)... 9" % kinds[:8])
        bank = field(r[0], 1, 3)
        out["bank"] = bank
        hsbc = bank == "399"
        # Every record carries the same bank.
        for n, line in enumerate(r, 1):
            if field(line, 1, 3) != bank:
                self.fault(n, "bank %r differs from the file header's %r" % (field(line, 1, 3), bank))

        # File header.
        h = r[0]
        self.digits(1, h, 1, 3, "bank code")
        if field(h, 4, 7) != "0000":
            self.fault(1, "file header lot %r" % field(h, 4, 7))
        if field(h, 18, 18) != "2":
            self.fault(1, "inscription type %r" % field(h, 18, 18))
        self.cnpj(1, h, 19, "company CNPJ")
        self.digits(1, h, 53, 57, "agency")
        self.digits(1, h, 59, 70, "account")
        if field(h, 143, 143) != "1":
            self.fault(1, "remittance code %r" % field(h, 143, 143))
        out["header"] = {
            "cnpj": field(h, 19, 32), "agreement": field(h, 33, 52), "agency": field(h, 53, 57),
            "agency_digit": field(h, 58, 58), "account": field(h, 59, 70), "account_digit": field(h, 71, 71),
            "company": field(h, 73, 102).rstrip(), "bank_name": field(h, 103, 132).rstrip(),
            "date": self.date(1, h, 144, "file date"), "sequence": self.digits(1, h, 158, 163, "file sequence"),
            "version": field(h, 164, 166), "density": field(h, 167, 171),
        }
        self.time(1, h, 152, "generation time")
        if field(h, 164, 166) != ("020" if hsbc else "050"):
            self.fault(1, "layout version %r" % field(h, 164, 166))
        if field(h, 167, 171) != "01600":
            self.fault(1, "density %r" % field(h, 167, 171))

        # Batches: a header 1, details 3 numbered from 1 within the batch (at most 99,999), a trailer 5.
        out["batches"] = []
        i = 1
        lot = 0
        while i < len(r) - 1:
            lot += 1
            first = i
            if kinds[i] != "1":
                self.fault(i + 1, "record kind %r where batch header %d belongs" % (kinds[i], lot))
                break
            j = i + 1
            while j < len(r) - 1 and kinds[j] == "3":
                j += 1
            if j >= len(r) - 1 or kinds[j] != "5":
                self.fault(j + 1, "batch %d has no trailer" % lot)
                break
            self.batch(out, lot, hsbc, first, r[first + 1:j])
            i = j + 1
        if not out["batches"]:
            self.fault(0, "no batch")
        if bank in ("104", "399"):
            if out["with_b"] != out["details_count"]:
                self.fault(0, "bank %s needs a segment B after every segment A" % bank)
        elif out["with_b"]:
            self.fault(0, "bank %s writes no segment B" % bank)
        out["batch_total"] = sum(b["total"] for b in out["batches"])

        # File trailer.
        n = len(r)
        f = r[-1]
        if field(f, 4, 7) != "9999":
            self.fault(n, "file trailer lot %r" % field(f, 4, 7))
        if self.digits(n, f, 18, 23, "batches") != len(out["batches"]):
            self.fault(n, "batches %r, the file holds %d" % (field(f, 18, 23), len(out["batches"])))
        records = self.digits(n, f, 24, 29, "records")
        if records != len(r):
            self.fault(n, "records %d, the file holds %d" % (records, len(r)))
        self.digits(n, f, 30, 35, "accounts")
        return out


def main():
    summary_only = "--resumo" in sys.argv[2:]
    with open(sys.argv[1], "rb") as fh:
        reader = Reader(fh.read(), summary_only)
    out = reader.read()
    print(json.dumps(out, ensure_ascii=False, sort_keys=True))
    if reader.faults:
        sys.stderr.write("\n".join(reader.faults) + "\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
