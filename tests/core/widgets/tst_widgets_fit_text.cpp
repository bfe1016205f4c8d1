/*
 * Checks how text is shrunk to fit a width and how sections are flattened into list rows. The line
 * cases measure the natural width first and derive the offered width from it, so they hold
 * whichever font really loads for the named family. The flattening is checked as a plain list of
 * rows, then through a live model fed with objects that carry their items as properties.
 */
#include "core/widgets/fit_text.h"
#include "core/widgets/sectioned_list_model.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

#include <limits>

namespace tst_widgets_fit_text {

using Row = SectionedListModel::Row;

// QFontMetricsF needs a QGuiApplication, so these cases can't run on a bare core application.
class TestFitText : public QObject {
    Q_OBJECT

  private slots:
    void lineThatFitsKeepsItsSize() {
        QFont font(QStringLiteral("Poppins"));
        font.setPixelSize(13);
        const QString text = QStringLiteral("Receivable 1,200");
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        QCOMPARE(FitText::lineSize(text, font, natural + 10, 10.5), 13.0);
    }

    void lineTwiceTooWideStopsAtTheFloor() {
        QFont font(QStringLiteral("Poppins"));
        font.setPixelSize(13);
        const QString text = QStringLiteral("Receivable 1,200 Payable 3,400");
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        // About 6.4 would fit; the floor wins.
        QCOMPARE(FitText::lineSize(text, font, natural / 2, 10.5), 10.5);
        // Nine tenths of the natural width asks for about 13 * 0.9 = 11.7, above the 10.5 floor.
        // The check is a range because glyph widths need not scale exactly with the font size.
        const qreal shrunk = FitText::lineSize(text, font, natural * 0.9, 10.5);
        QVERIFY(shrunk < 13 && shrunk > 11);
    }

    void unusableWidthKeepsBase_data() {
        QTest::addColumn<qreal>("width");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -5.0;
        // Infinity and NaN both get past a plain "width <= 0" test, since NaN compares false with
        // everything, so they need rows of their own.
        QTest::newRow("infinite") << std::numeric_limits<qreal>::infinity();
        QTest::newRow("nan") << std::numeric_limits<qreal>::quiet_NaN();
    }

    void unusableWidthKeepsBase() {
        QFETCH(qreal, width);
        QFont font;
        font.setPixelSize(13);
        QCOMPARE(FitText::lineSize(QStringLiteral("long text here"), font, width, 10.5), 13.0);
    }

    void figureRowThatFitsIsUnchanged() {
        const QList<FitText::Figure> figures{
            {"Income", "1,200"}, {"Spent", "300"}, {"Left", "900"}};
        const FitText::RowSizes sizes = FitText::rowSizes(figures, QFont(), 2000);
        QCOMPARE(sizes.valueSize, 14.0);
        QCOMPARE(sizes.labelSize, 11.0);
        QCOMPARE(sizes.flex.size(), 3);
        for (const int f : sizes.flex) QVERIFY(f >= 1);
    }

    void narrowFigureRowHitsBothFloors() {
        const QList<FitText::Figure> figures{
            {"Income", "1,200,000"}, {"Spent", "300,000"}, {"Left", "900,000"}};
        const FitText::RowSizes sizes = FitText::rowSizes(figures, QFont(), 60);
        QCOMPARE(sizes.valueSize, 10.5);
        QCOMPARE(sizes.labelSize, 9.5);
    }

    void sectionedRows() {
        // Two leading views; 3 items with a header, 0 items with a header, 2 without.
        const QList<Row> rows = SectionedListModel::flatten(2, {{3, true}, {0, true}, {2, false}});
        // Fields are kind, leading index, section and item, with -1 where one does not apply.
        // Section 1 has a header but no items and yields no row, yet the last section keeps its
        // input index 2.
        const QList<Row> expected{
            {SectionedListModel::Leading, 0, -1, -1}, {SectionedListModel::Leading, 1, -1, -1},
            {SectionedListModel::Header, -1, 0, -1},  {SectionedListModel::ItemRow, -1, 0, 0},
            {SectionedListModel::ItemRow, -1, 0, 1},  {SectionedListModel::ItemRow, -1, 0, 2},
            {SectionedListModel::ItemRow, -1, 2, 0},  {SectionedListModel::ItemRow, -1, 2, 1}};
        QCOMPARE(rows.size(), 8);
        QVERIFY(rows == expected);
    }

    void modelFollowsSectionObjects() {
        QObject first;
        first.setProperty("items", QVariantList{1, 2, 3});
        first.setProperty("header", QVariant::fromValue<QObject *>(&first));
        QObject empty;
        empty.setProperty("items", QVariantList{});
        SectionedListModel model;
        // Attached while the model is still empty, so it watches the changes made by both setters.
        QAbstractItemModelTester tester(&model);
        model.setLeadingCount(1);
        model.setSections(QVariantList{QVariant::fromValue<QObject *>(&first),
                                       QVariant::fromValue<QObject *>(&empty)});
        // 1 leading view + 1 header + 3 items + 0 for the empty section = 5, which puts the header
        // at row 1.
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(1, 0), SectionedListModel::KindRole).toInt(),
                 int(SectionedListModel::Header));
    }
};

KORVALT_TEST_MAIN(TestFitText)

}  // namespace tst_widgets_fit_text
#include "tst_widgets_fit_text.moc"
