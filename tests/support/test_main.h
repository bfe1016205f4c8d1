#pragma once

#include <QCoreApplication>
#include <QTest>
#ifdef QT_GUI_LIB
#include <QGuiApplication>
#endif

// The test classes of one area share one program: each file registers its
// class under the file's name (tst_income_form for tst_income_form.cpp), and
// the program runs the class its first argument names, with QtTest's usual
// arguments after it:
//
//   tst_finance tst_income_form -functions
//   tst_finance tst_income_form saveKeepsTheAmount
//
// Without a class it runs each of its classes in turn, each in a process of
// its own; `--classes` lists them.
namespace korvalt::test {

using RunClass = int (*)(int argc, char *argv[]);

// Registers `run` under the base name of `sourceFile`; called once per file,
// before main.
bool registerClass(const char *sourceFile, RunClass run);

}  // namespace korvalt::test

// As QtTest's QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN: the same
// application object and the same start, in the class's own run function.
// The run function and its registration are named after the class, so the
// files of a unity batch do not clash.
#define KORVALT_TEST_RUN(TestObject, ...)                                 \
    namespace {                                                           \
    int korvaltRun_##TestObject(int argc, char *argv[]) {                 \
        QTest::Internal::callInitMain<TestObject>();                      \
        __VA_ARGS__                                                       \
        TestObject tc;                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&tc, argc, argv);                             \
    }                                                                     \
    const bool korvaltRegistered_##TestObject =                           \
        korvalt::test::registerClass(__FILE__, &korvaltRun_##TestObject); \
    }
#define KORVALT_TEST_APP(Application) \
    Application app(argc, argv);      \
    app.setAttribute(Qt::AA_Use96Dpi, true);
// As QTEST_MAIN, a QGuiApplication where the program links QtGui.
#ifdef QT_GUI_LIB
#define KORVALT_TEST_MAIN(TestObject) \
    KORVALT_TEST_RUN(TestObject, KORVALT_TEST_APP(QGuiApplication))
#else
#define KORVALT_TEST_MAIN(TestObject) \
    KORVALT_TEST_RUN(TestObject, KORVALT_TEST_APP(QCoreApplication))
#endif
#define KORVALT_TEST_GUILESS_MAIN(TestObject) \
    KORVALT_TEST_RUN(TestObject, KORVALT_TEST_APP(QCoreApplication))
#define KORVALT_TEST_APPLESS_MAIN(TestObject) KORVALT_TEST_RUN(TestObject)

// For a file that starts its class itself (a time zone to set first), named
// as the file is:
//
//   KORVALT_TEST_OWN_MAIN(tst_x, int argc, char *argv[]) { ...; return QTest::qExec(&test, argc,
//   argv); }
#define KORVALT_TEST_OWN_MAIN(Name, ...)                            \
    static int korvaltRun_##Name(int argc, char *argv[]);           \
    namespace {                                                     \
    const bool korvaltRegistered_##Name =                           \
        korvalt::test::registerClass(__FILE__, &korvaltRun_##Name); \
    }                                                               \
    static int korvaltRun_##Name(__VA_ARGS__)
