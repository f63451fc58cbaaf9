/*
 * Routes the window's events, which name a control or page by text, to TMainForm's handlers. There
 * is one table of names and member functions for each event kind. Each table is built on first use
 * and searched by its On* override. A name missing from a table runs nothing, so a control without
 * a handler needs no entry. OnShow also updates the password strength and calls the PageShown
 * service, and OnReturn starts a job only from five fields.
 */
#include "app/MainForm.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>

namespace mv::app {

namespace {

using THandler = void (TMainForm::*)();

// The keys are string_views of string literals, which live for the whole program, so the static
// map keeps no dangling key. A control's name must match its key exactly, case included.
const std::map<std::string_view, THandler>& ClickHandlers()
{
    static const std::map<std::string_view, THandler> handlers = {
        {"btnEncrypt", &TMainForm::btnEncryptClick},
        {"btnDecrypt", &TMainForm::btnDecryptClick},
        {"btnTools", &TMainForm::btnToolsClick},
        {"btnOptions", &TMainForm::btnOptionsClick},
        {"btnAbout", &TMainForm::btnAboutClick},
        {"btnStatus", &TMainForm::btnStatusClick},
        {"btnExit", &TMainForm::btnExitClick},
        {"btnStart", &TMainForm::btnStartClick},
        {"btnStop", &TMainForm::btnStopClick},
        {"chkEncCompress", &TMainForm::chkEncCompressClick},
        {"chkEncWipeInput", &TMainForm::chkEncWipeInputClick},
        {"chkIncludePass", &TMainForm::chkIncludePassClick},
        {"chkIncludeCRC", &TMainForm::chkIncludeCRCClick},
        {"chkDecWipeInput", &TMainForm::chkDecWipeInputClick},
        {"chk3PassWipe", &TMainForm::chk3PassWipeClick},
        {"chkShowHint", &TMainForm::chkShowHintClick},
        {"chkAssociate", &TMainForm::chkAssociateClick},
        {"chkEncSelfExtract", &TMainForm::chkEncSelfExtractClick},
        {"btnEncInput", &TMainForm::btnEncInputClick},
        {"btnEncOutput", &TMainForm::btnEncOutputClick},
        {"btnDecInput", &TMainForm::btnDecInputClick},
        {"btnDecOutput", &TMainForm::btnDecOutputClick},
        {"btnTempPath", &TMainForm::btnTempPathClick},
        {"FlatRadioButton1", &TMainForm::FlatRadioButton1Click},
        {"FlatRadioButton2", &TMainForm::FlatRadioButton2Click},
        {"lstTools", &TMainForm::lstToolsClick},
        {"btnHelp", &TMainForm::btnHelpClick},
        {"btnURL", &TMainForm::btnURLClick},
        {"btnUpdate", &TMainForm::btnUpdateClick},
    };
    return handlers;
}

// A name may sit in several tables: lstTools has both a click and a double-click handler, each run
// only by its own event. Image2's double click runs the handler named Image2Click.
const std::map<std::string_view, THandler>& DoubleClickHandlers()
{
    static const std::map<std::string_view, THandler> handlers = {
        {"lstTools", &TMainForm::lstToolsDblClick},
        {"Image2", &TMainForm::Image2Click},
        {"Image1", &TMainForm::Image1DblClick},
    };
    return handlers;
}

const std::map<std::string_view, THandler>& ShowHandlers()
{
    static const std::map<std::string_view, THandler> handlers = {
        {"tabTools", &TMainForm::tabToolsShow},
        {"tabAbout", &TMainForm::tabAboutShow},
    };
    return handlers;
}

const std::map<std::string_view, THandler>& ChangeHandlers()
{
    // edtAlgorithm's change runs FlatComboBox1Change: the table pairs names with handlers,
    // whatever each handler is called.
    static const std::map<std::string_view, THandler> handlers = {
        {"edtAlgorithm", &TMainForm::FlatComboBox1Change},
        {"edtCipherMode", &TMainForm::edtCipherModeChange},
        {"edtCodePage", &TMainForm::edtCodePageChange},
        {"edtSfxTarget", &TMainForm::edtSfxTargetChange},
        {"edtPasswordReading", &TMainForm::edtPasswordReadingChange},
        {"edtLanguage", &TMainForm::edtLanguageChange},
        {"edtEncOutput", &TMainForm::edtEncOutputChange},
        {"edtEncInput", &TMainForm::edtEncInputChange},
        {"edtDecInput", &TMainForm::edtDecInputChange},
        {"edtDecOutput", &TMainForm::edtDecOutputChange},
        {"edtPassword", &TMainForm::edtPasswordChange},
    };
    return handlers;
}

} // namespace

void TMainForm::OnClick(const std::string& control)
{
    // The std::string converts to the map's string_view key for the lookup. OnDoubleClick and
    // OnChange do the same with their own tables.
    if (auto it = ClickHandlers().find(control); it != ClickHandlers().end())
        (this->*it->second)();
}

void TMainForm::OnDoubleClick(const std::string& control)
{
    if (auto it = DoubleClickHandlers().find(control); it != DoubleClickHandlers().end())
        (this->*it->second)();
}

void TMainForm::OnChange(const std::string& control)
{
    if (auto it = ChangeHandlers().find(control); it != ChangeHandlers().end())
        (this->*it->second)();
}

void TMainForm::OnShow(const std::string& page)
{
    if (auto it = ShowHandlers().find(page); it != ShowHandlers().end())
        (this->*it->second)();
    // This runs for every page, with or without a handler of its own, so the strength label is
    // filled or emptied to suit the page just shown.
    UpdatePasswordStrength();
    if (services_.PageShown)
        services_.PageShown(page);
}

void TMainForm::OnClose()
{
    FormClose();
}

void TMainForm::OnReturn(const std::string& control)
{
    static const std::string_view Fields[] = {"edtPassword", "edtEncInput", "edtEncOutput",
                                              "edtDecInput", "edtDecOutput"};
    // Enter in any other control is ignored, even while Start is enabled.
    if (std::find(std::begin(Fields), std::end(Fields), control) == std::end(Fields))
        return;
    // Start is enabled on the Encrypt and Decrypt pages only, and not while a job runs.
    if (window_.Enabled("btnStart"))
        btnStartClick();
}

} // namespace mv::app
