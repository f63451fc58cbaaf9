// The password generator on Win32: the same rules and texts as the Qt dialog, in native controls.
#include "PasswordGenerator/PasswordRules.h"
#include "PasswordGenerator/PasswordTexts.h"
#include "plugins/MorvanePlugin.h"
#include "plugins/win32/ToolWindow.h"

#include <commctrl.h>

namespace mv::plugins::win32 {

namespace {

// LowerId through LookAlikesId must stay consecutive: the command handler tests the check boxes as
// one id range.
enum : int
{
    LengthId = 100,
    LengthArrowsId,
    LowerId,
    UpperId,
    DigitsId,
    SymbolsId,
    LookAlikesId,
    PasswordId,
    StatusId,
    GenerateId,
    CopyId
};

void RunDialog(HWND parent, unsigned char language)
{
    TToolWindow window(parent, Title.In(language), 420, 296);
    window.Add(L"STATIC", LengthText.In(language), SS_LEFT, 12, 15, 90, 20);
    // The edit box starts with the rules' default length, the same value the arrows are set to.
    HWND length = window.Add(L"EDIT", std::to_string(TPasswordRules{}.Length),
                             WS_TABSTOP | ES_NUMBER | ES_LEFT, 110, 12, 70, 23, LengthId);
    // The arrows are created with no size. Attaching them to the edit as their buddy, with
    // UDS_ALIGNRIGHT, places them against the edit's right side.
    HWND arrows = window.Add(UPDOWN_CLASSW, "",
                             UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
                             0, 0, 0, LengthArrowsId);
    SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(length), 0);
    // The arrows keep the length between MinPasswordLength and MaxPasswordLength.
    SendMessageW(arrows, UDM_SETRANGE32, MinPasswordLength, MaxPasswordLength);
    SendMessageW(arrows, UDM_SETPOS32, 0, TPasswordRules{}.Length);
    const struct
    {
        int Id;
        const TToolText& Text;
        bool Checked;
    } boxes[] = {{LowerId, LowerText, true},
                 {UpperId, UpperText, true},
                 {DigitsId, DigitsText, true},
                 {SymbolsId, SymbolsText, false},
                 {LookAlikesId, LookAlikeText, false}};
    // Five boxes from y 46 in steps of 26 end with the last at 150–172, just above the password at
    // 182.
    int y = 46;
    for (const auto& box : boxes) {
        window.Add(L"BUTTON", box.Text.In(language), WS_TABSTOP | BS_AUTOCHECKBOX, 12, y, 396, 22,
                   box.Id);
        window.SetChecked(box.Id, box.Checked);
        y += 26;
    }
    window.Add(L"EDIT", "", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 12, 182, 396, 24,
               PasswordId);
    window.UseFixedFont(PasswordId);
    window.Add(L"STATIC", "", SS_LEFT, 12, 214, 396, 20, StatusId);
    window.Add(L"BUTTON", GenerateText.In(language), WS_TABSTOP | BS_DEFPUSHBUTTON, 12, 254, 110,
               30, GenerateId);
    window.Add(L"BUTTON", CopyText.In(language), WS_TABSTOP | BS_PUSHBUTTON, 130, 254, 110, 30,
               CopyId);
    window.Add(L"BUTTON", CloseText.In(language), WS_TABSTOP | BS_PUSHBUTTON, 298, 254, 110, 30,
               IDCANCEL);
    window.SetDefaultButton(GenerateId);

    const auto makePassword = [&] {
        TPasswordRules rules;
        BOOL valid = FALSE;
        const auto value = static_cast<int>(
            SendMessageW(arrows, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&valid)));
        // The leading "0" lets an emptied box parse as 0 instead of making std::stoi throw.
        rules.Length = valid ? value : std::stoi("0" + window.Text(LengthId));
        // Each ticked box adds its class bit; with none ticked, Classes is 0.
        rules.Classes = (window.Checked(LowerId) ? ClassLower : 0u) |
                        (window.Checked(UpperId) ? ClassUpper : 0u) |
                        (window.Checked(DigitsId) ? ClassDigits : 0u) |
                        (window.Checked(SymbolsId) ? ClassSymbols : 0u);
        rules.AvoidLookAlikes = window.Checked(LookAlikesId);
        const std::string text = GeneratePassword(rules, SystemRandomBytes);
        window.SetText(PasswordId, text);
        // An empty password is taken as the no-class case. Copy is then disabled, so nothing empty
        // is copied.
        window.SetText(StatusId, text.empty() ? NoClassText.In(language) : "");
        window.Enable(CopyId, !text.empty());
    };
    bool ready = false;
    window.OnCommand = [&](int id, int code) {
        if (!ready)
            return false;
        // A new password is made on Generate, on every change to the length, and on each click of
        // the five boxes.
        if (id == GenerateId || (id == LengthId && code == EN_CHANGE) ||
            (id >= LowerId && id <= LookAlikesId && code == BN_CLICKED))
            makePassword();
        else if (id == CopyId) {
            // The password leaves the clipboard after ClipboardMilliseconds, unless something else
            // was copied in the meantime.
            CopyForAWhile(window.Handle(), window.Text(PasswordId),
                          static_cast<unsigned>(ClipboardMilliseconds));
            window.SetText(StatusId, CopiedText.In(language));
        }
        // Nothing is reported as handled, so IDCANCEL always closes.
        return false;
    };
    ready = true;
    // A first password is shown before the window appears.
    makePassword();
    SetFocus(window.Control(GenerateId));
    window.Run();
    // After the window closes, the password is wiped from the edit control; the window itself
    // lasts until the destructor.
    window.SetText(PasswordId, "");
}

} // namespace

} // namespace mv::plugins::win32

extern "C" {

const char* D_NAME(void)
{
    return mv::plugins::ToolName;
}

const char* D_ENG(void)
{
    return mv::plugins::EnglishDescription;
}

const char* D_ROM(void)
{
    return mv::plugins::RomanianDescription;
}

void D_EXEC(const MorvaneApplication* application, unsigned char language)
{
    try {
        mv::plugins::win32::RunDialog(mv::plugins::win32::ParentWindow(application), language);
    } catch (...) {
        // A tool that fails simply ends; the program shows its window again.
    }
}

} // extern "C"
