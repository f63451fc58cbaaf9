// The one line of progress a terminal job draws on standard error and redraws in place: only on a
// terminal, a few times a second (a fast cipher finishes a step far quicker than anyone reads),
// and always at 100 %. It is overwritten with spaces rather than erased with an escape sequence,
// which a Windows console would show as text unless told to take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mv::terminal {

class TProgressLine
{
public:
    // shown: standard error is a terminal and the user did not ask for quiet.
    explicit TProgressLine(bool shown) : shown(shown) {}
    ~TProgressLine() { Clear(); }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    bool Shown() const { return shown; }
    // A new loop: its first figure is drawn at once.
    void Restart() { lastDrawMs = -1; }
    // Whether a line for this progress (in per cent) is to be drawn now; counts it as drawn.
    bool Due(int progress);
    // Draws line (already made printable), cut to the terminal's width, over the one there.
    void Draw(const std::string& line);
    // Removes the line, so that a message starts on an empty one.
    void Clear();

private:
    const bool shown;
    bool drawn = false;
    size_t drawnLength = 0;
    int64_t lastDrawMs = -1;
};

} // namespace mv::terminal
