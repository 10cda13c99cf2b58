// The executable's stand-in for QAccessible::updateAccessibility, linked into this test as into
// Brivane: while the platform's accessibility is inactive, showing, changing and hiding widgets
// builds no accessible interface for them; the stand-in's first call does not wait for a library
// being loaded.

#include "host/tests/held_load.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

namespace {

// Counts the interfaces Qt asks for, for the test's own widget classes only, and leaves the
// building to Qt's factory.
int asked = 0;
QAccessibleInterface* countingFactory(const QString& className, QObject*)
{
    if (className == u"QLabel")
        ++asked;
    return nullptr;
}

struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&root);
        for (int i = 0; i < 3; ++i)
            layout->addWidget(new QLabel(QStringLiteral("label"), &root));
    }
    QWidget root;
};

TEST(AccessibilityHooks, NobodyListeningBuildsNoInterfaces)
{
    ASSERT_FALSE(QAccessible::isActive()); // the offscreen platform has no accessibility
    QAccessible::installFactory(countingFactory);
    asked = 0;
    {
        Window window;
        window.root.show();
        auto* label = window.root.findChild<QLabel*>();
        label->setText(QStringLiteral("renamed"));
        label->setAccessibleName(QStringLiteral("named"));
        window.root.hide();
        EXPECT_EQ(asked, 0);
        // Asked for, the interface is built as ever (and the count sees it).
        EXPECT_NE(QAccessible::queryAccessibleInterface(label), nullptr);
        EXPECT_EQ(asked, 1);
    }
    QAccessible::removeFactory(countingFactory);
}

// In a process of its own, where nothing called the stand-in yet: its first call comes during a
// library's load, as the window's first show comes during the app library's.
TEST(AccessibilityHooks, TheFirstCallDoesNotWaitForALibraryBeingLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QObject object;
            const bool returned = brivane::testing::returnsDuringALoad([&] {
                QAccessibleEvent event(&object, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            });
            std::exit(returned ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
