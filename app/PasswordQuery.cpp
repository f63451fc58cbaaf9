#include "app/PasswordQuery.h"

#include "cipher/BitOps.h"

#include <cmath>
#include <cstdint>

namespace mv::app {

namespace {

// number * numerator / denominator in one step, to the nearest integer, halves away from zero.
int MulDiv(int number, int numerator, int denominator)
{
    const int64_t product = static_cast<int64_t>(number) * numerator;
    return static_cast<int>(std::llround(static_cast<long double>(product) / denominator));
}

} // namespace

TCharSize AverageCharSize(TTextExtent runExtent)
{
    return {runExtent.Width / 52, runExtent.Height};
}

TCharSize AverageCharSize(TMainWindow& window)
{
    return AverageCharSize(window.DialogTextExtent(AverageCharRun));
}

TPasswordDialogLayout PasswordDialogLayout(TCharSize cell)
{
    auto h = [&](int quarters) { return MulDiv(quarters, cell.X, 4); };
    auto v = [&](int eighths) { return MulDiv(eighths, cell.Y, 8); };
    TPasswordDialogLayout layout;
    layout.ClientWidth = h(180);
    layout.ClientHeight = v(63);
    layout.PromptLeft = h(8);
    layout.PromptTop = v(8);
    layout.Edit = {layout.PromptLeft, v(19), h(164), 0};
    layout.Ok = {h(38), v(41), h(50), v(14)};
    layout.Cancel = {h(92), v(41), h(50), v(14)};
    return layout;
}

TPasswordDialogLayout PasswordDialogLayoutWithStrength(TCharSize cell)
{
    auto v = [&](int eighths) { return MulDiv(eighths, cell.Y, 8); };
    TPasswordDialogLayout layout = PasswordDialogLayout(cell);
    // Eighths of Y: the field ends near 33, the row takes two lines from 34 to 53 (a long
    // Romanian text wraps), the buttons 56 to 70.
    constexpr int Shift = 15;
    layout.Strength = {layout.PromptLeft, v(34), layout.Edit.Width, v(19)};
    layout.Ok.Top = layout.Cancel.Top = v(41 + Shift);
    layout.ClientHeight = v(63 + Shift);
    return layout;
}

bool PasswordQuery(TMainWindow& window, const std::string& caption, const std::string& prompt,
                   std::string& value, std::function<std::string(const std::string&)> strength)
{
    const TCharSize cell = AverageCharSize(window);
    TPasswordDialog dialog{caption, prompt, value,
                           strength ? PasswordDialogLayoutWithStrength(cell)
                                    : PasswordDialogLayout(cell),
                           std::move(strength)};
    std::optional<std::string> answer = window.RunPasswordDialog(dialog);
    if (!dialog.Value.empty())
        cipher::SecureFill(dialog.Value.data(), dialog.Value.size(), 0);
    if (!answer)
        return false;
    value = *answer;
    cipher::SecureFill(answer->data(), answer->size(), 0);
    return true;
}

} // namespace mv::app
