#include "app/Variabile.h"

namespace mv::app {

engine::TJobOptions TVariabile::JobOptions() const
{
    engine::TJobOptions options;
    options.IncludePass = IncludePass;
    options.IncludeCRC = IncludeCRC;
    options.EncWipeInput = EncWipeInput;
    options.DecWipeInput = DecWipeInput;
    options.EncCompress = EncCompress;
    options.SelfExtract = SelfExtract;
    options.SfxTarget = SfxTarget;
    options.SecureWipe = SecureWipe;
    options.AlgorithmIndex = AlgorithmIndex;
    options.CipherModeIndex = CipherModeIndex;
    options.OldCodePage = OldCodePage;
    options.PasswordReading = PasswordReading;
    return options;
}

TVariabile& ProcessVariabile()
{
    static TVariabile variabile;
    return variabile;
}

} // namespace mv::app
