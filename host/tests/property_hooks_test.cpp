// The executable's stand-in for QObject::property, linked into this test as into Brivane: a
// widget's "styleSheet" read by name is the sheet it holds, and every other property, and a class
// that declares a "styleSheet" of its own, reads as Qt reads it; the stand-in's first call does not
// wait for a library being loaded.

#include "host/tests/held_load.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <cstdlib>

#include <dlfcn.h>

namespace {

class OwnSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString styleSheet READ ownSheet)

public:
    QString ownSheet() const { return QStringLiteral("its own"); }
};

TEST(PropertyHooks, AWidgetsSheetReadsAsItsOwnerHoldsIt)
{
    // Every library's call finds the executable's definition first.
    Dl_info resolved{}, self{};
    ASSERT_NE(::dladdr(::dlsym(RTLD_DEFAULT, "_ZNK7QObject8propertyEPKc"), &resolved), 0);
    ASSERT_NE(::dladdr(static_cast<const void*>(&OwnSheet::staticMetaObject), &self), 0);
    EXPECT_EQ(resolved.dli_fbase, self.dli_fbase);

    QWidget parent;
    auto* label = new QLabel(&parent);
    EXPECT_EQ(label->property("styleSheet").toString(), QString());
    label->setStyleSheet(QStringLiteral("color: red;"));
    parent.setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    EXPECT_EQ(label->property("styleSheet").toString(), QStringLiteral("color: red;"));
    EXPECT_EQ(parent.property("styleSheet").toString(), QStringLiteral("QLabel { color: blue; }"));
    EXPECT_EQ(label->property("styleSheet").metaType(), QMetaType::fromType<QString>());
    // Asked twice for the same class: the answer it worked out once stays right.
    label->setStyleSheet(QString());
    EXPECT_EQ(label->property("styleSheet").toString(), QString());
}

TEST(PropertyHooks, EveryOtherQuestionReadsAsQtReadsIt)
{
    QWidget widget;
    widget.setObjectName(QStringLiteral("named"));
    widget.setProperty("card", true);
    EXPECT_EQ(widget.property("objectName").toString(), QStringLiteral("named"));
    EXPECT_TRUE(widget.property("card").toBool());
    EXPECT_FALSE(widget.property("missing").isValid());

    OwnSheet own;
    own.setStyleSheet(QStringLiteral("color: red;"));
    EXPECT_EQ(own.property("styleSheet").toString(), QStringLiteral("its own"));

    QObject plain;
    EXPECT_FALSE(plain.property("styleSheet").isValid());
    plain.setProperty("styleSheet", QStringLiteral("dynamic"));
    EXPECT_EQ(plain.property("styleSheet").toString(), QStringLiteral("dynamic"));
}

// In a process of its own, where nothing called the stand-in yet: its first call comes during a
// library's load, as the window's first show comes during the app library's.
TEST(PropertyHooks, TheFirstCallDoesNotWaitForALibraryBeingLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QWidget widget;
            widget.setObjectName(QStringLiteral("named"));
            const bool returned = brivane::testing::returnsDuringALoad([&] { widget.property("objectName"); });
            std::exit(returned ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

#include "property_hooks_test.moc"
