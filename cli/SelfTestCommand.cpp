/*
 * Runs each entry of the cipher self-test table in order, prints its name with passed or FAILED on
 * standard output, and returns success only if all passed.
 */
#include "cli/Commands.h"
#include "terminal/ExitStatus.h"
#include "terminal/Terminal.h"

#include "cipher/CipherIds.h"

#include <cstdio>

namespace mv::cli {

int RunSelfTest()
{
    bool allPassed = true;
    for (const cipher::TSelfTestEntry& entry : cipher::SelfTests) {
        bool passed = false;
        try {
            passed = entry.run();
        } catch (const std::exception&) {
            // A self-test that throws has failed; the others still run.
        }
        terminal::Print(stdout, "%s %s\n", entry.name, passed ? "passed" : "FAILED");
        // One failure fails the status, but the loop still runs the rest.
        allPassed = allPassed && passed;
    }
    std::fflush(stdout);
    return allPassed ? terminal::ExitSuccess : terminal::ExitFailure;
}

} // namespace mv::cli
