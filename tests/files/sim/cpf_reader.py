#!/usr/bin/env python3
"""Reads the court's ".CPF" files of the SIM tables' export under a folder, written from the court's layout
table alone (each kind's fields in order, their width, quoted "q" or bare "b").

Every file must be named KIND + yyyy + mm + ".CPF"; every line must end in CR LF, have its kind's length, be
parsed by the csv module into the kind's number of fields, each field of its width, and a quoted field must be
quoted in the line. Prints JSON {relative path: [ {column: value} per line ]}; exits 1 naming the first fault.

    cpf_reader.py <folder>
"""
import csv
import json
import os
import re
import sys

AGENTE = [('tpdocument', 3, 'q'), ('cdtcmce', 3, 'q'), ('dtverorca', 6, 'b'), ('cdorgao', 2, 'q'),
          ('cdunidade', 2, 'q'), ('cdcpfagent', 11, 'q'), ('frmingress', 1, 'q'), ('tipovincul', 1, 'q'),
          ('nuexpenome', 10, 'q')]
ITEM = [('tpdocument', 3, 'q'), ('cdtcmce', 3, 'q'), ('cditemremu', 4, 'b'), ('tpitemremu', 1, 'q'),
        ('deitemremu', 150, 'q'), ('tipoamparo', 1, 'q'), ('numeamparo', 10, 'q'), ('dataamparo', 8, 'b'),
        ('dtpbamparo', 8, 'b'), ('nudecreto', 10, 'q'), ('dtdecreto', 8, 'b'), ('dtpbdecret', 8, 'b'),
        ('classiitem', 1, 'q')]
FOLHA = [('tpdocument', 3, 'q'), ('cdtcmce', 3, 'q'), ('dtverorca', 6, 'b'), ('cdorgao', 2, 'q'),
         ('cdunidade', 2, 'q'), ('dtcompfpag', 6, 'b'), ('tpfopagame', 2, 'q'), ('dtemisfpag', 8, 'b')]

LAYOUT = {
    'AP': AGENTE + [('tpexpenome', 1, 'q'), ('dtexpenome', 8, 'b'), ('tipoamparo', 1, 'q'),
                    ('numeamparo', 10, 'q'), ('dataamparo', 8, 'b'), ('dtpbamparo', 8, 'b'), ('dtposse', 8, 'b'),
                    ('matrmunici', 15, 'q'), ('situafunci', 1, 'q'), ('regimejuri', 1, 'q'),
                    ('regimeprev', 1, 'q'), ('codcbo', 6, 'q'), ('cdcargagen', 2, 'q'), ('carhorsema', 2, 'b'),
                    ('nuidentage', 13, 'q'), ('sgorgexage', 10, 'q'), ('titeleiage', 15, 'q'),
                    ('stcivilage', 1, 'q'), ('grinstrage', 1, 'q'), ('sexoagente', 1, 'q'),
                    ('nomeagente', 40, 'q'), ('nomemae', 40, 'q'), ('nomepai', 40, 'q'),
                    ('endereagen', 255, 'q'), ('foneagente', 11, 'q'), ('dtnascagen', 8, 'b')],
    'DS': AGENTE + [('nuexpedesl', 10, 'q'), ('tpdesliga', 1, 'q'), ('tpexpedesl', 1, 'q'),
                    ('dtexpedesl', 8, 'b'), ('dtpbexdesl', 8, 'b'), ('cdcpfpensi', 11, 'q'),
                    ('nomepensio', 40, 'q'), ('enderepens', 255, 'q'), ('fonepensio', 11, 'q')],
    'RA': AGENTE + [('nuexpedesl', 10, 'q'), ('nuexperein', 10, 'q'), ('tpreingres', 1, 'q'),
                    ('tpexperein', 1, 'q'), ('dtexperein', 8, 'b'), ('dtpbexrein', 8, 'b'),
                    ('tipoamparo', 1, 'q'), ('numeamparo', 10, 'q'), ('dataamparo', 8, 'b'),
                    ('dtpbamparo', 8, 'b')],
    'IR': ITEM,
    'ER': ITEM[:2] + [('cditemremu', 4, 'q')] + ITEM[3:],
    'CR': AGENTE + [('cditemremu', 4, 'b'), ('nuexpecons', 10, 'q'), ('tpexpecons', 1, 'q'),
                    ('dtexpecons', 8, 'b'), ('dtpbexcons', 8, 'b')],
    'SR': [('tpdocument', 2, 'q')] + AGENTE[1:] + [('cditemremu', 4, 'b'), ('numexpsusp', 10, 'q'),
                                                   ('tipexpsusp', 1, 'q'), ('datexpsusp', 8, 'b'),
                                                   ('pubexpsusp', 8, 'b')],
    'FP': FOLHA + [('dtrefedocu', 6, 'b'), ('ttprovorca', 13, 'b'), ('ttdeducoes', 13, 'b'),
                   ('ttprovextr', 13, 'b')],
    'AF': FOLHA + [('cdcpfagent', 11, 'q'), ('frmingress', 1, 'q'), ('tipovincul', 1, 'q'),
                   ('nuexpenome', 10, 'q'), ('cditemremu', 4, 'b'), ('vlitemremu', 13, 'b'),
                   ('classiitem', 1, 'q')],
}


def tamanho(campos):
    return sum(w + (2 if f == 'q' else 0) for _, w, f in campos) + len(campos) - 1


def falha(msg):
    print(msg, file=sys.stderr)
    sys.exit(1)


def le(caminho, tipo):
    campos = LAYOUT[tipo]
    dados = open(caminho, 'rb').read()
    if dados and not dados.endswith(b'\r\n'):
        falha('%s: last line without CR LF' % caminho)
    linhas = dados.split(b'\r\n')[:-1]
    saida = []
    for n, bruto in enumerate(linhas, 1):
        if b'\r' in bruto or b'\n' in bruto:
            falha('%s:%d: a line break other than CR LF' % (caminho, n))
        texto = bruto.decode('cp1252')
        if len(texto) != tamanho(campos):
            falha('%s:%d: %d characters, %d expected' % (caminho, n, len(texto), tamanho(campos)))
        valores = next(csv.reader([texto], delimiter=',', quotechar='"'))
        if len(valores) != len(campos):
            falha('%s:%d: %d fields, %d expected' % (caminho, n, len(valores), len(campos)))
        pos = 0
        linha = {}
        for (nome, largura, forma), valor in zip(campos, valores):
            if len(valor) != largura:
                falha('%s:%d: %s has %d characters, %d expected' % (caminho, n, nome, len(valor), largura))
            bruto_campo = texto[pos:pos + largura + (2 if forma == 'q' else 0)]
            if forma == 'q' and bruto_campo != '"' + valor + '"':
                falha('%s:%d: %s not quoted' % (caminho, n, nome))
            if forma == 'b' and (bruto_campo != valor or valor.strip(' 0123456789.')):
                falha('%s:%d: %s not a bare number: %r' % (caminho, n, nome, bruto_campo))
            pos += len(bruto_campo) + 1
            linha[nome] = valor
        saida.append(linha)
    return saida


def main():
    raiz = sys.argv[1]
    saida = {}
    for pasta, _, arquivos in os.walk(raiz):
        for a in sorted(arquivos):
            m = re.fullmatch(r'(AP|DS|RA|IR|ER|CR|SR|FP|AF)(\d{4})(\d{2})\.CPF', a)
            if not m:
                continue
            caminho = os.path.join(pasta, a)
            saida[os.path.relpath(caminho, raiz).replace(os.sep, '/')] = le(caminho, m.group(1))
    print(json.dumps(saida, ensure_ascii=False))


if __name__ == '__main__':
    main()
