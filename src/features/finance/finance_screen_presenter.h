#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

// The finance tab's sub-tab and add button. Sub-tab requests are taken once
// the screen has shown its first frame and on every change after, while the
// screen may be hidden; a request outside the five tabs is cleared without
// moving.
class FinanceScreenPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(bool addVisible READ addVisible NOTIFY indexChanged)
    Q_PROPERTY(QString addLabelKey READ addLabelKey NOTIFY indexChanged)
    // Whether the pages slide over to the shown one: they do to a page beside
    // the last one shown. A page further off shows at once, without sliding
    // the pages between across the screen (each rebuilt as it comes into
    // sight) and showing the one asked for only at the end of the slide.
    Q_PROPERTY(bool slides READ slides NOTIFY slidesChanged)

  public:
    explicit FinanceScreenPresenter(QObject *parent = nullptr);

    [[nodiscard]] int index() const { return m_index; }
    void setIndex(int index);
    // None on the summary.
    [[nodiscard]] bool addVisible() const;
    // The translation key of what the add button makes on this tab (what a
    // screen reader hears it as); empty on the summary.
    [[nodiscard]] QString addLabelKey() const;
    [[nodiscard]] bool slides() const { return m_slides; }

    // After the first frame: takes the pending request and listens for more.
    Q_INVOKABLE void start();
    // The add button (and the empty states) of a tab.
    Q_INVOKABLE void add() { addFor(m_index); }
    Q_INVOKABLE void addFor(int tab);

  signals:
    // Announced before the index it goes with, so a view reads it as it moves.
    void slidesChanged();
    void indexChanged();
    void openInvoiceForm();
    void openIncomeForm();
    void openExpenseForm();
    // A new entry without a preset date: the form starts at today.
    void openLedgerEntryForm();

  private:
    void takeRequest();

    int m_index = 0;
    bool m_slides = true;
    bool m_started = false;
};
