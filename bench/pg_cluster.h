#pragma once

// The PostgreSQL cluster a benchmark measures on: KORVALT_TEST_DATABASE_URL,
// or a throwaway cluster of scripts/pg-test-cluster started on first use
// (with durable commits, as SQLite's figures have them) and removed at exit.
#include "test_paths.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <unistd.h>
#include <cstdlib>

namespace bench {

inline QString postgresCluster() {
    static const QString url = [] {
        if (qEnvironmentVariableIsSet("KORVALT_TEST_DATABASE_URL"))
            return qEnvironmentVariable("KORVALT_TEST_DATABASE_URL");
        static const QString script =
            QStringLiteral(KORVALT_TEST_DATA_DIR "/../../scripts/pg-test-cluster");
        static const QString dir =
            QDir::temp().filePath(QStringLiteral("korvalt-bench-pg.%1").arg(getpid()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVALT_PG_DURABLE"), QStringLiteral("1"));
        QProcess start;
        start.setProcessEnvironment(env);
        start.start(script, {QStringLiteral("start"), dir});
        start.waitForFinished(120000);
        const QString address = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
        if (start.exitCode() != 0 || address.isEmpty()) return QString();
        std::atexit([] { QProcess::execute(script, {QStringLiteral("stop"), dir}); });
        return address;
    }();
    return url;
}

}  // namespace bench
