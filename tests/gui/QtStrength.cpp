// The strength row of the real window and of its confirmation dialog, typed into with real keys.
#include "app/PasswordQuery.h"
#include "app/PasswordStrength.h"
#include "tests/gui/support/GuiFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <fstream>

namespace mv::test {
namespace {

class QtStrength : public TGuiFixture
{
protected:
    QLabel* Row() const { return qobject_cast<QLabel*>(W("lblStrength")); }
    std::string Expected(const std::string& password, int language = 0) const
    {
        return app::StrengthText(app::EstimateStrength(password, variabile.AlgorithmIndex),
                                 static_cast<uint8_t>(language));
    }
};

TEST_F(QtStrength, TheRowShowsOnTheEncryptPageAsThePasswordIsTyped)
{
    Create();
    ASSERT_NE(Row(), nullptr);
    EXPECT_TRUE(Row()->isVisible());
    EXPECT_EQ(Row()->text(), QString());
    Type("edtPassword", "summer");
    EXPECT_EQ(Row()->text().toStdString(), Expected("summer"));
    Type("edtPassword", "2024");
    EXPECT_EQ(Row()->text().toStdString(), Expected("summer2024"));
    EXPECT_TRUE(Row()->text().startsWith(QStringLiteral("Very weak \u2014 ")));
    // Inside the password group, above the field, not over it.
    EXPECT_EQ(Row()->parentWidget(), W("GroupBox1"));
    EXPECT_LE(Row()->geometry().bottom(), W("edtPassword")->geometry().top());
    EXPECT_GE(Row()->width(), Row()->fontMetrics().horizontalAdvance(Row()->text()));

    MouseClick("btnDecrypt");
    EXPECT_EQ(Row()->text(), QString()) << "nothing while decrypting";
    MouseClick("btnEncrypt");
    EXPECT_EQ(Row()->text().toStdString(), Expected("summer2024"));
}

TEST_F(QtStrength, TheDialogsRowFollowsTheRetypedPassword)
{
    app::TPasswordDialog dialog{
        "Confirm", "Please reenter your password : ", "",
        app::PasswordDialogLayoutWithStrength({6, 13}), [](const std::string& typed) {
            return typed.empty() ? std::string() : "typed " + std::to_string(typed.size());
        }};
    answers.Queue([&](QWidget* shown) {
        EXPECT_EQ(shown->size(), QSize(270, 127));
        auto* row = shown->findChild<QLabel*>(QStringLiteral("Strength"));
        auto* edit = shown->findChild<QLineEdit*>(QStringLiteral("Password"));
        ASSERT_TRUE(row && edit);
        EXPECT_EQ(row->geometry(), QRect(12, 55, 246, 31));
        EXPECT_TRUE(row->wordWrap());
        EXPECT_EQ(row->text(), QString());
        QTest::keyClicks(edit, QStringLiteral("abc"));
        EXPECT_EQ(row->text(), QStringLiteral("typed 3"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(row->text(), QStringLiteral("typed 2"));
        QTest::keyClick(edit, Qt::Key_Enter);
    });
    EXPECT_EQ(window->RunPasswordDialog(dialog), std::optional<std::string>("ab"));

    // Without a strength function the dialog is as it was.
    app::TPasswordDialog plain{"Confirm", "Please reenter your password : ", "",
                               app::PasswordDialogLayout({6, 13}), {}};
    answers.Queue([&](QWidget* shown) {
        EXPECT_EQ(shown->size(), QSize(270, 102));
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("Strength")), nullptr);
        shown->close();
    });
    EXPECT_EQ(window->RunPasswordDialog(plain), std::nullopt);
}

} // namespace
} // namespace mv::test
