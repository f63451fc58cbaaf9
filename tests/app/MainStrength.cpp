// The strength row beside the password field and in the confirmation dialog: it follows the typed
// password, the page, the chosen cipher and the language.
#include "tests/support/AppFixture.h"

#include "app/Languages.h"
#include "app/MainControls.h"
#include "app/PasswordQuery.h"
#include "app/PasswordStrength.h"

namespace mv::test {
namespace {

class MainStrength : public TAppFixture
{
protected:
    std::string Expected(const std::string& password, int language = 0)
    {
        return app::StrengthText(app::EstimateStrength(password, variabile.AlgorithmIndex),
                                 static_cast<uint8_t>(language));
    }
};

TEST_F(MainStrength, TheRowFollowsTheTypedPassword)
{
    Create();
    EXPECT_EQ(window.Text("lblStrength"), "");
    const char* steps[] = {"s", "summer", "summer2024", "summer2024 is when we met Ioana!", ""};
    for (const char* typed : steps) {
        ASSERT_TRUE(window.UserType("edtPassword", typed));
        EXPECT_EQ(window.Text("lblStrength"), typed[0] ? Expected(typed) : "") << typed;
    }
    window.UserType("edtPassword", "summer2024");
    EXPECT_EQ(window.Text("lblStrength").rfind("Very weak \u2014 guessed in ", 0), 0u)
        << window.Text("lblStrength");
    window.UserType("edtPassword", "correct horse battery staple");
    EXPECT_EQ(window.Text("lblStrength"), "Strong \u2014 centuries and more");
}

// Nothing shows on the other pages: the password to decrypt with is not chosen.
TEST_F(MainStrength, OnlyTheEncryptPageShowsIt)
{
    Create();
    window.UserType("edtPassword", "summer2024");
    const std::string shown = window.Text("lblStrength");
    ASSERT_FALSE(shown.empty());
    for (const char* button : {"btnDecrypt", "btnOptions", "btnTools", "btnAbout", "btnStatus"}) {
        ASSERT_TRUE(window.UserClick(button)) << button;
        EXPECT_EQ(window.Text("lblStrength"), "") << button;
        window.UserType("edtPassword", "summer2025");
        EXPECT_EQ(window.Text("lblStrength"), "") << button;
        window.UserType("edtPassword", "summer2024");
        ASSERT_TRUE(window.UserClick("btnEncrypt"));
        EXPECT_EQ(window.Text("lblStrength"), shown) << button;
    }
}

// The cipher chosen on the Options page and the language are those of the row once the Encrypt
// page shows again.
TEST_F(MainStrength, TheCipherAndTheLanguageCount)
{
    Create();
    // Between the fastest and the slowest key setup this one changes its level.
    const std::string password = "Tr0ub4dor&3";
    window.UserType("edtPassword", password);
    const std::string twofish = window.Text("lblStrength");
    std::vector<std::string> seen;
    for (int cipher = 0; cipher < 6; ++cipher) {
        window.UserClick("btnOptions");
        ASSERT_TRUE(window.UserSelect("edtAlgorithm", cipher));
        window.UserClick("btnEncrypt");
        EXPECT_EQ(window.Text("lblStrength"), Expected(password)) << cipher;
        seen.push_back(window.Text("lblStrength"));
    }
    EXPECT_EQ(seen[0], twofish);
    EXPECT_NE(seen[3], seen[5]) << "GOST's key setup is far faster than Blowfish's";

    window.UserClick("btnOptions");
    ASSERT_TRUE(window.UserSelect("edtLanguage", 1));
    window.UserClick("btnEncrypt");
    EXPECT_EQ(window.Text("lblStrength"), Expected(password, 1));
    window.UserType("edtPassword", "summer2024");
    EXPECT_EQ(window.Text("lblStrength").rfind("Foarte slaba \u2014 ghicita in ", 0), 0u)
        << window.Text("lblStrength");
    window.UserClick("btnOptions");
    ASSERT_TRUE(window.UserSelect("edtLanguage", 0));
    window.UserClick("btnEncrypt");
    EXPECT_EQ(window.Text("lblStrength").rfind("Very weak \u2014 guessed in ", 0), 0u);
}

// The confirmation dialog has the row too, for what is retyped, in the window's language and
// for its cipher; its buttons move down to make room.
TEST_F(MainStrength, TheConfirmationDialogShowsTheRetypedPasswordsWorth)
{
    Create();
    const auto input = tempDir.Path() / "plain.txt";
    WriteText(input, "x");
    window.UserType("edtEncInput", input.string());
    window.UserType("edtEncOutput", (tempDir.Path() / "plain.mvx").string());
    window.UserType("edtPassword", "summer2024");
    window.QueuePasswordAnswer(std::nullopt); // cancelled: no job
    window.UserClick("btnStart");
    ASSERT_EQ(window.PasswordDialogs().size(), 1u);
    const app::TPasswordDialog& dialog = window.PasswordDialogs().back();
    ASSERT_TRUE(dialog.Strength);
    EXPECT_EQ(dialog.Strength(""), "");
    EXPECT_EQ(dialog.Strength("summer2024"), Expected("summer2024"));
    EXPECT_EQ(dialog.Strength("correct horse battery staple"), "Strong \u2014 centuries and more");
    const app::TPasswordDialogLayout plain = app::PasswordDialogLayout({6, 13});
    EXPECT_GT(dialog.Layout.Strength.Height, 0);
    EXPECT_GT(dialog.Layout.Ok.Top, plain.Ok.Top);

    window.UserClick("btnOptions");
    window.UserSelect("edtLanguage", 1);
    window.UserClick("btnEncrypt");
    window.QueuePasswordAnswer(std::nullopt);
    window.UserClick("btnStart");
    ASSERT_EQ(window.PasswordDialogs().size(), 2u);
    EXPECT_EQ(window.PasswordDialogs().back().Strength("summer2024"), Expected("summer2024", 1));
}

TEST(PasswordDialogLayout, TheStrengthRowSitsBetweenTheFieldAndTheButtons)
{
    // The average cell of 6 x 13 pixels, as the dialog's own tests use.
    const app::TPasswordDialogLayout plain = app::PasswordDialogLayout({6, 13});
    const app::TPasswordDialogLayout row = app::PasswordDialogLayoutWithStrength({6, 13});
    EXPECT_EQ(plain.Strength.Height, 0);
    EXPECT_EQ(row.Strength, (app::TRect{12, 55, 246, 31}));
    EXPECT_EQ(row.Ok, (app::TRect{57, 91, 75, 23}));
    EXPECT_EQ(row.Cancel, (app::TRect{138, 91, 75, 23}));
    EXPECT_EQ(row.ClientWidth, plain.ClientWidth);
    EXPECT_EQ(row.ClientHeight, 127);
    EXPECT_EQ(row.Edit, plain.Edit);
    // The row begins below a field of the usual height and ends above the buttons.
    EXPECT_GE(row.Strength.Top, row.Edit.Top + 22);
    EXPECT_LT(row.Strength.Top + row.Strength.Height, row.Ok.Top);
}

} // namespace
} // namespace mv::test
