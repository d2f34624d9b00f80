// SPDX-License-Identifier: MIT
// The entry of the end-to-end binaries whose platform services deliver on Qt's event loop: a
// QCoreApplication, then the tests.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
