// The checksum tool on Win32: the same pass, texts and comparison as the Qt dialog, in native
// controls.
#include "FileChecksum/ChecksumTexts.h"
#include "FileChecksum/Checksums.h"
#include "plugins/MorvanePlugin.h"
#include "plugins/win32/ToolWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <optional>
#include <vector>

namespace mv::plugins::win32 {

namespace {

// Control ids start at 100 and count up, so none of them equals IDCANCEL; the tool window finds
// each control again by its id.
enum : int
{
    FileId = 100,
    ChooseId,
    ProgressId,
    SizeId,
    CrcId,
    Sha1Id,
    Sha256Id,
    CompareId,
    VerdictId,
    StopId
};

// The system's file chooser; nothing when the user cancelled.
std::optional<std::wstring> ChooseFile(HWND owner, unsigned char language)
{
    // 32768 wide characters leave room for long paths. nMaxFile is taken from the buffer's size,
    // and the path is read back up to its first zero.
    std::vector<wchar_t> name(32768, L'\0');
    // "All files (*)" then its pattern, each ending in a zero, the list in two.
    std::wstring filter = Wide(AnyFileText.In(language));
    filter.append(1, L'\0').append(L"*.*").append(2, L'\0');
    const std::wstring title = Wide(Title.In(language));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // A zero return covers both a cancelled chooser and a failed one; either way the caller gets
    // nothing and keeps its current state.
    if (!GetOpenFileNameW(&dialog))
        return std::nullopt;
    return std::wstring(name.data());
}

void RunDialog(HWND parent, unsigned char language)
{
    // The size is 580 × 300 client pixels at 96 dpi, scaled to the screen.
    TToolWindow window(parent, Title.In(language), 580, 300);
    window.Add(L"STATIC", FileText.In(language), SS_LEFT, 12, 15, 100, 20);
    window.Add(L"EDIT", "", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 120, 12, 338, 23, FileId);
    window.Add(L"BUTTON", ChooseText.In(language), WS_TABSTOP | BS_DEFPUSHBUTTON, 466, 11, 102, 26,
               ChooseId);
    HWND progress = window.Add(PROGRESS_CLASSW, "", 0, 120, 44, 448, 14, ProgressId);
    // The bar counts in thousandths, so the callback's done * 1000 / total goes straight in: 3 MB
    // done of 4 MB sets 750.
    SendMessageW(progress, PBM_SETRANGE32, 0, 1000);
    window.Add(L"STATIC", SizeText.In(language), SS_LEFT, 12, 68, 100, 20);
    window.Add(L"STATIC", "", SS_LEFT, 120, 68, 448, 20, SizeId);
    const struct
    {
        const char* Label;
        int Id;
    } sums[] = {{"CRC-32", CrcId}, {"SHA-1", Sha1Id}, {"SHA-256", Sha256Id}};
    // Checksum rows start at y 94 and step by 30, giving 94, 124 and 154, which sits clear of the
    // comparison row at 184.
    int y = 94;
    for (const auto& sum : sums) {
        window.Add(L"STATIC", sum.Label, SS_LEFT, 12, y + 3, 100, 20);
        window.Add(L"EDIT", "", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 120, y, 448, 23, sum.Id);
        window.UseFixedFont(sum.Id);
        y += 30;
    }
    window.Add(L"STATIC", CompareText.In(language), SS_LEFT, 12, 187, 100, 20);
    HWND compare =
        window.Add(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, 120, 184, 448, 23, CompareId);
    window.UseFixedFont(CompareId);
    SendMessageW(compare, EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(Wide(ComparePlaceholder.In(language)).c_str()));
    window.Add(L"STATIC", "", SS_LEFT, 120, 214, 448, 20, VerdictId);
    // Stop starts disabled; choose enables it only while a pass runs.
    window.Add(L"BUTTON", StopText.In(language), WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 348, 258,
               102, 30, StopId);
    window.Add(L"BUTTON", CloseText.In(language), WS_TABSTOP | BS_PUSHBUTTON, 466, 258, 102, 30,
               IDCANCEL);
    window.SetDefaultButton(ChooseId);

    // result holds the last finished pass and is reset when a new file is chosen, so a stale
    // result is never compared with a new file.
    std::optional<TChecksums> result;
    bool running = false;
    bool stopRequested = false;
    // With no result, or with only spaces and tabs typed, the verdict is emptied rather than shown
    // as a mismatch. The colour is set before the text, so the repaint already uses it.
    const auto showVerdict = [&] {
        const std::string expected = window.Text(CompareId);
        if (!result || expected.find_first_not_of(" \t") == std::string::npos) {
            window.SetText(VerdictId, "");
            return;
        }
        const bool match = MatchesChecksum(*result, expected);
        window.SetTextColour(VerdictId, match ? RGB(0x1a, 0x7f, 0x37) : RGB(0xcf, 0x22, 0x2e));
        window.SetText(VerdictId, match ? MatchText.In(language) : NoMatchText.In(language));
    };
    const auto choose = [&] {
        const std::optional<std::wstring> path = ChooseFile(window.Handle(), language);
        if (!path)
            return;
        window.SetText(FileId, Utf8(*path));
        // The old file's size and sums are cleared before the pass, so a stopped or failed pass
        // leaves none of them behind.
        for (int id : {CrcId, Sha1Id, Sha256Id, SizeId})
            window.SetText(id, "");
        result.reset();
        stopRequested = false;
        running = true;
        // Choose and Close are disabled during the pass because Pump dispatches clicks while
        // choose is still on the stack.
        window.Enable(ChooseId, false);
        window.Enable(StopId, true);
        window.Enable(IDCANCEL, false);
        std::string error;
        // The pass runs on this thread and lets the window repaint and take Stop between blocks.
        result = FileChecksums(
            std::filesystem::path(*path),
            [&](uint64_t done, uint64_t total) {
                // An empty file has total 0, so the bar is set full instead of dividing by zero.
                // For example, 512 of 2048 bytes gives 250.
                SendMessageW(progress, PBM_SETPOS,
                             total ? static_cast<WPARAM>(done * 1000 / total) : 1000, 0);
                window.Pump();
                // Returns false once Stop or Escape has set stopRequested during Pump.
                return !stopRequested;
            },
            &error);
        running = false;
        window.Enable(ChooseId, true);
        window.Enable(StopId, false);
        window.Enable(IDCANCEL, true);
        if (result) {
            SendMessageW(progress, PBM_SETPOS, 1000, 0);
            window.SetText(SizeId, std::to_string(result->Size) + BytesText.In(language));
            window.SetText(CrcId, Crc32Text(result->Crc32));
            window.SetText(Sha1Id, Sha1Text(result->Sha1));
            window.SetText(Sha256Id, Sha256Text(result->Sha256));
        } else {
            SendMessageW(progress, PBM_SETPOS, 0, 0);
            // A pass that returns no result with an empty error is shown as stopped. Otherwise the
            // unreadable text is followed by the error.
            window.SetText(SizeId, error.empty() ? std::string(StoppedText.In(language))
                                                 : UnreadableText.In(language) + error);
        }
        // The verdict is checked again, so a value typed before choosing is compared with the new
        // sums.
        showVerdict();
    };
    window.OnCommand = [&](int id, int code) {
        // A Choose command that arrives during a pass is ignored, so choose never runs inside
        // itself.
        if (id == ChooseId && !running)
            choose();
        else if (id == StopId)
            stopRequested = true;
        else if (id == CompareId && code == EN_CHANGE)
            showVerdict();
        else if (id == IDCANCEL && running) {
            // Escape or the close box during a pass stops it instead of closing the window
            // under it.
            stopRequested = true;
            // Returning true keeps the tool window from closing on this IDCANCEL.
            return true;
        }
        // Everything else is reported as unhandled, so an IDCANCEL while idle closes the window.
        return false;
    };
    // The lambdas hold locals by reference; this is sound because Run returns before this function
    // does.
    window.Run();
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
        // A parent that is not a Win32 window comes back as nullptr, and the window is then
        // centred on the screen.
        mv::plugins::win32::RunDialog(mv::plugins::win32::ParentWindow(application), language);
    } catch (...) {
        // A tool that fails simply ends; the program shows its window again.
    }
}

} // extern "C"
