// The host a file job talks to: the status display, the message boxes, the waiting window of the
// CRC-32 and wipe passes, the message loop with the Stop button, and the password field. The jobs
// never see a widget; the main window, the terminal tool, the self-decrypting module and the tests
// each implement this interface their own way.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace mv::engine {

// Kinds of message box; every box has the title "Morvane" and an OK button.
enum class TMessageKind
{
    Error,       // error icon
    Information, // information icon
    Warning,     // warning icon: the job ended, but its result needs the user's eyes
    Plain        // no icon
};

// Answer to the Yes/No/Cancel confirmation box.
enum class TAnswer
{
    Yes,
    No,
    Cancel
};

// The control that gets the input focus after a message box (the app maps them to edtEncInput,
// edtEncOutput, edtDecInput, edtDecOutput; other hosts may ignore them).
enum class TFocus
{
    None,
    EncInput,
    EncOutput,
    DecInput,
    DecOutput
};

// What a finished wipe achieved, by what the file lived on (platform/StorageMedium.h); "{fs}"
// stands for the file system's name. Only a rotating disk under an ordinary file system, and the
// pages of a file system in memory, are overwritten where the data was.
struct TWipeReportTexts
{
    std::string InPlace = "Wiped: overwritten in place";
    std::string Memory = "Wiped: overwritten in memory ({fs}); a copy the system put in swap is "
                         "not reached";
    std::string SolidState = "Deleted; the overwrite may not reach older copies on this SSD";
    std::string CopyOnWrite = "Deleted; the overwrite may not reach older copies on this "
                              "copy-on-write file system ({fs})";
    std::string LogStructured = "Deleted; the overwrite may not reach older copies on this "
                                "log-structured file system ({fs})";
    std::string SharedBlocks = "Deleted; the overwrite may not reach older copies: the file "
                               "shares its blocks with another copy";
    std::string Network =
        "Deleted; the overwrite may not reach older copies on a network file system ({fs})";
    std::string OtherFileSystem = "Deleted; the overwrite may not reach older copies on this "
                                  "file system ({fs}), whose storage Morvane cannot see";
    std::string VirtualDisk = "Deleted; the overwrite may not reach older copies on a virtual "
                              "machine's disk, whose storage only the host knows";
    std::string UnknownDevice = "Deleted; the overwrite may not reach older copies: the disk "
                                "under this file system ({fs}) could not be identified";
};

// What a damaged or cut container is told with: the damage map, the recovered line, the report
// kept beside a salvage, the question before one, and the faults and notes the walk over a
// compressed body finds. {key} stands for what is put in. The header's field names
// (ChunkTableSize, LastChunkSize) and the names of the checks (CRC-32, Adler-32, zlib, CBC) stay
// as they are in every language.
//
// A count that stands right before its noun ("{n} bytes", "{whole} bytes") is written with
// LargeCountLink after it when its last two digits are 00 (from 100 on) or 20 to 99, as Romanian
// says "20 de octeti" but "19 octeti"; the other placeholders are plain numbers.
struct TDamageTexts
{
    std::string LargeCountLink;
    // The decimal separator of a share ("53.1 %"), and what groups the digits of a long figure
    // in threes ("832,400").
    char DecimalSeparator = '.';
    std::string DigitGroupSeparator = ",";

    // A container that cannot be read back: the reason follows, or the damage map under it says
    // where.
    std::string Damaged = "The container is damaged: {reason}";
    std::string DamagedShort = "The container is damaged.";
    // A plain body shorter than the length its header carries.
    std::string Cut = "The container is cut: {there} of its {whole} bytes are there.";
    // The question after a refusal: what happened comes before it, the salvage's file name and the
    // restored file's go in.
    std::string SaveQuestion = "Save what can be recovered as {salvaged}? Damaged parts are "
                               "filled with zero bytes; {name} is not touched.";

    // Counts with their noun.
    std::string OneByte = "{n} byte";
    std::string Bytes = "{n} bytes";
    std::string OneChunk = "{n} chunk";
    std::string Chunks = "{n} chunks";
    // A stretch of the restored file.
    std::string ByteRange = "bytes {first}\u2013{last} of the file";
    std::string NoBytes = "no bytes of the file";
    // Chunks, counted from 1; OfCount follows the first three where the header gives the count.
    std::string OneChunkAt = "chunk {chunk}";
    std::string ChunkRange = "chunks {first} to {last}";
    std::string OfCount = " of {count}";
    std::string ChunksOnward = "the chunks from chunk {first} on";

    // The map's lines: {chunks} and {bytes} as above, {fault} why.
    std::string ZeroedOne = "{chunks} ({bytes}) does not inflate: {fault}";
    std::string ZeroedMany = "{chunks} ({bytes}) do not inflate: {fault}";
    std::string MissingOne = "{chunks} ({bytes}) is missing: {fault}";
    std::string MissingMany = "{chunks} ({bytes}) are missing: {fault}";
    // Chunks from one on whose end nothing gives.
    std::string MissingOnward = "{chunks} are missing: {fault}";
    std::string MissingBytes = "{bytes} are missing: {fault}";
    std::string UncheckedBytes = "{bytes}: decrypted, unchecked: {fault}";
    std::string NoChunkIntact = "no chunk is intact";
    std::string OneChunkIntact = "{n} chunk is intact";
    std::string ChunksIntact = "{n} chunks are intact";

    // What a salvage keeps: {bytes} and {chunks} are counts with their noun.
    std::string RecoveredUnchecked = "recovered {bytes}, unchecked";
    std::string RecoveredPartUnchecked = "recovered {there} of {bytes}, unchecked";
    std::string RecoveredShare = "recovered {good} of {chunks}, {percent} % of the bytes";
    std::string RecoveredRestUnknown =
        "recovered {good} of {chunks}, {bytes}; the length of the rest is unknown";

    // The report beside a salvaged file, and its sections' titles.
    std::string ReportContainer = "Salvaged from: {path}";
    std::string ReportSalvaged = "Salvaged file: {path}";
    std::string ReportGood = "Good (restored, and each chunk checked by its length and Adler-32):";
    std::string ReportZeroed = "Zeroed (damaged; as many zero bytes in their place):";
    std::string ReportMissing = "Missing (not in the salvaged file):";
    std::string ReportUnchecked = "Unchecked (decrypted; nothing tells which bytes are right):";
    std::string ReportNotes = "Notes:";

    // Why a chunk does not inflate.
    std::string InflateInflated = "inflated";
    std::string InflateBadHeader = "not a zlib stream";
    std::string InflateNeedsDictionary = "a zlib stream that needs a preset dictionary";
    std::string InflateBadData = "invalid or cut-off deflate data";
    std::string InflateTooLong = "inflates to more bytes than the chunk holds";
    std::string InflateTooShort = "inflates to fewer bytes than the chunk holds";
    std::string InflateBadChecksum = "the Adler-32 checksum differs";
    std::string InflateTrailingBytes = "bytes follow the end of the zlib stream";
    std::string InflateUnknown = "unknown";

    // What the walk over a compressed body finds.
    std::string EndsBeforeThem = "the container ends before them";
    std::string EndsBeforeIt = "the container ends before it";
    std::string LengthUnknown = "its length is unknown";
    std::string CutInsideChunk = "the container is cut inside chunk {chunk}";
    std::string DamageEndNotFound =
        "where the damage ends, and with it where the next chunk begins, cannot be found";
    std::string EntryTooFew = "the chunk table gives chunk {chunk} {entry} bytes, too few to hold "
                              "its {expected}; the table cannot be right from there on";
    std::string EntryCorrected =
        "entry {entry} of the chunk table says {says} bytes; the chunk has {has}";
    std::string TableCut = "the chunk table is cut: {there} of its {whole} bytes are there";
    std::string BytesAfterTable = "{n} bytes follow the chunk table";
    // A chunk whose stream ends, checked, short of a whole chunk: the last, whatever the header
    // says ({count} chunks in its table, an impossible or another LastChunkSize {size}).
    std::string LastByStreamCount = "chunk {chunk} is the last: its zlib stream ends, checked, on "
                                    "{produced} bytes, where the header's ChunkTableSize gives "
                                    "{count} chunks";
    std::string LastByStreamImpossible = "chunk {chunk} is the last: its zlib stream ends, "
                                         "checked, on {produced} bytes; the header's "
                                         "LastChunkSize {size} is impossible";
    std::string LastByStreamSize = "chunk {chunk} is the last: its zlib stream ends, checked, on "
                                   "{produced} bytes, where the header's LastChunkSize says "
                                   "{size}";

    // A plain body: its CRC-32 differs, and says nothing of where.
    std::string CrcDiffersDamaged = "the CRC-32 of the whole differs: the body is damaged, and a "
                                    "CRC-32 does not say where";
    std::string CrcDiffers = "the CRC-32 of the whole differs: the body may be damaged or cut, "
                             "and a CRC-32 does not say where";
    std::string CbcBlockCut = "wrong if the body was cut inside this cipher block (CBC)";
    std::string CutBytesThere = "the container holds these bytes; its CRC-32 is of the whole file";

    // A refusal that kept nothing.
    std::string NothingRecoverable = "nothing can be recovered";
    std::string NothingRecoverableWritten = "nothing can be recovered, and nothing was written";
    std::string NothingSalvagedPassword =
        "Nothing was salvaged: the password does not pass the container's check value.";
    std::string NothingSalvagedNameTaken = "Nothing was salvaged: a salvage is kept beside the "
                                           "output's name, and {output} is {what}.";
};

// Whether a count takes LargeCountLink before its noun: its last two digits are 00 (from 100 on)
// or 20 to 99.
bool IsLargeCount(int64_t n);
// A count as DamageTexts write it before its noun: the number, and LargeCountLink where it is
// large.
std::string CountText(const TDamageTexts& texts, int64_t n);
// A count with its noun: one, else many.
std::string CountWith(const TDamageTexts& texts, int64_t n, const std::string& one,
                      const std::string& many);

// The language-dependent texts the jobs show, English by default. The app fills them from the
// current language table; every other host may keep the defaults.
struct TJobTexts
{
    std::string InputMissing = "Input file doesn't exist !";
    std::string OverwriteQuestion = "Output file already exists - Overwrite?";
    std::string UnableToOpenInput = "Unable to open input file";
    std::string InvalidFileType = "Invalid input file type !";
    std::string SameInputOutput = "Input and output must not be the same !";
    std::string InvalidPassword = "Invalid password !";
    std::string CompressedTo = "Compressed to : ";
    std::string TestingSpeed = "Testing speed : ";
    // The test of the output found it different from what was written; the output's path
    // follows.
    std::string TestFailed = "Test of the output file FAILED: the bytes read back from the disk "
                             "are not the ones written. The output was removed and the input "
                             "file was kept. Output: ";
    // A decryption that nothing in the container could confirm (no CRC-32, not compressed): its
    // job list line (the container's path follows) and its warning. A wrong password then gives
    // bytes of the right length that nothing tells from the right ones.
    std::string LineDecryptUnconfirmed = "Decryption not confirmed >> ";
    // Added after a job line when a terminating signal came once the output was complete: the
    // output stays, and the wipe that was asked was not begun.
    std::string StoppedBeforeWipe = " ; stopped before the wipe";
    std::string NotConfirmed =
        "Decryption not confirmed: Morvane could not check the password.\n\n"
        "The container holds neither a CRC-32 nor a compressed body, so a wrong password or a "
        "damaged container gives a file of the right size that nothing tells from the right "
        "one. The decrypted file may be unreadable.\n\n"
        "Open it and see whether it is right before you rely on it. The container was kept: if "
        "the file is wrong, decrypt the container again with the right password.";
    // Added to NotConfirmed when the output's name held a file: it stays as it was, and the
    // result is kept beside it. The existing file's path follows the first text, the kept
    // file's the second.
    std::string NotConfirmedLeftAlone = "This file was left as it was: ";
    std::string NotConfirmedKeptAs = "The decrypted file is beside it: ";
    // Added when a wipe of the container was asked; the container's path follows.
    std::string NotConfirmedNotWiped = "The container was not wiped: ";
    // Added once to the job line of a decryption that the typed password opened as the bytes of
    // an 8-bit code page (the Windows program's); the code page follows ("1250").
    std::string PasswordMatchedAs = "password matched as code page ";
    // Said before another try at a typed password; {tries} stands for how many are left.
    std::string TriesLeft = "Invalid password ! {tries} more tries.";
    std::string LastTry = "Invalid password ! One more try.";
    // A decryption refused as damaged: the question whether to save what can still be recovered,
    // the job line of what a salvage kept (its path follows), and the message's words before the
    // salvaged file's path and before its report's.
    std::string SalvageQuestion = "Save what can be recovered?";
    std::string LineSalvaged = "Salvaged >> ";
    std::string SalvagedAs = "What could be recovered was saved as: ";
    std::string SalvageReportAt = "The report of the good and the zeroed ranges: ";
    // The line under a finished decryption's own that says what it restored and where; {name}
    // and {folder} stand for the restored file's name and its folder.
    std::string RestoredAs = "restored as {name} in {folder}";
    // Said of a stored name that nothing in the container told the code page of: read by its
    // letters, or by the setting, and what the other code page makes of it ({page}, {other} and
    // {text} stand for them).
    std::string NameByLetters =
        "name read as code page {page} by its letters; code page {other} gives {text}";
    std::string NameBySetting =
        "name read as code page {page} by the setting; code page {other} gives {text}";
    // Added to NotConfirmed: the reading of the password that was used ({reading}) and the
    // others it has ({others}), any of which a decryption can be asked to use alone.
    std::string ReadingUsed =
        "The password was used as {reading}; it can also be read as {others}.";
    std::string EncryptionSpeed = "Encryption speed : ";
    std::string DecryptionSpeed = "Decryption speed : ";
    std::string ElapsedTime = "Elapsed time : ";
    std::string RemainingTime = "Remaining time : ";
    // The user's decimal separator, used in the speed figure.
    char DecimalSeparator = '.';
    TWipeReportTexts WipeReport;
    TDamageTexts Damage;
};

// One refresh of the status page after a job step. The texts are complete label texts; the
// numbers are there for hosts that lay out their own line (the terminal's progress line).
struct TStatusUpdate
{
    int Progress = 0;             // ProgressBar1, 0..100
    int64_t ElapsedSeconds = 0;   // whole seconds since the loop began
    int64_t RemainingSeconds = 0; // estimate at the average rate so far
    std::string ElapsedText;      // lblElapsed, "Elapsed time : 3 s"
    std::string RemainingText;    // lblRemaining, "Remaining time : 3 s"
    std::string SpeedText;        // lblSpeed, "Encryption speed : 12.3 MB/s"
    std::string RateText;         // lblRate, "Compressed to : 25 %"; empty: unchanged
    int64_t ProcessedBytes = 0;
    int64_t TotalBytes = 0;
};

// text with each {key} replaced by its value (the texts above that name what they hold so). The
// values are put in as they are: a value that holds a {key} of its own (a file name) stays so.
std::string FillText(std::string text,
                     std::initializer_list<std::pair<const char*, std::string>> values);

// What a host says before another try at a typed password: TriesLeft with the number, or LastTry.
std::string TriesLeftText(const TJobTexts& texts, int triesLeft);

class TJobHost
{
public:
    virtual ~TJobHost() = default;

    // ---- Status display ------------------------------------------------------------------------
    // Begin display: SetControlsEnabled(false), the status page as a click on btnStatus shows it
    // (which disables btnStart), lblTask := taskText ("Task : Encrypting " + input path).
    virtual void BeginDisplay(const std::string& taskText) = 0;
    // Loop start: enable btnStop; lblRate := rateText unless it is empty. The job has cleared the
    // stop request just before.
    virtual void BeginLoop(const std::string& rateText) = 0;
    // After each step, before ProcessMessages.
    virtual void UpdateStatus(const TStatusUpdate& status) = 0;
    // Disable btnStop: the finished end does this before its clean-up.
    virtual void EndLoop() = 0;
    // Finished display: add jobLine to lstJob, lblTask := "Task : Nothing to do", progress 0,
    // SetControlsEnabled(true), focus lstJob when focusJobList (decrypt jobs), newest line
    // selected.
    virtual void FinishedDisplay(const std::string& jobLine, bool focusJobList) = 0;
    // Stopped display: add jobLine, idle task text, progress 0, disable btnStop,
    // SetControlsEnabled(true).
    virtual void StoppedDisplay(const std::string& jobLine) = 0;
    // Refused display (FAILED lines): add jobLine, idle task text, progress 0,
    // SetControlsEnabled(true). Also used when the display was never begun (a bad mark).
    virtual void RefusedDisplay(const std::string& jobLine) = 0;
    // A decryption starts another pass over the body with another reading of the password (a
    // container without a check value whose CRC-32 did not match): note says which. The status
    // page shows it as the task; a terminal prints it.
    virtual void PassNote(const std::string& note) { (void)note; }
    // What the wipe of the job's input achieved, after the job's own line (WipeReportText): the
    // window adds it to the job list, a terminal prints it.
    virtual void WipeNote(const std::string& note) { (void)note; }
    // A line under the job's own in the job list: the damage map of a refused decryption.
    virtual void JobNote(const std::string& line) { (void)line; }
    // A line under a finished decryption's own: what was restored and where, and how its name was
    // read when that was a guess. The window lists it like a JobNote; a terminal prints it.
    virtual void RestoredNote(const std::string& line) { JobNote(line); }

    // ---- Message boxes -------------------------------------------------------------------------
    virtual void ShowMessage(TMessageKind kind, const std::string& text,
                             TFocus focus = TFocus::None) = 0;
    // Yes/No/Cancel box.
    virtual TAnswer Confirm(const std::string& text) = 0;

    // ---- Waiting window of the CRC-32 and wipe passes ------------------------------------------
    // Disable the main window, set formCRC's caption and file name, show it (not modally).
    virtual void BeginWait(const std::string& caption, const std::string& path) = 0;
    // Enable the main window and hide formCRC. Called on every path that called BeginWait.
    virtual void EndWait() = 0;

    // ---- Message loop and the Stop button ------------------------------------------------------
    // Let the platform process pending window messages (repaint, the Stop button's click).
    virtual void ProcessMessages() = 0;
    // StopRequested: set by a click on Stop, read by the job after each step.
    virtual bool StopRequested() = 0;
    // The job clears StopRequested when its step loop begins.
    virtual void ClearStopRequest() = 0;

    // ---- Password field (edtPassword) ----------------------------------------------------------
    // Read once per job, at key setup; the job wipes its copy after keying the cipher.
    virtual std::string Password() = 0;
    // The typed password did not pass the container's check value (nothing was written):
    // triesLeft more may be asked. A host where the user typed it (a terminal, a dialog) says so
    // and lets the next Password() ask again, and returns true; one whose password came from a
    // file, a pipe or a field the user fills before Start returns false, and the job is refused.
    virtual bool AskPasswordAgain(int triesLeft)
    {
        (void)triesLeft;
        return false;
    }
    // Empty the field (after a finished or stopped job).
    virtual void ClearPassword() = 0;

    // ---- Texts, clock and internal errors ------------------------------------------------------
    // The language-dependent texts; the default gives the English ones.
    virtual const TJobTexts& Texts() const;
    // Whole seconds of a monotonic clock, for the elapsed time; a job across midnight or a clock
    // change stays right. A test host may script it.
    virtual int64_t MonotonicSecond();
    // A value that can never be valid (the program's own AlgorithmIndex or CipherModeIndex out of
    // range): show text and end the program at once. A test host throws instead, with an exception
    // not derived from platform::Exception (the jobs catch those to report them) so it reaches the
    // test.
    [[noreturn]] virtual void InternalError(const std::string& text) = 0;
};

} // namespace mv::engine
