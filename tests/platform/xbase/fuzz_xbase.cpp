// libFuzzer entry of the table reader (built with -DKRD_FUZZ=ON and clang).
#include "fuzz_body.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = [] {
        const QString f = QDir::temp().filePath(QStringLiteral("xbase-fuzz-%1").arg(::getpid()));
        QDir().mkpath(f);
        return f;
    }();
    xbase_fuzz::runOne(data, size, folder);
    return 0;
}
