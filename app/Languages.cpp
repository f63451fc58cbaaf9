/*
 * Supplies every user-visible text of the main window and its messages in two languages, English
 * (language 0) and Romanian (language 1). Static tables pair each control name with its caption,
 * hint, keyboard letter or zero-progress text in both languages, and Apply walks them to push the
 * chosen language onto a TMainWindow and store the matching TTexts in TVariabile. The remaining
 * free functions build one-off messages for settings, help, updates, batch jobs, damaged-container
 * salvage and restored names. Batch summaries share NameLines, which caps each list at ListedNames
 * entries. Most text builders treat only 1 as Romanian and any other value as English, while Apply
 * treats only 0 as English.
 */
#include "app/Languages.h"

#include "app/MainControls.h"

#include "engine/JobHost.h"
#include "engine/Work.h"
#include "platform/FileSystem.h"

#include <cctype>
#include <filesystem>
#include <string>

namespace mv::app {

namespace {

// One row per control (or group of controls sharing a text): English, then Romanian.
struct TRow
{
    // Control names that receive the same text; a row names several controls when they share one
    // caption or hint.
    std::initializer_list<const char*> Controls;
    // Text used when the language is 0 in Apply, or any value other than 1 in ControlCaption.
    std::string English;
    // Text used for language 1. Apply also uses it for any other non-zero value.
    std::string Romanian;
};

// Windows line break placed inside multi-line hints. The "+" operator needs a std::string operand,
// which is why this is not a bare literal.
const std::string Crlf = "\r\n";

// A decryption that nothing in the container confirmed (no CRC-32, no compressed body).
const std::string NotConfirmedRomanian =
    "Decriptare neconfirmata: Morvane nu a putut verifica parola.\n\n"
    "Containerul nu contine nici CRC32, nici un corp comprimat, asa ca o parola gresita sau un "
    "container deteriorat dau un fisier de marimea corecta pe care nimic nu il deosebeste de cel "
    "bun. Fisierul decriptat poate fi de nefolosit.\n\n"
    "Deschideti-l si vedeti daca este corect inainte de a va baza pe el. Containerul a fost "
    "pastrat: daca fisierul nu este corect, decriptati containerul din nou cu parola corecta.";

// clang-format off
const TTexts EnglishTexts = {
    "Used memory : ", "Encrypt", "Decrypt", "Tools", "Options", "About", "Encrypt !", "Decrypt !",
    "Please select a file to encrypt !", "Please select output file !",
    "Input and output must not be the same !", "Please enter password !", "Confirm",
    "Please reenter your password : ", "Password retyped incorectly !",
    "Please select a file to decrypt !", "Please select output path !",
    "Help file not found! Try to reinstall Morvane.", "Output file already exists - Overwrite?",
    "Input file doesn't exist !", "Unable to open input file", "Invalid input file type !",
    "Invalid password !", "Elapsed time : ", "Remaining time : ", "Encryption speed : ",
    "Decryption speed : ", "Compressed to : ",
    engine::TJobTexts{}.TestingSpeed, engine::TJobTexts{}.TestFailed,
    engine::TJobTexts{}.NotConfirmed, engine::TJobTexts{}.NotConfirmedLeftAlone,
    engine::TJobTexts{}.NotConfirmedKeptAs, engine::TJobTexts{}.NotConfirmedNotWiped,
    engine::TJobTexts{}.LineDecryptUnconfirmed, engine::TJobTexts{}.PasswordMatchedAs,
    engine::TJobTexts{}.StoppedBeforeWipe};

// Positional aggregate of TTexts. It must list its strings in the same order and number as
// EnglishTexts, because each position fills the same TTexts field in both languages.
const TTexts RomanianTexts = {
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
    "Viteza de decriptare : ", "Compresat la : ",
    "Viteza de testare : ",
    "Testul fisierului de iesire a ESUAT: octetii recititi de pe disc nu sunt cei scrisi. "
    "Fisierul de iesire a fost sters, iar fisierul de intrare a fost pastrat. Fisier de iesire: ",
    NotConfirmedRomanian, "Acest fisier a fost lasat asa cum era: ",
    "Fisierul decriptat este langa el: ", "Containerul nu a fost sters: ",
    "Decriptare neconfirmata >> ", "parola s-a potrivit ca pagina de cod ",
    " ; oprit inainte de stergere"};

// Caption for each control, applied by Apply and searched by ControlCaption. ControlCaption
// returns the first row naming a control, so a control should appear in only one row here.
const TRow Captions[] = {
    {{"btnOptions"}, "Options", "Optiuni"},
    {{"btnHelp"}, "Help", "Ajutor"},
    {{"btnAbout"}, "About", "Despre"},
    {{"btnExit"}, "Exit", "Iesire"},
    {{"btnEncrypt"}, "Encrypt", "Cripteaza"},
    {{"btnDecrypt"}, "Decrypt", "Decripteaza"},
    {{"btnTools"}, "Tools", "Unelte"},
    {{"btnStatus"}, "Status >>", "Stare >>"},
    {{"Label2"}, "Input file", "Fisier de criptat"},
    {{"Label3"}, "Output file", "Fisier iesire"},
    {{"btnEncInput", "btnEncOutput", "btnDecInput", "btnDecOutput", "btnTempPath"},
     "Browse...", "Deschide..."},
    {{"Label4"}, "Select a file to encrypt, output file, enter password and press \"Encrypt !\"",
     "Selecteaza fisierul de criptat, fisierul de iesire si apasa \"Cripteaza !\""},
    {{"GroupBox2", "GroupBox6"}, "  Quick options  ", "  Optiuni rapide  "},
    {{"chkEncCompress"}, "  Compress file before encrypting", "  Comprima fisierul de criptat"},
    {{"chkEncWipeInput"}, "  Wipe input file", "  Sterge fisierul de intrare"},
    {{"chkEncTestOutput"}, "  Test output file", "  Testeaza fisierul de iesire"},
    {{"chkIncludePass"}, "  Include password check", "  Include verificare parola"},
    {{"chkIncludeCRC"}, "  Include CRC", "  Include CRC"},
    {{"chkEncSelfExtract"}, "  Build self-decrypt output files (exe)",
     "  Creeaza fisiere auto-decriptabile (exe)"},
    {{"Label14"}, "Program", "Program"},
    {{"Label15"}, "Password reading", "Citirea parolei"},
    {{"Label9"}, "Select a file to decrypt, output path, enter password and press \"Decrypt !\"",
     "Selecteaza fisierul de decriptat, directorul de iesire si apasa \"Decripteaza !\""},
    {{"Label10"}, "File to decrypt", "Fisier de decriptat"},
    {{"Label11"}, "Output path", "Director de iesire"},
    {{"chkDecWipeInput"}, "  Wipe input file", "  Sterge fisier intrare"},
    {{"chkDecTestOutput"}, "  Test output file", "  Testeaza fisierul rezultat"},
    {{"GroupBox3"}, "  Tools  ", "  Unelte  "},
    {{"GroupBox4"}, "  Algorithm  ", "  Algoritm  "},
    {{"Label1"}, "Select algorithm", "Selecteaza algoritmul"},
    {{"Label12"}, "Cipher mode", "Mod de criptare"},
    {{"Label13"}, "Code page of old containers", "Pagina de cod veche"},
    {{"GroupBox5"}, "  Program  ", "  Program  "},
    {{"Label7"}, "Language", "Limba"},
    {{"btnUpdate"}, "Check for updates", "Verifica versiuni noi"},
    {{"FlatRadioButton1"}, "System temp path", "Temp sistem"},
    {{"FlatRadioButton2"}, "Select path", "Selecteaza director"},
    {{"chkAssociate"}, "  Associate *.mvx files with Morvane",
     "  Deschide fisierele *.mvx cu Morvane"},
    {{"chkShowHint"}, "  Show hints (for beginners)", "  Arata mesaje ajutatoare (hints)"},
    {{"chk3PassWipe"}, "  3 pass wiping (more secure, slower)", "  Stergere in 3 pasi (sigura)"},
    {{"lblVersion"}, "Morvane v0.5 beta 3 ", "Morvane v0.5 beta 3"},
    {{"lblUsedMemory"}, "Used memory : 0 KBytes", "Memorie folosita : 0 KBytes"},
    {{"btnURL"}, "Open the manual", "Deschide manualul"},
    {{"btnStop"}, "Stop", "Stop"},
    {{"GroupBox1"}, "  Password  ", "  Parola  "},
    {{"btnStart"}, "Encrypt !", "Cripteaza !"},
    // The About page's rights notice, credit and disclaimer.
    {{"Label5"}, "(c) The Morvane developers. Free to use, without any warranty.",
     "(c) Dezvoltatorii Morvane. Gratuit, fara nicio garantie."},
    {{"lblCoding"}, "Written by the Morvane developers", "Scris de dezvoltatorii Morvane"},
    {{"lblDisclaimer"},
     "A forgotten password cannot be recovered. The password check and the CRC-32 only tell a "
     "wrong password or a damaged file. The password is the whole protection: the row above "
     "its field says how long it holds. On an SSD or btrfs a wipe may not reach older copies; "
     "the job list says what each wipe did. Keep copies of what matters.",
     "O parola uitata nu poate fi recuperata. Verificarea parolei si CRC-ul arata doar o parola "
     "gresita sau un fisier deteriorat. Parola este toata protectia: randul de deasupra "
     "campului spune cat rezista. Pe un SSD sau btrfs stergerea poate lasa copii vechi; lista "
     "de sarcini spune ce a facut. Pastrati copii ale fisierelor importante."},
};

// Hover hints applied through SetHint. The rows for Label15 and Label14 give the label and its
// list the same hint. Hints built with "+" become std::string at static initialization.
const TRow Hints[] = {
    {{"btnEncrypt"}, "Use this tab to encrypt your files.",
     "Foloseste acest tab pentru a encripta fisiere."},
    {{"btnDecrypt"}, "Use this tab to decrypt your files.",
     "Foloseste acest tab pentru a decripta fisiere."},
    {{"btnTools"}, "Some useful plug-ins added to Morvane", "Programele utile adaugate la Morvane."},
    {{"btnOptions"}, "Set some options for Morvane.", "Optiuni legate de functionarea programului."},
    {{"btnHelp"}, "Opens the manual (Help/Morvane.html) in your browser.",
     "Deschide manualul (Help/Morvane.html) in browser."},
    {{"btnUpdate"}, "Tells how this copy of Morvane is updated, and its version.",
     "Arata cum se actualizeaza aceasta copie Morvane si versiunea ei."},
    {{"btnURL"}, "Opens the manual (Help/Morvane.html) in your browser.",
     "Deschide manualul (Help/Morvane.html) in browser."},
    {{"btnAbout"}, "Stuff about Morvane, license and other things.",
     "Despre Morvane, licenta si alte lucruri."},
    {{"btnExit"}, "Leave Morvane. Have a good day !", "Iesire din Morvane. Va dorim o zi buna!"},
    {{"Image1"}, std::string("Double-click on this logo to open ") + VendorAddress,
     std::string("Dublu-click pe acest logo pentru a deschide ") + VendorAddress},
    {{"Image2"}, "Double-click on this logo to open the manual.",
     "Dublu-click pe acest logo pentru a deschide manualul."},
    {{"btnStart"}, "Start encryption/decryption !", "Porneste criptarea/decriptarea !"},
    {{"edtPassword"}, "Enter desired password in this field.",
     "Introduceti parola dorita in acest camp."},
    {{"edtAlgorithm"}, "Select what encryption algorithm to use.",
     "Selectati algoritmul de criptare dorit."},
    {{"edtCipherMode"}, "Select encryption mode. For maximal performance use cmCBC.",
     "Selectati modul de criptare dorit." + Crlf +
         "Pentru a obtine o viteza maxima de criptare folositi cmCBC."},
    {{"Label15", "edtPasswordReading"},
     "A container holds the password as the bytes of code page 1250 or 1252, as the system "
     "that wrote it stored it, or as UTF-8. Every reading is tried; where the container cannot "
     "tell the right one (no check value and no CRC-32), choose the one to use alone and "
     "decrypt again.",
     "Un container pastreaza parola ca octetii paginii de cod 1250 sau 1252, asa cum a scris-o "
     "sistemul care l-a creat, sau ca UTF-8. Sunt incercate toate citirile; cand containerul nu "
     "o poate deosebi pe cea corecta (fara valoare de control si fara CRC32), alegeti-o pe cea "
     "de folosit si decriptati din nou."},
    {{"edtCodePage"},
     "Old containers hold file names in the code page of the system that wrote them. A password "
     "is tried in code pages 1250 and 1252 and as typed, and the name is read in the one that "
     "opened the container. Names Morvane wrote read as they were typed; others that the password "
     "does not tell are read by their letters where only one code page makes words of them, and "
     "by this choice otherwise.",
     "Containerele vechi pastreaza numele fisierelor in pagina de cod a sistemului care le-a "
     "scris. Parola este incercata in paginile de cod 1250 si 1252 si asa cum a fost tastata, "
     "iar numele este citit in cea care a deschis containerul. Numele scrise de Morvane se citesc "
     "asa cum au fost tastate; celelalte, cand parola nu spune nimic, sunt citite dupa litere "
     "daca doar o pagina de cod face cuvinte din ele, altfel dupa aceasta optiune."},
    {{"Label14", "edtSfxTarget"},
     "The system the self-decrypting file runs on: for Windows it is a program named .exe, for" +
         Crlf + "Linux one named .run. Send the .exe to a Windows user and the .run to a Linux" +
         Crlf + "user; neither runs on the other system.",
     "Sistemul pe care ruleaza fisierul auto-decriptabil: pentru Windows este un program .exe," +
         Crlf + "pentru Linux unul .run. Trimiteti .exe unui utilizator Windows si .run unui" +
         Crlf + "utilizator Linux; niciunul nu ruleaza pe celalalt sistem."},
    {{"chkAssociate"}, "Open MVX files by using Morvane by default.",
     "Selectati aceasta optiune pentru a folosi implicit Morvane la deschiderea fisierelor MVX."},
    {{"chkShowHint"}, "Some useful hints for new users of this program.",
     "Cateva mesaje ajutatoare in lucrul cu Morvane." + Crlf +
         "Dupa ce va obisnuiti cu programul, s-ar putea sa devina deranjante si le puteti "
         "dezactiva."},
    {{"chkIncludePass"},
     "Stores an encrypted check value, so a wrong password is refused at once and replaces" + Crlf +
         "nothing. Anyone holding the container can use it to test a password guess quickly;" +
         Crlf + "the password itself is the protection, so choose a long one.",
     "Salveaza o valoare de verificare criptata, asa ca o parola gresita este refuzata imediat" +
         Crlf + "si nu inlocuieste nimic. Oricine are containerul o poate folosi pentru a" + Crlf +
         "incerca rapid o parola ghicita; protectia este parola, alegeti una lunga."},
    {{"chkIncludeCRC"},
     "Stores the CRC-32 of the plain file, unencrypted, so the decrypted file is checked and a" +
         Crlf + "wrong password or a damaged container is found. A reader of the container can" +
         Crlf + "compare it with the CRC-32 of a file they suspect is inside.",
     "Salveaza CRC32 al fisierului original, necriptat, asa ca fisierul decriptat este" + Crlf +
         "verificat si o parola gresita sau un container deteriorat sunt descoperite. Cine" + Crlf +
         "citeste containerul il poate compara cu CRC32 al unui fisier banuit ca e inauntru."},
    {{"chk3PassWipe"},
     "Overwrites a wiped file three times instead of once. That helps only where the overwrite" +
         Crlf + "reaches the file's own blocks: a rotating disk with an ordinary file system." +
         Crlf + "On an SSD, a copy-on-write file system (btrfs), a shared or network file the" +
         Crlf + "old data may stay elsewhere whatever the passes; the job list says which.",
     "Suprascrie fisierul sters de trei ori in loc de o data. Ajuta doar unde suprascrierea" +
         Crlf + "ajunge la blocurile fisierului: un disc rotativ cu un sistem de fisiere obisnuit." +
         Crlf + "Pe un SSD, un sistem copy-on-write (btrfs), un fisier partajat sau de retea" + Crlf +
         "datele vechi pot ramane in alta parte oricati pasi ar fi; lista de sarcini spune."},
    {{"lblStrength"},
     "How long an attacker with eight graphics cards needs to guess this password (zxcvbn's" +
         Crlf + "estimate) with the chosen algorithm. The key is one SHA-1 of the password, so" +
         Crlf + "the password is the whole protection: a passphrase of several words is best.",
     "Cat ii trebuie unui atacator cu opt placi grafice sa ghiceasca parola (estimare" + Crlf +
         "zxcvbn) cu algoritmul ales. Cheia este un singur SHA-1 al parolei, asa ca parola" + Crlf +
         "este toata protectia: o fraza din mai multe cuvinte este cea mai buna."},
};

// The keyboard shortcuts (Alt with the letter), English then Romanian. No two controls shown at
// the same time share a letter: the controls outside the pages use theirs on every page. Start's
// letter is in both of its captions, so it stays when the page changes the caption.
struct TMnemonicRow
{
    // Control whose keyboard letter is set. Several controls on different pages reuse a letter,
    // for example btnEncInput and btnDecInput both use 'b'.
    const char* Control;
    // Letter for English; it must occur in the English caption. For example, 'r' for btnStart
    // occurs in both "Encrypt !" and "Decrypt !".
    char English;
    // Letter for Romanian; it must occur in the Romanian caption. For example, 'r' occurs in both
    // "Cripteaza !" and "Decripteaza !".
    char Romanian;
};

// Grouped by page so that the no-clash rule can be checked per page against the outside-pages
// group. Adding a control means choosing a letter unused both in its page group and in the outside
// group.
const TMnemonicRow Mnemonics[] = {
    // Outside the pages.
    {"btnOptions", 'o', 'o'}, {"btnHelp", 'h', 'j'}, {"btnAbout", 'a', 'e'},
    {"btnExit", 'x', 'i'}, {"btnEncrypt", 'e', 'c'}, {"btnDecrypt", 'd', 'd'},
    {"btnTools", 't', 'u'}, {"btnStatus", 's', 's'}, {"GroupBox1", 'p', 'p'},
    {"btnStart", 'r', 'r'},
    // Encrypt page.
    {"Label2", 'i', 't'}, {"btnEncInput", 'b', 'h'}, {"Label3", 'u', 'f'},
    {"chkEncCompress", 'c', 'm'}, {"chkEncWipeInput", 'w', 'n'}, {"chkEncTestOutput", 'f', 'a'},
    {"chkIncludePass", 'k', 'v'}, {"chkIncludeCRC", 'n', 'l'}, {"chkEncSelfExtract", 'l', 'x'},
    {"Label14", 'g', 'g'},
    // Decrypt page.
    {"Label10", 'f', 'f'}, {"btnDecInput", 'b', 'h'}, {"Label11", 'u', 't'},
    {"chkDecWipeInput", 'w', 'n'}, {"chkDecTestOutput", 'l', 'a'}, {"Label15", 'i', 'l'},
    // Options page.
    {"Label1", 'g', 'l'}, {"Label12", 'c', 'm'}, {"Label7", 'n', 'b'}, {"btnUpdate", 'u', 'v'},
    {"chkAssociate", 'm', 'x'}, {"chkShowHint", 'b', 'a'}, {"chk3PassWipe", '3', '3'},
    {"FlatRadioButton1", 'y', 't'}, {"FlatRadioButton2", 'l', 'z'}, {"btnTempPath", 'w', 'h'},
    // About page.
    {"btnURL", 'm', 'm'},
};

// Progress labels reset to their zero values whenever the language changes, so that no number left
// from the previous language stays shown. lblSpeed always gets the encryption wording here.
const TRow ZeroTexts[] = {
    {{"lblElapsed"}, "Elapsed time : 0 s", "Au trecut : 0 s"},
    {{"lblRemaining"}, "Remaining time : 0 s", "Timp ramas : 0 s"},
    {{"lblSpeed"}, "Encryption speed : 0 KB/s", "Viteza de criptare : 0 KB/s"},
    {{"lblRate"}, "Compressed to : 100 %", "Compresat la : 100 %"},
};
// clang-format on

void Apply(TMainWindow& window, TVariabile& variabile, uint8_t language)
{
    // Only 0 selects English; every other value, not just 1, takes the Romanian tables.
    const bool english = language == 0;
    // Stores the raw value given, so later code that tests CurrentLanguage sees exactly what was
    // passed.
    variabile.CurrentLanguage = language;
    // Copies the whole table, so later reads of variabile.Texts do not depend on these statics
    // staying unchanged.
    variabile.Texts = english ? EnglishTexts : RomanianTexts;
    // The same text is written to every control a row names; for example, one row sets "Browse..."
    // on five buttons.
    for (const TRow& row : Captions)
        for (const char* control : row.Controls)
            window.SetText(control, english ? row.English : row.Romanian);
    // Hints go through SetHint, not SetText, so the controls keep their captions.
    for (const TRow& row : Hints)
        for (const char* control : row.Controls)
            window.SetHint(control, english ? row.English : row.Romanian);
    // Runs after Captions, so a control listed in both tables would end with its ZeroTexts value.
    for (const TRow& row : ZeroTexts)
        for (const char* control : row.Controls)
            window.SetText(control, english ? row.English : row.Romanian);
    // Runs after every caption is set, so each letter is given to a control that already shows the
    // caption it belongs to.
    for (const TMnemonicRow& row : Mnemonics)
        window.SetMnemonic(row.Control, english ? row.English : row.Romanian);
    // The algorithm and code page lists name their entries in words of the language; the
    // choices stay.
    const int algorithm = window.ItemIndex("edtAlgorithm");
    // The index is read before the list is replaced and written back after, so the same position
    // stays chosen. This relies on both languages listing the entries in the same order.
    window.SetItems("edtAlgorithm", AlgorithmItems(language));
    window.SetItemIndex("edtAlgorithm", algorithm);
    const int codePage = window.ItemIndex("edtCodePage");
    window.SetItems("edtCodePage", CodePageItems(language));
    window.SetItemIndex("edtCodePage", codePage);
    const int reading = window.ItemIndex("edtPasswordReading");
    window.SetItems("edtPasswordReading", PasswordReadingItems(language));
    window.SetItemIndex("edtPasswordReading", reading);
    const int sfxTarget = window.ItemIndex("edtSfxTarget");
    window.SetItems("edtSfxTarget", SfxTargetItems(language));
    window.SetItemIndex("edtSfxTarget", sfxTarget);
    // Captions above reset chkEncSelfExtract to its "(exe)" form, so the tag is re-derived from
    // the kept target choice. SfxTargetOfItem maps the list position to that target.
    ShowSfxTargetInCaption(window, SfxTargetOfItem(sfxTarget));
}

} // namespace

// Public entry for English; passes 0, the only value Apply treats as English.
void ApplyEnglishTexts(TMainWindow& window, TVariabile& variabile)
{
    // Also re-applies every caption, hint, letter and list, not only the stored TTexts.
    Apply(window, variabile, 0);
}

// Public entry for Romanian, passing 1 so that CurrentLanguage matches what the other text
// builders test for.
void ApplyRomanianTexts(TMainWindow& window, TVariabile& variabile)
{
    // Same full pass as the English entry, with Romanian rows chosen.
    Apply(window, variabile, 1);
}

// Message for a failed save. Language 1 gives Romanian and any other value English. The path and
// reason are joined after the heading as given, with no quoting.
std::string SettingsNotSavedText(uint8_t language, const std::string& path,
                                 const std::string& reason)
{
    // The path on a line of its own, so that it reads (and wraps) as one piece.
    return (language == 1 ? "Optiunile nu au putut fi salvate.\n"
                          : "Unable to save the options.\n") +
           path + "\n" + reason;
}

// The path is the last line, so the user can copy it into a browser.
std::string HelpNotOpenedText(uint8_t language, const std::string& path)
{
    return (language == 1 ? "Niciun program nu a putut deschide fisierul help. Deschideti-l "
                            "intr-un browser:\n"
                          : "No program could open the help file. Open it in a browser:\n") +
           path;
}

// Update advice chosen by how the program was installed; version is inserted verbatim in each
// sentence.
std::string UpdateText(uint8_t language, const std::string& version,
                       platform::TProgramSource source)
{
    using platform::TProgramSource;
    // Romanian answers for the three install kinds return here. OwnBuild leaves the switch through
    // its break and reaches the shared final return.
    if (language == 1)
        switch (source) {
        case TProgramSource::SystemPackage:
            return "Aceasta copie Morvane (versiunea " + version +
                   ") a fost instalata din pachetul ei Debian: versiunile noi vin prin managerul "
                   "de pachete al sistemului (de exemplu apt update si apt upgrade).";
        case TProgramSource::WindowsInstaller:
            return "Aceasta copie Morvane (versiunea " + version +
                   ") a fost instalata de programul ei de instalare pentru Windows: pentru o "
                   "versiune noua, rulati programul de instalare al versiunii noi "
                   "(Morvane-<versiune>-win64.msi), care o inlocuieste pe aceasta si pastreaza "
                   "setarile.";
        case TProgramSource::PortableFolder:
            return "Aceasta copie Morvane este versiunea " + version +
                   ", o copie portabila in propriul dosar: pentru o versiune noua, dezarhivati "
                   "arhiva portabila a versiunii noi (Morvane-<versiune>-win64-portable.zip) si "
                   "inlocuiti programele din acest dosar cu fisierele ei; fisierul de setari de "
                   "langa ele ramane.";
        // No text here, so OwnBuild in either language ends at the final return.
        case TProgramSource::OwnBuild:
            break;
        }
    // Reached for English with any source, or for Romanian with OwnBuild.
    switch (source) {
    case TProgramSource::SystemPackage:
        return "This copy of Morvane (version " + version +
               ") was installed from its Debian package: new versions come through the system's "
               "package manager (for instance apt update and apt upgrade).";
    case TProgramSource::WindowsInstaller:
        return "This copy of Morvane (version " + version +
               ") was installed by its Windows installer: for a new version, run the new "
               "version's installer (Morvane-<version>-win64.msi), which replaces this one and "
               "keeps your settings.";
    case TProgramSource::PortableFolder:
        return "This copy of Morvane is version " + version +
               ", a portable copy in its own folder: for a new version, unpack the new version's "
               "portable zip (Morvane-<version>-win64-portable.zip) and replace the programs in "
               "this folder with its files; the settings file beside them stays.";
    case TProgramSource::OwnBuild:
        break;
    }
    // Serves OwnBuild, and any source value no case matched, for both languages. The language is
    // tested again because both switches fall through to this line.
    return language == 1
               ? "Aceasta copie Morvane este versiunea " + version +
                     " si nu a fost instalata de managerul de pachete al sistemului. Pentru o "
                     "versiune noua, construiti-o din sursele ei, asa cum arata README-ul lor, si "
                     "inlocuiti aceasta copie."
               : "This copy of Morvane is version " + version +
                     " and was not installed by the system's package manager. For a new "
                     "version, build it from its sources as their README says, and replace "
                     "this copy.";
}

namespace {

// At most this many names are listed under one heading of a question or summary; the rest are
// counted.
constexpr size_t ListedNames = 12;

// Short name for lists: the last path element, or the whole path where that element is empty, as
// with a bare root "/".
std::string NameOf(const std::filesystem::path& path)
{
    // Converts with the path's string(), so the result is in the native narrow encoding.
    const std::string name = path.filename().string();
    // Falling back to the whole path keeps an entry from showing as blank.
    return name.empty() ? path.string() : name;
}

// "  name: reason" lines, at most ListedNames of them, then how many more there are.
std::string NameLines(uint8_t language, const std::vector<std::string>& lines)
{
    // Starts empty, so an empty list yields "" and callers add no trailing lines.
    std::string text;
    // Each line is placed on its own row and indented two spaces under the heading the caller put
    // before it.
    for (size_t i = 0; i < lines.size() && i < ListedNames; ++i)
        text += "\n  " + lines[i];
    // For 15 lines this lists 12 and then adds "\n  ... and 3 more", or "\n  ... si inca 3" in
    // Romanian.
    if (lines.size() > ListedNames)
        text += "\n  " + std::string(language == 1 ? "... si inca " : "... and ") +
                std::to_string(lines.size() - ListedNames) + (language == 1 ? "" : " more");
    return text;
}

// Flattens a reason onto one list row: each CR or LF becomes a space, and trailing spaces are
// dropped.
std::string OneLine(std::string text)
{
    // Each CR and each LF becomes its own space, so "Bad\r\n" first turns into "Bad  ".
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    // Leading spaces are kept; only the tail is trimmed, so "Bad  " becomes "Bad".
    const size_t last = text.find_last_not_of(' ');
    // A text of only spaces or line breaks, or an empty one, yields an empty string.
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

} // namespace

// Heading for the inputs of a batch, one name per input in the given order, joined by ", ".
std::string BatchInputText(uint8_t language, TBatchKind kind,
                           const std::vector<std::string>& inputs)
{
    // Set once any input is a folder; the noun then becomes "items" whatever the batch kind.
    bool folders = false;
    std::string names;
    for (const std::string& input : inputs) {
        std::error_code error;
        // Each input is a UTF-8 string, converted to a filesystem path before it is tested.
        const std::filesystem::path path = platform::PathOfUtf8(input);
        // The error_code overload does not throw; a path that cannot be checked counts as not a
        // folder.
        const bool folder = std::filesystem::is_directory(path, error);
        folders = folders || folder;
        // Normalizing first drops "." and ".." parts, so the name shown is the real last element.
        std::string name = NameOf(path.lexically_normal());
        // Guards against an empty name by showing the input text as typed.
        if (name.empty())
            name = input;
        // A folder gets a trailing "/" so it reads as a folder, except the root, which already is
        // "/".
        names += (names.empty() ? "" : ", ") + name + (folder && name != "/" ? "/" : "");
    }
    // One folder alone is its name.
    if (inputs.size() == 1)
        return names;
    // An empty input list also reaches here and reads "0 files: " (or "0 containers: " for
    // Decrypt) with no names after it.
    const std::string count = std::to_string(inputs.size());
    if (language == 1)
        return count +
               (folders                       ? " elemente: "
                : kind == TBatchKind::Decrypt ? " containere: "
                                              : " fisiere: ") +
               names;
    return count +
           (folders                       ? " items: "
            : kind == TBatchKind::Decrypt ? " containers: "
                                          : " files: ") +
           names;
}

// Looks up a control's caption in the Captions table only. Hints, letters and zero texts are not
// searched.
std::string ControlCaption(uint8_t language, const std::string& control)
{
    for (const TRow& row : Captions)
        for (const char* name : row.Controls)
            if (control == name)
                return language == 1 ? row.Romanian : row.English;
    // An unknown control gets an empty string rather than text from the other language.
    return {};
}

// Caption for the output field of a batch. An empty field means each output is written next to its
// input.
std::string BatchOutputCaption(uint8_t language, TBatchKind kind)
{
    if (kind == TBatchKind::Encrypt)
        return language == 1 ? "Director de iesire (gol: langa fiecare fisier)"
                             : "Output folder (empty: beside each file)";
    return language == 1 ? "Director de iesire (gol: langa fiecare container)"
                         : "Output path (empty: beside each container)";
}

// Progress counter: number 3 and count 10 give "File 3 of 10", or "Fisierul 3 din 10". No range
// check is made.
std::string BatchFileText(uint8_t language, size_t number, size_t count)
{
    return (language == 1 ? "Fisierul " : "File ") + std::to_string(number) +
           (language == 1 ? " din " : " of ") + std::to_string(count);
}

// Confirmation before a batch starts. It states the number of items and how many of them were
// found inside folders, as given by plan.FromFolders.
std::string ManyFilesQuestion(uint8_t language, const TBatchPlan& plan)
{
    const std::string count = std::to_string(plan.Items.size());
    const std::string fromFolders = std::to_string(plan.FromFolders);
    if (language == 1)
        return (plan.Kind == TBatchKind::Encrypt
                    ? "Vor fi criptate " + count + " fisiere (" + fromFolders +
                          " dintre ele din directoare), fiecare in containerul sau."
                    : "Vor fi decriptate " + count + " containere (" + fromFolders +
                          " dintre ele din directoare).") +
               "\n\nIncepeti?";
    return (plan.Kind == TBatchKind::Encrypt
                ? count + " files (" + fromFolders +
                      " of them from folders) will be encrypted, each into its own container."
                : count + " containers (" + fromFolders +
                      " of them from folders) will be decrypted.") +
           "\n\nStart?";
}

// Each entry of taken must be an index into plan.Items. Those items' output paths are listed in
// full, because the same name may occur in several folders.
std::string TakenOutputsQuestion(uint8_t language, const TBatchPlan& plan,
                                 const std::vector<size_t>& taken)
{
    std::vector<std::string> names;
    // Keeps the order of taken, so the list reads in whatever order the caller collected the
    // indices.
    for (size_t index : taken)
        names.push_back(plan.Items[index].Output.string());
    const std::string count = std::to_string(taken.size());
    const std::string all = std::to_string(plan.Items.size());
    if (language == 1)
        return count + " din cele " + all +
               " fisiere de iesire exista deja:" + NameLines(language, names) +
               "\n\nLe suprascrieti? Nu: aceste fisiere sunt sarite, celelalte sunt lucrate. "
               "Anulare: nu se porneste nimic.";
    return count + " of the " + all + " output files already exist:" + NameLines(language, names) +
           "\n\nReplace them? No: these files are skipped and the others done. Cancel: nothing "
           "is started.";
}

// Explains why a batch was refused. plan.Conflict says which two items clash and how.
std::string BatchConflictText(uint8_t language, const TBatchPlan& plan)
{
    // Both indices are used on Items before the kind is tested, so they must lie within Items on
    // every call, whatever the kind.
    const TBatchItem& first = plan.Items[plan.Conflict.First];
    const TBatchItem& second = plan.Items[plan.Conflict.Second];
    // The message names the two inputs for SameOutput and only the first item for the other kinds.
    switch (plan.Conflict.Kind) {
    case engine::TBatchConflict::TKind::SameOutput:
        return language == 1 ? "Doua fisiere ar fi scrise in acelasi fisier de iesire; nu s-a "
                               "facut nimic.\n" +
                                   first.Input.string() + "\n" + second.Input.string() + "\n>> " +
                                   second.Output.string()
                             : "Two files would be written to one output; nothing was done.\n" +
                                   first.Input.string() + "\n" + second.Input.string() + "\n>> " +
                                   second.Output.string();
    // Reuses the single-file wording, followed by the offending path on its own line.
    case engine::TBatchConflict::TKind::OwnInput:
        return (language == 1 ? "Fisierul de intrare trebuie sa fie diferit de cel de iesire !"
                              : "Input and output must not be the same !") +
               std::string("\n") + first.Input.string();
    // Shows the item whose output would overwrite another input of the batch, with an arrow to
    // that output.
    case engine::TBatchConflict::TKind::OtherInput:
        return language == 1
                   ? "Iesirea unui fisier ar suprascrie un alt fisier din lista; nu s-a facut "
                     "nimic.\n" +
                         first.Input.string() + "\n>> " + first.Output.string()
                   : "The output of one file would replace another file of the batch; nothing "
                     "was done.\n" +
                         first.Input.string() + "\n>> " + first.Output.string();
    case engine::TBatchConflict::TKind::None:
        break;
    }
    // Reached for None, or for a kind no case matches, giving an empty message.
    return {};
}

// Shown when the chosen folders produced no item of the batch's kind.
std::string EmptyBatchText(uint8_t language, const TBatchPlan& plan)
{
    if (plan.Kind == TBatchKind::Encrypt)
        return language == 1 ? "Directoarele alese nu contin niciun fisier de criptat."
                             : "The folders chosen hold no file to encrypt.";
    return language == 1 ? "Directoarele alese nu contin niciun container de decriptat."
                         : "The folders chosen hold no container to decrypt.";
}

// The folder is placed on its own line after the heading, as given.
std::string NoOutputFolderText(uint8_t language, const std::string& folder)
{
    return (language == 1 ? "Directorul de iesire nu exista:\n"
                          : "The output folder does not exist:\n") +
           folder;
}

// Tells how a drop was split between the pages. A count of exactly 1 takes the singular wording; 0
// and any larger count take the plural.
std::string ContainersOnDecryptPageText(uint8_t language, size_t containers)
{
    const std::string count = std::to_string(containers);
    if (language == 1)
        return count +
               (containers == 1 ? " container tras a fost pus" : " containere trase au fost puse") +
               " pe pagina Decriptare; celelalte fisiere sunt pe pagina Criptare.";
    return count +
           (containers == 1 ? " dropped container was put" : " dropped containers were put") +
           " on the Decrypt page; the other files are on the Encrypt page.";
}

// One-line tally. For example, a plan with 10 items, 7 Done, 1 Failed, 1 WrongPassword and 1
// Skipped gives "Batch encryption: 7 of 10 done, 2 failed, 1 skipped".
std::string BatchSummaryLine(uint8_t language, const TBatchPlan& plan)
{
    // Turns the CountOf result for one state into text, so the states can be summed or printed
    // directly.
    const auto count = [&plan](TBatchState state) { return std::to_string(CountOf(plan, state)); };
    // A wrong password counts as a failure in the tally, though the full summary lists it
    // separately.
    const std::string failed = std::to_string(CountOf(plan, TBatchState::Failed) +
                                              CountOf(plan, TBatchState::WrongPassword));
    // Stopped and never-started items are merged, and the clause is added only when their sum is
    // not "0".
    const std::string notDone = std::to_string(CountOf(plan, TBatchState::Stopped) +
                                               CountOf(plan, TBatchState::NotStarted));
    // Same structure in both branches; only the words and the "Criptare"/"Batch encryption" prefix
    // differ.
    if (language == 1)
        return (plan.Kind == TBatchKind::Encrypt ? "Criptare: " : "Decriptare: ") +
               count(TBatchState::Done) + " din " + std::to_string(plan.Items.size()) +
               " reusite, " + failed + " esuate, " + count(TBatchState::Skipped) + " sarite" +
               (notDone == "0" ? "" : ", " + notDone + " nefacute (oprit)");
    return (plan.Kind == TBatchKind::Encrypt ? "Batch encryption: " : "Batch decryption: ") +
           count(TBatchState::Done) + " of " + std::to_string(plan.Items.size()) + " done, " +
           failed + " failed, " + count(TBatchState::Skipped) + " skipped" +
           (notDone == "0" ? "" : ", " + notDone + " not done (stopped)");
}

// Full report: the tally line, then one section per outcome, then the inputs the plan left out.
// Each section starts after a blank line, and each list stops at ListedNames entries.
std::string BatchSummaryText(uint8_t language, const TBatchPlan& plan)
{
    const bool ro = language == 1;
    // Builds one section from the items in a state. Each item's reason is shown only when
    // withReason is set and the reason is not empty, and it is flattened by OneLine. The result is
    // "" when no item has that state.
    const auto section = [&](TBatchState state, const std::string& heading, bool withReason) {
        std::vector<std::string> lines;
        for (const TBatchItem& item : plan.Items)
            if (item.State == state)
                lines.push_back(item.Input.string() + (withReason && !item.Reason.empty()
                                                           ? ": " + OneLine(item.Reason)
                                                           : std::string()));
        // An empty result makes the section vanish entirely, heading included.
        return lines.empty() ? std::string() : "\n\n" + heading + NameLines(language, lines);
    };
    // The tally gets a full stop here, since BatchSummaryLine returns it without one.
    std::string text = BatchSummaryLine(language, plan) + ".";
    text += section(TBatchState::Failed, ro ? "Esuate:" : "Failed:", true);
    text += section(TBatchState::WrongPassword,
                    ro ? "Parola nu se potriveste cu aceste containere:"
                       : "These containers refuse the password:",
                    false);
    text += section(TBatchState::Skipped,
                    ro ? "Sarite (fisierul de iesire exista si nu trebuia suprascris):"
                       : "Skipped (the output existed and was not to be replaced):",
                    false);
    text += section(
        TBatchState::Stopped,
        ro ? "Oprit (nu a ramas nimic din el):" : "Stopped (nothing of it was kept):", false);
    text += section(
        TBatchState::NotStarted,
        ro ? "Nepornite dupa Stop (neatinse):" : "Not started after Stop (untouched):", false);
    // A finished file whose job said something the user must see (a result nothing confirmed, a
    // wipe that failed).
    std::vector<std::string> warned;
    // Done items normally carry no reason, so a non-empty reason marks a success that still needs
    // the user's attention.
    for (const TBatchItem& item : plan.Items)
        if (item.State == TBatchState::Done && !item.Reason.empty())
            warned.push_back(item.Input.string() + ": " + OneLine(item.Reason));
    if (!warned.empty())
        text += "\n\n" +
                std::string(ro ? "Terminate, cu un avertisment:" : "Done, with a warning:") +
                NameLines(language, warned);
    // NotRegular paths and Unreadable entries share one heading; only the unreadable ones carry a
    // reason.
    std::vector<std::string> left;
    for (const auto& path : plan.NotRegular)
        left.push_back(path.string());
    // The reason is appended as it stands, without OneLine, so it is expected to be one line
    // already.
    for (const auto& [path, reason] : plan.Unreadable)
        left.push_back(path.string() + ": " + reason);
    if (!left.empty())
        text += "\n\n" +
                std::string(ro ? "Lasate deoparte (nu sunt fisiere obisnuite):"
                               : "Left out (not regular files):") +
                NameLines(language, left);
    // Inputs found not to be containers are kept apart from the ones that were not regular files.
    std::vector<std::string> plain;
    for (const auto& path : plan.NotContainers)
        plain.push_back(path.string());
    if (!plain.empty())
        text += "\n\n" +
                std::string(ro ? "Lasate deoparte (nu sunt containere):"
                               : "Left out (not containers):") +
                NameLines(language, plain);
    // Sections appear in a fixed order whatever order the items were processed in.
    return text;
}

// Texts for describing and salvaging a damaged container. The words in braces are placeholders and
// stay untranslated in every string, so the same names are present in either language.
engine::TDamageTexts DamageTexts(uint8_t language)
{
    // Any language other than 1 gets the struct's default texts unchanged.
    if (language != 1)
        return {};
    engine::TDamageTexts t;
    // "20 de octeti", "19 octeti"; "53,1 %"; "832.400".
    t.LargeCountLink = " de";
    t.DecimalSeparator = ',';
    // A string rather than a char, unlike the decimal separator. Together they give "832.400" and
    // "53,1 %".
    t.DigitGroupSeparator = ".";
    t.Damaged = "Containerul este deteriorat: {reason}";
    t.DamagedShort = "Containerul este deteriorat.";
    t.Cut = "Containerul este trunchiat: {there} din cei {whole} octeti ai sai sunt prezenti.";
    t.SaveQuestion = "Salvati ce se poate recupera ca {salvaged}? Partile deteriorate sunt "
                     "umplute cu octeti zero; {name} nu este atins.";
    t.OneByte = "{n} octet";
    t.Bytes = "{n} octeti";
    t.OneChunk = "{n} fragment";
    t.Chunks = "{n} fragmente";
    t.ByteRange = "octetii {first}\u2013{last} ai fisierului";
    t.NoBytes = "niciun octet al fisierului";
    t.OneChunkAt = "fragmentul {chunk}";
    t.ChunkRange = "fragmentele de la {first} la {last}";
    t.OfCount = " din {count}";
    t.ChunksOnward = "fragmentele de la fragmentul {first} incolo";
    t.ZeroedOne = "{chunks} ({bytes}) nu poate fi decomprimat: {fault}";
    t.ZeroedMany = "{chunks} ({bytes}) nu pot fi decomprimate: {fault}";
    t.MissingOne = "{chunks} ({bytes}) lipseste: {fault}";
    t.MissingMany = "{chunks} ({bytes}) lipsesc: {fault}";
    t.MissingOnward = "{chunks} lipsesc: {fault}";
    t.MissingBytes = "{bytes} lipsesc: {fault}";
    t.UncheckedBytes = "{bytes}: decriptati, neverificati: {fault}";
    t.NoChunkIntact = "niciun fragment nu este intact";
    t.OneChunkIntact = "{n} fragment este intact";
    t.ChunksIntact = "{n} fragmente sunt intacte";
    t.RecoveredUnchecked = "recuperati {bytes}, neverificati";
    t.RecoveredPartUnchecked = "recuperati {there} din {bytes}, neverificati";
    t.RecoveredShare = "recuperate {good} din {chunks}, {percent} % din octeti";
    t.RecoveredRestUnknown =
        "recuperate {good} din {chunks}, {bytes}; lungimea restului este necunoscuta";
    t.ReportContainer = "Salvat din: {path}";
    t.ReportSalvaged = "Fisier salvat: {path}";
    t.ReportGood = "Bune (restaurate, fiecare fragment verificat prin lungimea sa si Adler-32):";
    t.ReportZeroed = "Inlocuite cu zero (deteriorate; tot atatia octeti zero in locul lor):";
    t.ReportMissing = "Lipsa (nu sunt in fisierul salvat):";
    t.ReportUnchecked = "Neverificate (decriptate; nimic nu arata care octeti sunt corecti):";
    t.ReportNotes = "Note:";
    t.InflateInflated = "decomprimat";
    t.InflateBadHeader = "nu este un flux zlib";
    t.InflateNeedsDictionary = "un flux zlib care cere un dictionar prestabilit";
    t.InflateBadData = "date deflate invalide sau trunchiate";
    t.InflateTooLong = "se decomprima in mai multi octeti decat are fragmentul";
    t.InflateTooShort = "se decomprima in mai putini octeti decat are fragmentul";
    t.InflateBadChecksum = "suma de control Adler-32 difera";
    t.InflateTrailingBytes = "dupa sfarsitul fluxului zlib urmeaza octeti";
    t.InflateUnknown = "necunoscut";
    t.EndsBeforeThem = "containerul se termina inaintea lor";
    t.EndsBeforeIt = "containerul se termina inaintea lui";
    t.LengthUnknown = "lungimea sa este necunoscuta";
    t.CutInsideChunk = "containerul este trunchiat in interiorul fragmentului {chunk}";
    t.DamageEndNotFound = "nu se poate gasi unde se termina deteriorarea, si deci nici unde "
                          "incepe fragmentul urmator";
    t.EntryTooFew = "tabela de fragmente da fragmentului {chunk} {entry} octeti, prea putini "
                    "pentru cei {expected} ai sai; de aici incolo tabela nu poate fi corecta";
    t.EntryCorrected =
        "intrarea {entry} din tabela de fragmente indica {says} octeti; fragmentul are {has}";
    t.TableCut =
        "tabela de fragmente este trunchiata: {there} din cei {whole} octeti ai ei sunt prezenti";
    t.BytesAfterTable = "{n} octeti urmeaza dupa tabela de fragmente";
    // Common opening shared by the three texts below, which differ only in what the header
    // claimed.
    const std::string last =
        "fragmentul {chunk} este ultimul: fluxul sau zlib se termina, verificat, dupa {produced} "
        "octeti";
    // Each variant appends to the same opening, so a change to the opening reaches all three.
    t.LastByStreamCount = last + ", desi ChunkTableSize din antet da {count} fragmente";
    t.LastByStreamImpossible = last + "; LastChunkSize {size} din antet este imposibil";
    t.LastByStreamSize = last + ", desi LastChunkSize din antet spune {size}";
    t.CrcDiffersDamaged = "CRC-32 al intregului difera: corpul este deteriorat, iar un CRC-32 nu "
                          "spune unde";
    t.CrcDiffers = "CRC-32 al intregului difera: corpul poate fi deteriorat sau trunchiat, iar "
                   "un CRC-32 nu spune unde";
    t.CbcBlockCut =
        "gresiti daca corpul a fost trunchiat in interiorul acestui bloc de cifru (CBC)";
    t.CutBytesThere = "containerul contine acesti octeti; CRC-32 al sau este al intregului fisier";
    t.NothingRecoverable = "nimic nu poate fi recuperat";
    t.NothingRecoverableWritten = "nimic nu poate fi recuperat si nimic nu a fost scris";
    t.NothingSalvagedPassword =
        "Nu s-a salvat nimic: parola nu trece de valoarea de control a containerului.";
    t.NothingSalvagedNameTaken = "Nu s-a salvat nimic: o salvare este pastrata langa numele "
                                 "fisierului de iesire, iar {output} este {what}.";
    return t;
}

// Sets the salvage texts of a job. Damage is always replaced, so the damage texts follow the
// language on every call.
void SetSalvageTexts(uint8_t language, engine::TJobTexts& texts)
{
    texts.Damage = DamageTexts(language);
    // English restores each field from a fresh TJobTexts, which undoes Romanian texts left by an
    // earlier call.
    if (language != 1) {
        // Reads a field of a temporary default TJobTexts, the same way EnglishTexts takes its job
        // strings.
        texts.SalvageQuestion = engine::TJobTexts{}.SalvageQuestion;
        texts.LineSalvaged = engine::TJobTexts{}.LineSalvaged;
        texts.SalvagedAs = engine::TJobTexts{}.SalvagedAs;
        texts.SalvageReportAt = engine::TJobTexts{}.SalvageReportAt;
        return;
    }
    // Romanian sets only these four fields; the other TJobTexts fields are left as they were.
    texts.SalvageQuestion = "Salvati ce se poate recupera?";
    texts.LineSalvaged = "Salvat >> ";
    texts.SalvagedAs = "Ce se putea recupera a fost salvat ca: ";
    texts.SalvageReportAt = "Raportul zonelor bune si al celor inlocuite cu zero: ";
}

// Sets the texts reporting how a container was restored: the output name, how that name was read
// and which password reading matched.
void SetRestoredTexts(uint8_t language, engine::TJobTexts& texts)
{
    // One default instance supplies every English field, so repeated calls never pile up text.
    const engine::TJobTexts english;
    if (language != 1) {
        texts.RestoredAs = english.RestoredAs;
        texts.NameByLetters = english.NameByLetters;
        texts.NameBySetting = english.NameBySetting;
        // The added advice goes onto a fresh default each time, so switching to English twice does
        // not append it twice.
        texts.ReadingUsed = english.ReadingUsed +
                            " To use one of them alone, choose it under \"Password reading\" on "
                            "the Decrypt page and decrypt again.";
        return;
    }
    // Romanian versions keep the placeholders {name}, {folder}, {page}, {other}, {text}, {reading}
    // and {others}.
    texts.RestoredAs = "restaurat ca {name} in {folder}";
    texts.NameByLetters =
        "nume citit in pagina de cod {page} dupa litere; pagina de cod {other} da {text}";
    texts.NameBySetting =
        "nume citit in pagina de cod {page} dupa optiune; pagina de cod {other} da {text}";
    texts.ReadingUsed = "Parola a fost folosita ca {reading}; poate fi citita si ca {others}. "
                        "Pentru a folosi doar una dintre ele, alegeti-o la \"Citirea parolei\" "
                        "pe pagina Decriptare si decriptati din nou.";
}

// Dialog title; only warnings get a suffix, in Romanian for 1 and English otherwise.
std::string MessageTitle(TMessageKind kind, uint8_t language)
{
    // Every kind other than Warning uses the bare title in any language.
    if (kind != TMessageKind::Warning)
        return ApplicationTitle;
    // ApplicationTitle is wrapped in std::string so that "+" joins text rather than pointers.
    return std::string(ApplicationTitle) + (language == 1 ? " - Atentie" : " - Warning");
}

// Swaps the "(exe)"/"(run)" tag in the self-decrypt caption to match the target. It edits the
// caption now shown, so it works in either language.
void ShowSfxTargetInCaption(TMainWindow& window, engine::TSfxTarget target)
{
    // "(exe)" names the Windows file; a Linux one is a ".run".
    std::string caption = window.Text("chkEncSelfExtract");
    // Only Linux uses the ".run" tag; every other target shows "(exe)".
    const bool linux = target == engine::TSfxTarget::Linux;
    // Searches for the tag of the other target. After Apply the caption holds "(exe)", so a
    // Windows target finds nothing and leaves it as is.
    const std::string from = linux ? "(exe)" : "(run)";
    // rfind picks the last occurrence, so any earlier "(exe)" in the text stays untouched.
    if (const size_t at = caption.rfind(from); at != std::string::npos) {
        // For Linux, "  Build self-decrypt output files (exe)" becomes "... (run)". A caption with
        // neither tag is never rewritten.
        caption.replace(at, from.size(), linux ? "(run)" : "(exe)");
        window.SetText("chkEncSelfExtract", caption);
    }
}

// Chooses the language from an int setting: 0 gives English and any other value gives Romanian,
// matching Apply's own rule.
void ApplyLanguage(TMainWindow& window, TVariabile& variabile, int language)
{
    // Going through the public entries means the value stored in CurrentLanguage is always 0 or 1,
    // whatever number was passed.
    if (language == 0)
        ApplyEnglishTexts(window, variabile);
    else
        ApplyRomanianTexts(window, variabile);
}

} // namespace mv::app
