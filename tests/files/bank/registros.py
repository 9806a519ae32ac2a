"""What the readers of the banks' fixed-width files share: the fault list, column access (1-based, inclusive)
and the checks of a record's digits, constants, blanks and dates, and the reading of a file's records."""
import datetime

faults = []


def fault(text):
    faults.append(text)


def col(line, first, last):
    return line[first - 1:last]


def digits(line, first, last, what, n):
    v = col(line, first, last)
    if not v.isdigit():
        fault(f"record {n}: {what} ({first}-{last}) not digits: {v!r}")
        return 0
    return int(v)


def const(line, first, last, value, n):
    v = col(line, first, last)
    if v != value:
        fault(f"record {n}: columns {first}-{last} are {v!r}, expected {value!r}")


def blank(line, first, last, n):
    v = col(line, first, last)
    if v.strip():
        fault(f"record {n}: columns {first}-{last} should be blank: {v!r}")


def blanks(line, ranges, n):
    for first, last in ranges:
        blank(line, first, last, n)


def date_ddmmyyyy(v):
    try:
        datetime.date(int(v[4:8]), int(v[2:4]), int(v[0:2]))
        return True
    except ValueError:
        return False


def date_yyyymmdd(v):
    try:
        datetime.date(int(v[0:4]), int(v[4:6]), int(v[6:8]))
        return True
    except ValueError:
        return False


def read_lines(path, width):
    """The file's records, Windows-1252 text each ended by CR LF; a record of another width is a fault (and is
    padded, so that the checks of its columns still run)."""
    data = open(path, "rb").read()
    if data and not data.endswith(b"\r\n"):
        fault("file does not end with CR LF")
    raw = data.split(b"\r\n")
    if raw and raw[-1] == b"":
        raw = raw[:-1]
    lines = []
    for n, r in enumerate(raw, 1):
        if b"\n" in r or b"\r" in r:
            fault(f"record {n}: a bare line break")
        t = r.decode("cp1252")
        if len(t) != width:
            fault(f"record {n}: {len(t)} columns, expected {width}")
        lines.append(t.ljust(width))
    return lines
