#pragma once

#include <QtTest>

// Each area's test program holds many test classes and runs the one named by its first argument,
// so that CTest still lists, filters and runs every class on its own. A test file ends with
// ZORVIK_TEST_MAIN (an application of the kind its program links) or ZORVIK_TEST_GUILESS_MAIN
// (a core application), in place of QTest's own macros; the build names each file's test.
namespace TestRegistry {

using Runner = int (*)(int argc, char** argv);

// Records the runner under the test's name; returns true so a static can hold the call.
bool add(const char* name, Runner runner);

} // namespace TestRegistry

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define ZORVIK_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define ZORVIK_TEST_APPLICATION QGuiApplication
#else
#define ZORVIK_TEST_APPLICATION QCoreApplication
#endif

#define ZORVIK_TEST_RUNNER(TestObject, Application, setUp)                                          \
    namespace {                                                                                    \
    int zorvikRunTest(int argc, char** argv)                                                       \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        Application app(argc, argv);                                                               \
        setUp;                                                                                     \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }                                                                                              \
    [[maybe_unused]] const bool zorvikTestRegistered = TestRegistry::add(ZORVIK_TEST_NAME, &zorvikRunTest); \
    }

#define ZORVIK_TEST_MAIN(TestObject)                                                               \
    ZORVIK_TEST_RUNNER(TestObject, ZORVIK_TEST_APPLICATION, app.setAttribute(Qt::AA_Use96Dpi, true))
#define ZORVIK_TEST_GUILESS_MAIN(TestObject) ZORVIK_TEST_RUNNER(TestObject, QCoreApplication, (void)app)
