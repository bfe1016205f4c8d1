#pragma once

#include <QObject>

class QQuickWindow;

// Hands a wheel turn over the topmost sheet or dialog to what lies under the
// pointer there. Qt 6.4's overlay drops such a turn whenever another modal
// popup is open below (a dialog over a sheet, a sheet over a sheet), so the
// top one could not be scrolled. A turn outside the top modal popup is still
// the overlay's to drop.
class PopupWheel : public QObject {
    Q_OBJECT

  public:
    // From now on the window's wheel turns pass through here first; calling
    // it again keeps it ahead of filters installed since.
    static void watch(QQuickWindow *window);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit PopupWheel(QObject *parent) : QObject(parent) {}
    bool m_delivering = false;
};
