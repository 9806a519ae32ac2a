"""The public check-digit rules of Brazilian identifiers, written from the Receita's and Caixa's tables, for the
independent readers of the files the program writes (never from the program's own routine)."""


def mod11(digits, weights):
    r = sum(int(d) * w for d, w in zip(digits, weights)) % 11
    return 0 if r < 2 else 11 - r


def cpf_ok(v):
    """Eleven digits, not one digit repeated, both check digits right."""
    if len(v) != 11 or not v.isdigit() or v == v[0] * 11:
        return False
    d1 = mod11(v[:9], range(10, 1, -1))
    return v[9:] == "%d%d" % (d1, mod11(v[:9] + str(d1), range(11, 1, -1)))


def cnpj_ok(v):
    """Fourteen digits, not one digit repeated, both check digits right."""
    if len(v) != 14 or not v.isdigit() or v == v[0] * 14:
        return False
    d1 = mod11(v[:12], [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
    return v[12:] == "%d%d" % (d1, mod11(v[:12] + str(d1), [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]))


def pis_ok(v):
    """PIS/PASEP: eleven digits, the last the mod-11 digit of the first ten (weights 3 2 9 8 7 6 5 4 3 2)."""
    return len(v) == 11 and v.isdigit() and v != "0" * 11 and int(v[10]) == mod11(v[:10], [3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
