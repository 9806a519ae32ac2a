// Replays the inputs kept in corpus/ (tables that once crashed or hung the reader) through the fuzz body.
#include "fuzz_body.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "krd_test_source_dir.h"

TEST(FuzzCorpus, KeptInputsAreReadWithoutFault)
{
    QDirIterator it(QStringLiteral(KRD_TEST_SOURCE_DIR "/platform/xbase/corpus"), QDir::Files);
    QTemporaryDir folder;
    int n = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(it.fileName().toStdString());
        EXPECT_NO_THROW(xbase_fuzz::runOne(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), folder.path()));
        ++n;
    }
    EXPECT_GT(n, 0);
}
