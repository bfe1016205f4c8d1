#pragma once

#include "support/store_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

// What a form test stands on: the interface in English with en-US numbers, a
// fresh store, a window with a toast layer and a page item to give forms as
// their toast context. Drops every provider when it goes.
class FormEnv {
  public:
    FormEnv();
    ~FormEnv();

    // The toast shown since mark() (empty when none was).
    void mark();
    [[nodiscard]] QString toastSinceMark() const;
    [[nodiscard]] static QString text(const char *key);

    StoreFixture store;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *page = nullptr;

  private:
    int m_mark = 0;
};
