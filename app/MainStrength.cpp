// The password's strength beside the password field.
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "app/PasswordStrength.h"

#include "cipher/BitOps.h"

namespace mv::app {

void TMainForm::edtPasswordChange()
{
    UpdatePasswordStrength();
}

void TMainForm::UpdatePasswordStrength()
{
    std::string text;
    if (window_.PageIndex() == PageEncrypt) {
        std::string password = window_.Text("edtPassword");
        text = StrengthLine(password, variabile_.AlgorithmIndex, variabile_.CurrentLanguage);
        cipher::SecureFill(password.data(), password.size(), 0);
    }
    if (window_.Text("lblStrength") != text)
        window_.SetText("lblStrength", text);
}

} // namespace mv::app
