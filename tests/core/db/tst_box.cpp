#include <QTest>
class TestBox : public QObject { Q_OBJECT private slots: void placeholder() {} };
QTEST_GUILESS_MAIN(TestBox)
#include "tst_box.moc"
