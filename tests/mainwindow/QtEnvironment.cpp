/*
 * Gives the test program its one QApplication, registered during static initialisation.
 */
#include "tests/mainwindow/StationTest.h"

namespace {
// GoogleTest owns and deletes the environment; never delete it here.
[[maybe_unused]] ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new nimla::test::QtEnvironment);
}
