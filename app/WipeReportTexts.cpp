#include "app/WipeReportTexts.h"

namespace mv::app {

engine::TWipeReportTexts WipeReportTexts(uint8_t language)
{
    if (language != 1)
        return {};
    const std::string older = "Sters; suprascrierea poate sa nu ajunga la copiile vechi";
    engine::TWipeReportTexts t;
    t.InPlace = "Sters: suprascris pe loc";
    t.Memory = "Sters: suprascris in memorie ({fs}); o copie pusa de sistem in swap nu este "
               "atinsa";
    t.SolidState = older + " de pe acest SSD";
    t.CopyOnWrite = older + " de pe acest sistem de fisiere copy-on-write ({fs})";
    t.LogStructured = older + " de pe acest sistem de fisiere log-structured ({fs})";
    t.SharedBlocks = older + ": fisierul isi imparte blocurile cu alta copie";
    t.Network = older + " de pe un sistem de fisiere de retea ({fs})";
    t.OtherFileSystem =
        older + " de pe acest sistem de fisiere ({fs}), al carui suport Morvane nu il vede";
    t.VirtualDisk = older + " de pe discul unei masini virtuale, al carui suport il stie doar "
                            "gazda";
    t.UnknownDevice =
        older + ": discul de sub acest sistem de fisiere ({fs}) nu a putut fi identificat";
    return t;
}

} // namespace mv::app
