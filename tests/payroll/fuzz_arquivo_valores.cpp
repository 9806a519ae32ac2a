// libFuzzer entry of the incoming value file reader (built with -DKRD_FUZZ=ON and clang). The first byte
// chooses the layout, the rest is the file. The reader must neither crash nor throw, and what it returns must
// hold together: every record and named line lies inside the file, in order.
#include "payroll/arquivo_valores_leitura.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int tipo = data[0] % krd::valores::kTipos;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QList<QByteArray> linhas = krd::valores::linhasDoArquivo(bytes);
    const krd::valores::Leitura l = krd::valores::leArquivo(tipo, linhas);
    int anterior = 0;
    for (const krd::valores::Registro &r : l.registros) {
        if (r.linha <= anterior || r.linha > linhas.size() || r.centavos < 0 ||
            (r.recusa.isEmpty() && r.centavos > krd::valores::kMaiorValorFolha))
            std::abort();
        anterior = r.linha;
    }
    for (const krd::valores::LinhaIgnorada &i : l.ignoradas)
        if (i.linha < 1 || i.linha > linhas.size() || i.motivo.isEmpty())
            std::abort();
    return 0;
}
