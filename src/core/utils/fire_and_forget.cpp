#include "core/utils/fire_and_forget.h"

#include <QDebug>

#include <exception>

void fireAndForget(QCoro::Task<void> task, const char *what) {
    [](QCoro::Task<void> t, const char *label) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            qDebug().noquote() << label << "failed:" << e.what();
        } catch (...) {
            qDebug().noquote() << label << "failed";
        }
    }(std::move(task), what);
}
