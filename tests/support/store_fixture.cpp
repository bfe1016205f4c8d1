/*
 * Gives a test a local store of its own, and a cap on file sizes. Store and clock are shared by
 * the whole process, so the constructor and the destructor both reset them; open() points the
 * store at the fixture's directory and keychain before starting it.
 */
#include "support/store_fixture.h"

#include "core/db/local_store.h"
#include "core/db/trusted_clock.h"

#include "support/wait_for.h"

#include <sys/resource.h>
#include <csignal>

StoreFixture::StoreFixture() {
    // Wired as at start-up.
    wireForTests();
    LocalStore::shutdownForTesting();
    TrustedClock::resetForTesting();
}

StoreFixture::~StoreFixture() {
    LocalStore::shutdownForTesting();
    TrustedClock::resetForTesting();
}

void StoreFixture::open() {
    LocalStore::configure(m_dir.path(), keychain);
    waitForTask(LocalStore::init());
}

void StoreFixture::close() {
    LocalStore::shutdownForTesting();
}

QByteArray StoreFixture::key() const {
    return QByteArray::fromBase64(keychain->entries.value(QStringLiteral("hive_key")).toLatin1());
}

FileSizeLimit::FileSizeLimit(long bytes) {
    // By default this signal ends the process at a write past the limit; once ignored, the write
    // fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    m_old = long(lim.rlim_cur);
    // Only the soft limit moves, so the destructor can raise it again without privileges.
    lim.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = rlim_t(m_old);
    setrlimit(RLIMIT_FSIZE, &lim);
}
