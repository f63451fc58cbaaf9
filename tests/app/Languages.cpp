// Both languages: the text table, captions, hints and zero texts as quoted, and what a switch
// resets.
#include "tests/support/AppFixture.h"

#include "app/Languages.h"
#include "app/MainControls.h"

#include "cipher/CipherIds.h"
#include "engine/Work.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace mv::test {
namespace {

using app::TText;

struct TQuoted
{
    const char* Control;
    const char* English;
    const char* Romanian;
};

// clang-format off
const char* const EnglishTexts[28] = {
    "Used memory : ", "Encrypt", "Decrypt", "Tools", "Options", "About", "Encrypt !",
    "Decrypt !", "Please select a file to encrypt !", "Please select output file !",
    "Input and output must not be the same !", "Please enter password !", "Confirm",
    "Please reenter your password : ", "Password retyped incorectly !",
    "Please select a file to decrypt !", "Please select output path !",
    "Help file not found! Try to reinstall Morvane.", "Output file already exists - Overwrite?",
    "Input file doesn't exist !", "Unable to open input file", "Invalid input file type !",
    "Invalid password !", "Elapsed time : ", "Remaining time : ", "Encryption speed : ",
    "Decryption speed : ", "Compressed to : "};
const char* const RomanianTexts[28] = {
    "Memorie folosita : ", "Criptare", "Decriptare", "Unelte", "Optiuni", "Despre",
    "Cripteaza !", "Decripteaza !", "Selectati fisierul de criptat !",
    "Selectati fisierul de iesire !",
    "Fisierul de intrare trebuie sa fie diferit de cel de iesire !", "Nu ati introdus parola !",
    "Confirmare", "Reintroduceti parola : ", "Parola retiparita incorect !",
    "Selectati fisierul de decriptat !", "Selectati directorul de iesire",
    "Fisierul help nu este gasit. Incercati sa reinstalati Morvane!",
    "Fisierul de iesire exista - Suprascrieti?", "Fisierul de intrare selectat nu exista !",
    "Eroare la deschiderea fisierului de intrare !", "Fisierul de decriptat nu este valid !",
    "Parola incorecta !", "Au trecut : ", "Timp ramas : ", "Viteza de criptare : ",
    "Viteza de decriptare : ", "Compresat la : "};

const TQuoted Captions[] = {
    {"btnOptions", "Options", "Optiuni"},
    {"btnExit", "Exit", "Iesire"},
    {"btnStatus", "Status >>", "Stare >>"},
    {"btnTempPath", "Browse...", "Deschide..."},
    {"btnDecOutput", "Browse...", "Deschide..."},
    {"Label4", "Select a file to encrypt, output file, enter password and press \"Encrypt !\"",
     "Selecteaza fisierul de criptat, fisierul de iesire si apasa \"Cripteaza !\""},
    {"Label9", "Select a file to decrypt, output path, enter password and press \"Decrypt !\"",
     "Selecteaza fisierul de decriptat, directorul de iesire si apasa \"Decripteaza !\""},
    {"GroupBox6", "  Quick options  ", "  Optiuni rapide  "},
    {"chkEncCompress", "  Compress file before encrypting", "  Comprima fisierul de criptat"},
    // The two boxes that catch a wrong password carry no warning against themselves.
    {"chkIncludePass", "  Include password check", "  Include verificare parola"},
    {"chkIncludeCRC", "  Include CRC", "  Include CRC"},
    {"chkEncSelfExtract", "  Build self-decrypt output files (exe)",
     "  Creeaza fisiere auto-decriptabile (exe)"},
    {"chkDecTestOutput", "  Test output file", "  Testeaza fisierul rezultat"},
    {"GroupBox5", "  Program  ", "  Program  "},
    // The platform's words follow the platform.
    {"FlatRadioButton1", "System temp path", "Temp sistem"},
    {"chkAssociate", "  Associate *.mvx files with Morvane", "  Deschide fisierele *.mvx cu Morvane"},
    {"chk3PassWipe", "  3 pass wiping (more secure, slower)", "  Stergere in 3 pasi (sigura)"},
    {"lblVersion", "Morvane v0.5 beta 3 ", "Morvane v0.5 beta 3"},
    {"lblUsedMemory", "Used memory : 0 KBytes", "Memorie folosita : 0 KBytes"},
    {"GroupBox1", "  Password  ", "  Parola  "},
    {"btnStart", "Encrypt !", "Cripteaza !"},
    {"btnStop", "Stop", "Stop"},
};

const TQuoted Hints[] = {
    {"btnTools", "Some useful plug-ins added to Morvane", "Programele utile adaugate la Morvane."},
    {"btnExit", "Leave Morvane. Have a good day !", "Iesire din Morvane. Va dorim o zi buna!"},
    {"btnStart", "Start encryption/decryption !", "Porneste criptarea/decriptarea !"},
    {"edtCipherMode", "Select encryption mode. For maximal performance use cmCBC.",
     "Selectati modul de criptare dorit.\r\n"
     "Pentru a obtine o viteza maxima de criptare folositi cmCBC."},
    {"chkShowHint", "Some useful hints for new users of this program.",
     "Cateva mesaje ajutatoare in lucrul cu Morvane.\r\nDupa ce va obisnuiti cu programul, "
     "s-ar putea sa devina deranjante si le puteti dezactiva."},
};

// The texts that said what was no longer true: the Romanian "test input file" on a box that
// tests the output, a Help hint from before there was a manual, an address that was a
// placeholder, and key sizes no password gives.
const TQuoted MendedCaptions[] = {
    {"chkDecTestOutput", "  Test output file", "  Testeaza fisierul rezultat"},
    {"btnURL", "Open the manual", "Deschide manualul"},
    {"btnUpdate", "Check for updates", "Verifica versiuni noi"},
};

const TQuoted MendedHints[] = {
    // "cannot be recovered" promised what an overwrite cannot do on most disks of today: the
    // hint says where three passes help.
    {"chk3PassWipe",
     "Overwrites a wiped file three times instead of once. That helps only where the overwrite\r\n"
     "reaches the file's own blocks: a rotating disk with an ordinary file system.\r\n"
     "On an SSD, a copy-on-write file system (btrfs), a shared or network file the\r\n"
     "old data may stay elsewhere whatever the passes; the job list says which.",
     "Suprascrie fisierul sters de trei ori in loc de o data. Ajuta doar unde suprascrierea\r\n"
     "ajunge la blocurile fisierului: un disc rotativ cu un sistem de fisiere obisnuit.\r\n"
     "Pe un SSD, un sistem copy-on-write (btrfs), un fisier partajat sau de retea\r\n"
     "datele vechi pot ramane in alta parte oricati pasi ar fi; lista de sarcini spune."},
    {"lblStrength",
     "How long an attacker with eight graphics cards needs to guess this password (zxcvbn's\r\n"
     "estimate) with the chosen algorithm. The key is one SHA-1 of the password, so\r\n"
     "the password is the whole protection: a passphrase of several words is best.",
     "Cat ii trebuie unui atacator cu opt placi grafice sa ghiceasca parola (estimare\r\n"
     "zxcvbn) cu algoritmul ales. Cheia este un singur SHA-1 al parolei, asa ca parola\r\n"
     "este toata protectia: o fraza din mai multe cuvinte este cea mai buna."},
    {"btnHelp", "Opens the manual (Help/Morvane.html) in your browser.",
     "Deschide manualul (Help/Morvane.html) in browser."},
    {"btnURL", "Opens the manual (Help/Morvane.html) in your browser.",
     "Deschide manualul (Help/Morvane.html) in browser."},
    {"btnUpdate", "Tells how this copy of Morvane is updated, and its version.",
     "Arata cum se actualizeaza aceasta copie Morvane si versiunea ei."},
    {"Image2", "Double-click on this logo to open the manual.",
     "Dublu-click pe acest logo pentru a deschide manualul."},
};

const struct
{
    const char* English;
    const char* Romanian;
} MendedAlgorithms[6] = {
    {"Twofish (160-bit key from the password)", "Twofish (cheie de 160 biti din parola)"},
    {"AES (Rijndael) (160-bit key from the password)",
     "AES (Rijndael) (cheie de 160 biti din parola)"},
    {"Rc2 (160-bit key from the password)", "Rc2 (cheie de 160 biti din parola)"},
    {"Gost (160-bit key from the password)", "Gost (cheie de 160 biti din parola)"},
    {"Cast128 (128-bit key from the password)", "Cast128 (cheie de 128 biti din parola)"},
    {"Blowfish (160-bit key from the password)", "Blowfish (cheie de 160 biti din parola)"},
};

const TQuoted ZeroTexts[] = {
    {"lblElapsed", "Elapsed time : 0 s", "Au trecut : 0 s"},
    {"lblRemaining", "Remaining time : 0 s", "Timp ramas : 0 s"},
    {"lblSpeed", "Encryption speed : 0 KB/s", "Viteza de criptare : 0 KB/s"},
    {"lblRate", "Compressed to : 100 %", "Compresat la : 100 %"},
};
// clang-format on

class Languages : public TAppFixture
{
protected:
    void ExpectLanguage(bool english)
    {
        EXPECT_EQ(variabile.CurrentLanguage, english ? 0 : 1);
        for (size_t i = 0; i < 28; ++i)
            EXPECT_EQ(variabile.Texts[i], english ? EnglishTexts[i] : RomanianTexts[i])
                << "entry " << i;
        for (const TQuoted& q : Captions)
            EXPECT_EQ(window.Text(q.Control), english ? q.English : q.Romanian) << q.Control;
        for (const TQuoted& q : Hints)
            EXPECT_EQ(window.Hint(q.Control), english ? q.English : q.Romanian) << q.Control;
        for (const TQuoted& q : ZeroTexts)
            EXPECT_EQ(window.Text(q.Control), english ? q.English : q.Romanian) << q.Control;
        for (const char* control : {"btnURL", "Label5", "lblCoding", "lblDisclaimer"})
            EXPECT_FALSE(window.Text(control).empty()) << control;
        for (const TQuoted& q : MendedCaptions)
            EXPECT_EQ(window.Text(q.Control), english ? q.English : q.Romanian) << q.Control;
        for (const TQuoted& q : MendedHints)
            EXPECT_EQ(window.Hint(q.Control), english ? q.English : q.Romanian) << q.Control;
        const std::vector<std::string> algorithms = window.Items("edtAlgorithm");
        ASSERT_EQ(algorithms.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(algorithms[i],
                      english ? MendedAlgorithms[i].English : MendedAlgorithms[i].Romanian);
    }

    // Every text and hint of every control that carries them.
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> all;
        for (const app::TControlSpec& spec : app::MainControls()) {
            all[std::string(spec.Name) + ".hint"] = window.Hint(spec.Name);
            if (spec.Kind != app::TControlKind::Page && spec.Kind != app::TControlKind::Image &&
                spec.Kind != app::TControlKind::ComboBox &&
                spec.Kind != app::TControlKind::ListBox &&
                spec.Kind != app::TControlKind::ProgressBar)
                all[spec.Name] = window.Text(spec.Name);
        }
        return all;
    }

    void SelectLanguage(int index)
    {
        ASSERT_TRUE(window.UserClick("btnOptions"));
        ASSERT_TRUE(window.UserSelect("edtLanguage", index));
    }
};

TEST_F(Languages, EnglishAtStartThenRomanianThenEnglishAgain)
{
    Create();
    ExpectLanguage(true);
    const auto english = Snapshot();
    SelectLanguage(1);
    ExpectLanguage(false);
    const auto romanian = Snapshot();
    // Every caption and hint of the tables changed but the few that read the same.
    int same = 0;
    for (const auto& [key, text] : english)
        if (!text.empty() && romanian.at(key) == text)
            ++same;
    EXPECT_LE(same, 9)
        << "GroupBox5, Label14, btnStop, the fixed texts and the window's own fields";
    SelectLanguage(0);
    ExpectLanguage(true);
    auto again = Snapshot();
    // The title is the page's (Encrypt at start, Options now); everything else is restored.
    auto before = english;
    before.erase("lblTopCaption");
    again.erase("lblTopCaption");
    EXPECT_EQ(again, before);
}

// The key sizes the list names are the ones the key set-up gives: SHA-1's 160 bits, cut to the
// cipher's maximum.
TEST_F(Languages, AlgorithmListNamesTheKeyAPasswordGives)
{
    Create();
    const std::vector<std::string> items = window.Items("edtAlgorithm");
    for (uint8_t index = 0; index < 6; ++index) {
        const auto cipher = cipher::CreateCipher(index);
        const int bits = std::min(160, cipher->MaxKeyBits());
        EXPECT_NE(items[index].find("(" + std::to_string(bits) + "-bit key from the password)"),
                  std::string::npos)
            << items[index];
    }
}

TEST_F(Languages, AlgorithmChoiceStaysAcrossASwitch)
{
    Create();
    ASSERT_TRUE(window.UserClick("btnOptions"));
    ASSERT_TRUE(window.UserSelect("edtAlgorithm", 4));
    SelectLanguage(1);
    EXPECT_EQ(window.ItemIndex("edtAlgorithm"), 4);
    EXPECT_EQ(variabile.AlgorithmIndex, 4);
    SelectLanguage(0);
    EXPECT_EQ(window.ItemIndex("edtAlgorithm"), 4);
}

// Alt with a letter: every shortcut is a letter of its caption, and no two controls shown at the
// same time share one, on every page in both languages.
TEST_F(Languages, ShortcutsAreInTheirCaptionsAndNeverClash)
{
    Create();
    const auto lower = [](char c) { return static_cast<char>(std::tolower(c)); };
    for (int language : {0, 1}) {
        SelectLanguage(language);
        for (int page = 0; page < app::PageCount; ++page) {
            SCOPED_TRACE(std::string(language ? "Romanian, " : "English, ") + app::PageName(page));
            std::map<char, std::string> taken;
            for (const app::TControlSpec& spec : app::MainControls()) {
                if (spec.Page != app::NoPage && spec.Page != page)
                    continue;
                const auto kind = spec.Kind;
                if (kind != app::TControlKind::Button && kind != app::TControlKind::Label &&
                    kind != app::TControlKind::GroupBox && kind != app::TControlKind::CheckBox &&
                    kind != app::TControlKind::RadioButton)
                    continue;
                const char letter = window.Mnemonic(spec.Name);
                if (letter == 0)
                    continue;
                std::string caption = window.Text(spec.Name);
                std::transform(caption.begin(), caption.end(), caption.begin(), lower);
                EXPECT_NE(caption.find(lower(letter)), std::string::npos)
                    << spec.Name << " '" << letter << "' in " << caption;
                const auto [it, fresh] = taken.emplace(lower(letter), spec.Name);
                EXPECT_TRUE(fresh)
                    << "'" << letter << "' of " << spec.Name << " and " << it->second;
            }
            // The page's own first controls and the ones outside the pages all have one.
            EXPECT_GE(taken.size(), page == app::PageTools || page == app::PageStatus ? 10u : 11u);
        }
    }
    // Both Start captions of both languages hold Start's letter.
    for (int language : {0, 1}) {
        SelectLanguage(language);
        for (const char* page : {"btnEncrypt", "btnDecrypt"}) {
            ASSERT_TRUE(window.UserClick(page));
            std::string caption = window.Text("btnStart");
            std::transform(caption.begin(), caption.end(), caption.begin(), lower);
            EXPECT_NE(caption.find(lower(window.Mnemonic("btnStart"))), std::string::npos)
                << caption;
        }
    }
}

// The shortcuts act as the Qt window's do: a page's button is clicked, a label's field and the
// password group's field take the focus, and a letter of a hidden page does nothing.
TEST_F(Languages, ShortcutsActOnTheShownPage)
{
    Create();
    EXPECT_TRUE(window.UserPressAlt('D'));
    EXPECT_EQ(window.PageIndex(), app::PageDecrypt);
    EXPECT_TRUE(window.UserPressAlt('f'));
    EXPECT_EQ(window.FocusedControl(), "edtDecInput");
    EXPECT_TRUE(window.UserPressAlt('p'));
    EXPECT_EQ(window.FocusedControl(), "edtPassword");
    EXPECT_FALSE(window.UserPressAlt('g')) << "the Options page's algorithm label";
    EXPECT_TRUE(window.UserPressAlt('w'));
    EXPECT_TRUE(window.Checked("chkDecWipeInput"));
    SelectLanguage(1);
    EXPECT_TRUE(window.UserPressAlt('u'));
    EXPECT_EQ(window.PageIndex(), app::PageTools);
}

TEST_F(Languages, NoTextNamesAnotherSystem)
{
    Create();
    // The caption under the system picture names the system of this build, in both languages.
    const std::string designedFor = std::string("Designed for ") + MORVANE_SYSTEM_NAME;
    EXPECT_EQ(window.Text("lblDesignedFor"), designedFor);
    EXPECT_GT(std::string(MORVANE_SYSTEM_NAME).size(), 0u);
    for (int language : {1, 0}) {
        SelectLanguage(language);
        EXPECT_EQ(window.Text("lblDesignedFor"), designedFor);
        // The self-decrypting file's system is a choice between two systems, named as such.
        for (const auto& [key, text] : Snapshot()) {
            if (key != "Label14.hint" && key != "edtSfxTarget.hint") {
                EXPECT_EQ(text.find("Windows"), std::string::npos) << key << ": " << text;
            }
        }
    }
}

// The self-decrypting file's system in both languages: the label, the two entries (the choice
// kept across a switch) and a hint that says which name goes to whom.
TEST_F(Languages, TheSelfDecryptingSystemInBothLanguages)
{
    Create();
    window.UserClick("chkEncSelfExtract");
    ASSERT_TRUE(window.UserSelect("edtSfxTarget", 1));
    const struct
    {
        int Language;
        std::vector<std::string> Items;
        const char* SendWindows;
        const char* SendLinux;
    } cases[] = {
        {1,
         {"pentru Windows", "pentru Linux"},
         ".exe unui utilizator Windows",
         ".run unui\r\nutilizator Linux"},
        {0, {"for Windows", "for Linux"}, ".exe to a Windows user", ".run to a Linux\r\nuser"},
    };
    for (const auto& c : cases) {
        SelectLanguage(c.Language);
        EXPECT_EQ(window.Text("Label14"), "Program");
        EXPECT_EQ(window.Items("edtSfxTarget"), c.Items);
        EXPECT_EQ(window.ItemIndex("edtSfxTarget"), 1);
        EXPECT_EQ(variabile.SfxTarget, engine::TSfxTarget::Linux);
        // The box names the file of the system chosen.
        EXPECT_TRUE(window.Text("chkEncSelfExtract").ends_with("(run)"))
            << window.Text("chkEncSelfExtract");
        ASSERT_TRUE(window.UserClick("btnEncrypt"));
        ASSERT_TRUE(window.UserSelect("edtSfxTarget", 0));
        EXPECT_TRUE(window.Text("chkEncSelfExtract").ends_with("(exe)"))
            << window.Text("chkEncSelfExtract");
        ASSERT_TRUE(window.UserSelect("edtSfxTarget", 1));
        for (const char* control : {"Label14", "edtSfxTarget"}) {
            const std::string hint = window.Hint(control);
            EXPECT_NE(hint.find(c.SendWindows), std::string::npos) << hint;
            EXPECT_NE(hint.find(c.SendLinux), std::string::npos) << hint;
        }
    }
}

TEST_F(Languages, TitleOfTheOptionsPageFollowsTheSwitch)
{
    Create();
    SelectLanguage(1);
    EXPECT_EQ(window.Text("lblTopCaption"), "Optiuni");
    SelectLanguage(0);
    EXPECT_EQ(window.Text("lblTopCaption"), "Options");
}

TEST_F(Languages, StartCaptionAfterASwitchFromTheDecryptPage)
{
    Create();
    ASSERT_TRUE(window.UserClick("btnDecrypt"));
    EXPECT_EQ(window.Text("btnStart"), "Decrypt !");
    SelectLanguage(1);
    EXPECT_EQ(window.Text("btnStart"), "Cripteaza !");
    ASSERT_TRUE(window.UserClick("btnDecrypt"));
    EXPECT_EQ(window.Text("btnStart"), "Decripteaza !");
    EXPECT_EQ(window.Text("lblTopCaption"), "Decriptare");
}

TEST_F(Languages, StatusLabelsAreResetBySwitching)
{
    Create();
    // As a job leaves them.
    window.SetText("lblElapsed", "Elapsed time : 7 s");
    window.SetText("lblRemaining", "Remaining time : 2 s");
    window.SetText("lblSpeed", "Encryption speed : 12.3 MB/s");
    window.SetText("lblRate", "Compressed to : 25 %");
    window.SetText("lblUsedMemory", "Used memory : 4882 KBytes");
    SelectLanguage(1);
    for (const TQuoted& q : ZeroTexts)
        EXPECT_EQ(window.Text(q.Control), q.Romanian) << q.Control;
    EXPECT_EQ(window.Text("lblUsedMemory"), "Memorie folosita : 0 KBytes");
}

TEST_F(Languages, JobTextsFollowTheLanguage)
{
    Create();
    SelectLanguage(1);
    const engine::TJobTexts& texts = form->JobHost().Texts();
    EXPECT_EQ(texts.InputMissing, "Fisierul de intrare selectat nu exista !");
    EXPECT_EQ(texts.OverwriteQuestion, "Fisierul de iesire exista - Suprascrieti?");
    EXPECT_EQ(texts.UnableToOpenInput, "Eroare la deschiderea fisierului de intrare !");
    EXPECT_EQ(texts.InvalidFileType, "Fisierul de decriptat nu este valid !");
    EXPECT_EQ(texts.SameInputOutput,
              "Fisierul de intrare trebuie sa fie diferit de cel de iesire !");
    EXPECT_EQ(texts.InvalidPassword, "Parola incorecta !");
    EXPECT_EQ(texts.ElapsedTime, "Au trecut : ");
    EXPECT_EQ(texts.RemainingTime, "Timp ramas : ");
    EXPECT_EQ(texts.EncryptionSpeed, "Viteza de criptare : ");
    EXPECT_EQ(texts.DecryptionSpeed, "Viteza de decriptare : ");
    EXPECT_EQ(texts.CompressedTo, "Compresat la : ");
    SelectLanguage(0);
    EXPECT_EQ(form->JobHost().Texts().InvalidPassword, "Invalid password !");
}

// Every damage text has its Romanian words, without diacritics like every Romanian text here,
// with the same {key} marks as the English one: a translation that dropped or misspelt a mark
// would leave a figure out or a mark in the text. The window's job texts carry them.
TEST_F(Languages, DamageTextsKeepTheirMarksInRomanian)
{
    using T = engine::TDamageTexts;
    const struct
    {
        const char* Name;
        std::string T::*Text;
    } members[] = {
#define M(name) {#name, &T::name}
        M(LargeCountLink),
        M(DigitGroupSeparator),
        M(Damaged),
        M(DamagedShort),
        M(Cut),
        M(SaveQuestion),
        M(OneByte),
        M(Bytes),
        M(OneChunk),
        M(Chunks),
        M(ByteRange),
        M(NoBytes),
        M(OneChunkAt),
        M(ChunkRange),
        M(OfCount),
        M(ChunksOnward),
        M(ZeroedOne),
        M(ZeroedMany),
        M(MissingOne),
        M(MissingMany),
        M(MissingOnward),
        M(MissingBytes),
        M(UncheckedBytes),
        M(NoChunkIntact),
        M(OneChunkIntact),
        M(ChunksIntact),
        M(RecoveredUnchecked),
        M(RecoveredPartUnchecked),
        M(RecoveredShare),
        M(RecoveredRestUnknown),
        M(ReportContainer),
        M(ReportSalvaged),
        M(ReportGood),
        M(ReportZeroed),
        M(ReportMissing),
        M(ReportUnchecked),
        M(ReportNotes),
        M(InflateInflated),
        M(InflateBadHeader),
        M(InflateNeedsDictionary),
        M(InflateBadData),
        M(InflateTooLong),
        M(InflateTooShort),
        M(InflateBadChecksum),
        M(InflateTrailingBytes),
        M(InflateUnknown),
        M(EndsBeforeThem),
        M(EndsBeforeIt),
        M(LengthUnknown),
        M(CutInsideChunk),
        M(DamageEndNotFound),
        M(EntryTooFew),
        M(EntryCorrected),
        M(TableCut),
        M(BytesAfterTable),
        M(LastByStreamCount),
        M(LastByStreamImpossible),
        M(LastByStreamSize),
        M(CrcDiffersDamaged),
        M(CrcDiffers),
        M(CbcBlockCut),
        M(CutBytesThere),
        M(NothingRecoverable),
        M(NothingRecoverableWritten),
        M(NothingSalvagedPassword),
        M(NothingSalvagedNameTaken)
#undef M
    };
    const auto marks = [](const std::string& text) {
        std::set<std::string> found;
        for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
            found.insert(text.substr(at, text.find('}', at) - at + 1));
        return found;
    };
    const T english = app::DamageTexts(0);
    const T romanian = app::DamageTexts(1);
    for (const auto& m : members) {
        SCOPED_TRACE(m.Name);
        const std::string& ro = romanian.*m.Text;
        EXPECT_EQ(english.*m.Text, T{}.*m.Text) << "English is the engine's own";
        EXPECT_NE(ro, english.*m.Text) << "not translated";
        EXPECT_EQ(marks(ro), marks(english.*m.Text)) << ro;
        // ASCII, but for the dash of a byte range.
        std::string plain = ro;
        for (size_t at; (at = plain.find("\u2013")) != std::string::npos;)
            plain.erase(at, 3);
        EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) << ro;
    }
    EXPECT_EQ(english.DecimalSeparator, '.');
    EXPECT_EQ(romanian.DecimalSeparator, ',');

    Create();
    SelectLanguage(1);
    EXPECT_EQ(form->JobHost().Texts().Damage.DamagedShort, "Containerul este deteriorat.");
    EXPECT_EQ(form->JobHost().Texts().Damage.DecimalSeparator, ',');
    SelectLanguage(0);
    EXPECT_EQ(form->JobHost().Texts().Damage.DamagedShort, "The container is damaged.");
    EXPECT_EQ(form->JobHost().Texts().Damage.DecimalSeparator, '.');
}

// A host that asks no question (a salvage asked for, or none offered) shows the damage in its
// message: the map says where, so the line above it only that the container is damaged, in the
// host's language, as in English.
TEST_F(Languages, TheDamageMessageLeavesTheWhereToTheMapInEitherLanguage)
{
    struct TLanguageHost : TRecordingHost
    {
        engine::TJobTexts texts;
        const engine::TJobTexts& Texts() const override { return texts; }
    };
    const struct
    {
        uint8_t Language;
        bool Salvage;
        std::string Message; // its beginning
    } cases[] = {
        {0, false,
         "The container is damaged.\n  chunk 2 of 3 (bytes 32767\u201365533 of the file) does not "
         "inflate: inflates to more bytes than the chunk holds\n  2 chunks are intact"},
        {1, false,
         "Containerul este deteriorat.\n  fragmentul 2 din 3 (octetii 32767\u201365533 ai "
         "fisierului) nu poate fi decomprimat: se decomprima in mai multi octeti decat are "
         "fragmentul\n  2 fragmente sunt intacte"},
        {0, true,
         "The container is damaged.\n  chunk 2 of 3 (bytes 32767\u201365533 of the file) does not "
         "inflate: inflates to more bytes than the chunk holds\n  2 chunks are intact\n\n"
         "What could be recovered was saved as: "},
        {1, true,
         "Containerul este deteriorat.\n  fragmentul 2 din 3 (octetii 32767\u201365533 ai "
         "fisierului) nu poate fi decomprimat: se decomprima in mai multi octeti decat are "
         "fragmentul\n  2 fragmente sunt intacte\n\nCe se putea recupera a fost salvat ca: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Language) + (c.Salvage ? ", salvage" : ""));
        TTempDir dir;
        std::filesystem::copy_file(DataPath("fixtures/salvage_chunk_flipped_bit.mvx"),
                                   dir / "a.mvx");
        TLanguageHost host;
        app::SetSalvageTexts(c.Language, host.texts);
        host.PasswordText = "golden password";
        engine::TJobOptions options;
        options.Salvage = c.Salvage;
        const engine::TJobResult result =
            engine::DecryptFile(host, options, dir / "a.mvx", dir.Path());
        EXPECT_EQ(result.Outcome, engine::TJobOutcome::Damaged);
        ASSERT_EQ(host.Messages.size(), 1u);
        EXPECT_EQ(host.Messages[0].Text.rfind(c.Message, 0), 0u) << host.Messages[0].Text;
    }
}

TEST_F(Languages, RoutinesWorkOnAnyWindowWithoutTheForm)
{
    app::THeadlessWindow bare;
    app::TVariabile v;
    app::ApplyRomanianTexts(bare, v);
    EXPECT_EQ(v.CurrentLanguage, 1);
    EXPECT_EQ(bare.Text("chkIncludeCRC"), "  Include CRC");
    EXPECT_EQ(bare.Hint("edtPassword"), "Introduceti parola dorita in acest camp.");
    app::ApplyEnglishTexts(bare, v);
    EXPECT_EQ(bare.Text("chkIncludeCRC"), "  Include CRC");
    EXPECT_EQ(bare.Hint("Image1").rfind("Double-click on this logo to open ", 0), 0u);
    EXPECT_EQ(v.Text(TText::ConfirmPrompt), "Please reenter your password : ");
}

// The hints of the two boxes say, in both languages, what each stores in plain and what that
// tells a reader of the container, so the choice to untick them stays an informed one.
TEST_F(Languages, TheCheckBoxHintsSayWhatIsStoredAndWhatItTells)
{
    struct TCase
    {
        int Language;
        const char* Control;
        std::vector<const char*> Says;
    };
    const TCase cases[] = {
        {1, "chkIncludePass", {"valoare de verificare", "parola gresita", "parola ghicita"}},
        {1, "chkIncludeCRC", {"CRC32 al fisierului original", "necriptat", "parola gresita"}},
        {0, "chkIncludePass", {"check value", "wrong password is refused", "password guess"}},
        {0, "chkIncludeCRC", {"CRC-32 of the plain file", "unencrypted", "wrong password"}},
    };
    Create();
    for (const TCase& c : cases) {
        if (variabile.CurrentLanguage != c.Language)
            SelectLanguage(c.Language);
        const std::string hint = window.Hint(c.Control);
        for (const char* words : c.Says)
            EXPECT_NE(hint.find(words), std::string::npos)
                << c.Control << " (" << c.Language << "): " << hint;
    }
}

} // namespace
} // namespace mv::test
