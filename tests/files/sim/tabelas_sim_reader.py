"""Reads the court's nine SIM tables of a folder with dbfread and prints, for one month (AM), every row of
each table as a JSON object: {"AP": [{column: value, ...}, ...], ...}. Deleted rows are not rows. Texts are
stripped; numbers and logicals as stored."""
import json
import os
import sys

from dbfread import DBF


def main():
    pasta, am = sys.argv[1], sys.argv[2]
    saida = {}
    nomes = {n.upper(): n for n in os.listdir(pasta)}
    for tipo in ("AP", "DS", "RA", "IR", "ER", "CR", "SR", "FP", "AF"):
        arquivo = nomes.get(tipo + ".DBF")
        if arquivo is None:
            sys.exit("sem tabela " + tipo)
        linhas = []
        for registro in DBF(os.path.join(pasta, arquivo), encoding="cp1252", char_decode_errors="strict"):
            linha = {}
            for coluna, valor in registro.items():
                if isinstance(valor, str):
                    valor = valor.strip()
                elif hasattr(valor, "isoformat"):
                    valor = valor.isoformat()
                linha[coluna.upper()] = valor
            if linha.get("AM") == am:
                linhas.append(linha)
        saida[tipo] = linhas
    json.dump(saida, sys.stdout, ensure_ascii=False)


main()
